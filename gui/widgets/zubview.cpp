// The view hooks: key names with their modifier prefixes, mouse position
// and buttons, focus tracking and file drops on drop zones.
#include "zubview.h"

#include <mutex>

#include "zubwindow.h"

// Translates platform events into state that other code reads under the window's lock. KeyDownHook
// stores the text key_message builds, and it stays in pressedKey until a key release or the loss
// of focus clears it. MouseHook overwrites position and buttons on each event, whereas DropHook
// appends to the window's dropText, so drops accumulate. The focus handlers keep the window's
// focusView pointing at the view that has the focus.
std::string key_message(const std::string &bytes, int keycode, int modifiers) {
  if (bytes.empty()) return bytes;
  const char *name = nullptr;
  switch ((unsigned char)bytes[0]) {
    case 1: name = "home"; break;
    case 4: name = "end"; break;
    case 5: name = "insert"; break;
    case 8: name = "backspace"; break;
    case 9: name = "tab"; break;
    case 10: name = "enter"; break;
    case 11: name = "pageup"; break;
    case 12: name = "pagedown"; break;
    case 27: name = "esc"; break;
    case 28: name = "left"; break;
    case 29: name = "right"; break;
    case 30: name = "up"; break;
    case 31: name = "down"; break;
    case 127: name = "del"; break;
    case 16: {
      static const char *fkeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",    "f7",     "f8",
                                    "f9", "f10", "f11", "f12", "print", "scroll", "pause"};
      // Codes 2 to 16 cover the fifteen names, so 2 gives "f1" and 16 gives "pause"; another code
      // leaves name null.
      if (keycode >= 2 && keycode <= 16) name = fkeys[keycode - 2];
      break;
    }
  }
  // Bytes without a name go back unchanged and without prefixes. A named key gets its prefixes in
  // this fixed order: byte 28 with control and shift gives "ctrl-shift-left".
  if (!name) return bytes;
  std::string out;
  if (modifiers & MOD_CONTROL) out += "ctrl-";
  if (modifiers & MOD_COMMAND) out += "command-";
  if (modifiers & MOD_OPTION) out += "option-";
  if (modifiers & MOD_SHIFT) out += "shift-";
  return out + name;
}

ZubView::ZubView(QWidget *parent, ZubWindow *w, const PRect &frame, const std::string &n)
    : PlatformView(parent, frame, QString::fromStdString(n)), window(w), name(n) {
  setProperty("zubNamed", true);
}

ZubView::~ZubView() {}

bool ZubView::KeyDownHook(const std::string &bytes, int keycode, int modifiers) {
  std::lock_guard<std::mutex> g(window->lock);
  pressedKey = key_message(bytes, keycode, modifiers);
  return true;
}

void ZubView::KeyUpHook() {
  std::lock_guard<std::mutex> g(window->lock);
  pressedKey.clear();
}

void ZubView::MouseHook(int x, int y, int buttons, int transit) {
  std::lock_guard<std::mutex> g(window->lock);
  mouseX = x;
  mouseY = y;
  buttonPrimary = (buttons & BUTTON_PRIMARY) ? 1 : 0;
  buttonSecondary = (buttons & BUTTON_SECONDARY) ? 1 : 0;
  buttonTertiary = (buttons & BUTTON_TERTIARY) ? 1 : 0;
  if (transit == TRANSIT_ENTERED || transit == TRANSIT_INSIDE)
    mouseOutside = 0;
  else
    mouseOutside = 1;
}

void ZubView::DropHook(const std::vector<std::string> &paths) {
  std::string text;
  for (const std::string &p : paths) text += name + ":_Dropped:" + p + "|";
  std::lock_guard<std::mutex> g(window->lock);
  // A drop the program has not collected yet stays: the new one follows it.
  window->dropText += text;
}

void ZubView::focusInEvent(QFocusEvent *e) {
  {
    // The inner block releases the mutex before the base handler runs; std::mutex is not
    // recursive, so a hook called from there could not lock it again.
    std::lock_guard<std::mutex> g(window->lock);
    window->focusView = this;
  }
  PlatformView::focusInEvent(e);
}

void ZubView::focusOutEvent(QFocusEvent *e) {
  {
    std::lock_guard<std::mutex> g(window->lock);
    // Another view may already have taken the focus; its entry must survive.
    if (window->focusView == this) window->focusView = nullptr;
    pressedKey.clear();
  }
  PlatformView::focusOutEvent(e);
}
