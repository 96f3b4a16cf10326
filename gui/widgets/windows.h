// The windows family: the program's top-level windows (the texts waiting
// for the program, the activation state and the mouse and focus state that
// the polls read, all behind the window's own mutex) and its part of the
// application object.
#pragma once

#include <mutex>
#include <string>

#include "../bridge/windows.h"
#include "../platform/windows.h"

class ZubView;
class ZubApplication;

class ZubWindow : public PlatformWindow {
 public:
  ZubWindow(ZubApplication *app, const PRect &frame, const std::string &id, const QString &title);

  ZubApplication *app;
  ZubView *mainView = nullptr;
  int layout = -1;  // resizing mode for new views and controls; -1 standard (interpreter thread)

  // guarded by lock
  std::mutex lock;
  int activation = -1;  // 1 activated, 0 deactivated, -1 reported
  std::string dropText;
  std::string id;
  std::string eventText;
  ZubView *focusView = nullptr;
  // where the mouse was last seen in this window, for the mouse poll
  std::string mouseInName;
  int mouseInX = 0, mouseInY = 0, mouseInButtons = 0;
  QWidget *mouseInWidget = nullptr;  // the widget mouseInName names (GUI thread only)

  uint32_t LayoutMode() const { return layout == -1 ? FOLLOW_STANDARD : (uint32_t)layout; }

 protected:
  bool QuitRequestedHook() override;
  void WindowActivatedHook(bool active) override;
};

class WindowsPart : public GuiWindows {
 public:
  explicit WindowsPart(ZubApplication &a) : app(a) {}
  void OpenWindow(double l, double t, double r, double b, const char *id, const char *title) override;
  void CloseWindow(const char *id) override;
  void WindowSet(const char *option, const char *value, const char *id) override;
  void WindowSet(const char *option, const char *id) override;
  void WindowSet(const char *option, double x, double y, const char *id) override;
  int WindowGet(const char *id, const char *key) override;

 private:
  ZubApplication &app;
};
