// The windows family's Qt pieces: top-level windows with looks, feels and
// flags, size limits, and hooks for the close box and activation.
#pragma once

#include "platform.h"

enum : uint32_t {
  WF_NOT_MOVABLE = 0x1,
  WF_NOT_CLOSABLE = 0x20,
  WF_NOT_ZOOMABLE = 0x40,
  WF_NOT_MINIMIZABLE = 0x4000,
  WF_NOT_RESIZABLE = 0x2,
  WF_NOT_H_RESIZABLE = 0x4,
  WF_NOT_V_RESIZABLE = 0x8,
  WF_ACCEPT_FIRST_CLICK = 0x10,
  WF_NO_WORKSPACE_ACTIVATION = 0x100,
  WF_ASYNCHRONOUS_CONTROLS = 0x80000,
};
enum { LOOK_TITLED = 1, LOOK_MODAL = 3, LOOK_FLOATING = 7, LOOK_DOCUMENT = 11, LOOK_NO_BORDER = 19, LOOK_BORDERED = 20 };
enum { FEEL_NORMAL = 0, FEEL_MODAL_APP = 1, FEEL_MODAL_ALL = 3, FEEL_FLOATING_APP = 4, FEEL_FLOATING_ALL = 6 };

class PlatformWindow : public QWidget {
 public:
  PlatformWindow(const PRect &frame, const QString &title);
  // frame of the content area in screen coordinates
  PRect Frame() const;
  void SetFrame(const PRect &f);
  void MoveTo(double x, double y);
  void ResizeTo(double w, double h);
  void SetSizeLimits(double minW, double maxW, double minH, double maxH);
  double minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
  int look = LOOK_TITLED, feel = FEEL_NORMAL;
  uint32_t flags = WF_ASYNCHRONOUS_CONTROLS, workspaces = 0;
  void SetLook(int l);
  void SetFeel(int f);
  void SetFlags(uint32_t f);
  void Zoom();
  void Minimize();
  void Activate(bool on);

 protected:
  // the close box: return true to close
  virtual bool QuitRequestedHook() { return true; }
  virtual void WindowActivatedHook(bool) {}
  void closeEvent(QCloseEvent *e) override;
  void changeEvent(QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void ApplyWindowType();
  void ApplyLimits();
  bool programSizing = false;  // the program resizes: the flags do not pin the size
};
