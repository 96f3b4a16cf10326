// The program's views: named containers that keep the mouse and key state
// the polls read and turn dropped files into messages.
#pragma once

#include <atomic>
#include <string>

#include "../platform/platform.h"

class ZubWindow;

// The key message text for a key's bytes, key code and modifier bits.
std::string key_message(const std::string &bytes, int keycode, int modifiers);

class ZubView : public PlatformView {
 public:
  ZubView(QWidget *parent, ZubWindow *window, const PRect &frame, const std::string &name);
  ~ZubView() override;

  ZubWindow *const window;
  const std::string name;

  // guarded by window->lock
  int mouseOutside = 1;
  int mouseX = 0, mouseY = 0;
  int buttonPrimary = 0, buttonTertiary = 0, buttonSecondary = 0;
  bool dropZone = false;
  std::string pressedKey;

  std::atomic<bool> updatePending{false};
  void ScheduleUpdate() { platform_schedule_update(this, updatePending); }

 protected:
  bool KeyDownHook(const std::string &bytes, int keycode, int modifiers) override;
  void KeyUpHook() override;
  void MouseHook(int x, int y, int buttons, int transit) override;
  void DropHook(const std::vector<std::string> &paths) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};
