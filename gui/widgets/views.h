// The views family: the program's views (named containers that keep the
// mouse and key state the polls read and turn dropped files into
// messages) and its part of the application object.
#pragma once

#include <atomic>
#include <string>

#include "../bridge/views.h"
#include "drawing.h"
#include "../platform/views.h"

class ZubWindow;
class ZubApplication;

// The key message text for a key's bytes, key code and modifier bits.
std::string key_message(const std::string &bytes, int keycode, int modifiers);

class ZubView : public PlatformView, public PlatformMouse {
 public:
  ZubView(QWidget *parent, ZubWindow *window, const PRect &frame, const std::string &name);
  ~ZubView() override;

  ZubWindow *const window;
  const std::string name;

  // guarded by window->lock, as is the mouse
  bool dropZone = false;
  std::string pressedKey;
  ViewDrawing drawing;

  std::atomic<bool> updatePending{false};
  void ScheduleUpdate() { platform_schedule_update(this, updatePending); }

 protected:
  bool KeyDownHook(const std::string &bytes, int keycode, int modifiers) override;
  void KeyUpHook() override;
  void MouseHook(int x, int y, int buttons, int transit) override;
  void DropHook(const std::vector<std::string> &paths) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

class ViewsPart : public GuiViews {
 public:
  explicit ViewsPart(ZubApplication &a) : app(a) {}
  void View(double l, double t, double r, double b, const char *id, const char *parent) override;
  void BoxView(double l, double t, double r, double b, const char *id, const char *label, int border,
               const char *parent) override;
  void WindowClear(const char *id) override;
  void SetLayout(const char *layout, const char *window) override;
  void DropZone(const char *id) override;
  int ViewGet(const char *id, const char *key) override;
  void Scrollbar(const char *id, int kind, const char *target) override;
  void ScrollbarSet(const char *id, const char *option, double value) override;
  void ScrollbarSet(const char *id, const char *option, double a, double b) override;
  void ScrollbarSet(const char *id, const char *border) override;
  double ScrollbarGet(const char *id, const char *option) override;
  int TabHeight() override;

 private:
  ZubApplication &app;
};
