// The polls: every window's waiting texts for message$, the key held in a
// focused view, the mouse in a view and under the pointer. They read the
// windows' stores under each window's mutex and never wait on the GUI thread.
#include <unistd.h>

#include "application.h"

void MessagesPart::CollectWindowMessages(std::string &out) {
  for (ZubWindow *w : app.windows) {
    std::lock_guard<std::mutex> g(w->lock);
    out += w->eventText;
    out += w->dropText;
    w->eventText.clear();
    w->dropText.clear();
    if (w->activation == 1) out += w->id + ":_Activated|";
    if (w->activation == 0) out += w->id + ":_Deactivated|";
    w->activation = -1;
  }
}

std::string MessagesPart::KeyboardMessages(const char *view) {
  usleep(20000);
  ZubView *v = app.FindView(view, "VIEW");
  std::lock_guard<std::mutex> g(v->window->lock);
  return v->window->focusView == v ? v->pressedKey : std::string();
}

static std::string mouse_text(int x, int y, int primary, int tertiary, int secondary) {
  return std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(primary) + ":" +
         std::to_string(tertiary) + ":" + std::to_string(secondary);
}

std::string MessagesPart::GetMouseMessages(const char *view) {
  usleep(20000);
  ZubView *v = app.viewList.GetView(view);
  if (!v) {
    std::string t;
    if (canvas_mouse_text(view, t)) return t;  // a canvas keeps its own
    throw gui_type_error(view ? view : "", "VIEW");
  }
  std::lock_guard<std::mutex> g(v->window->lock);
  return mouse_text(v->mouseX, v->mouseY, v->buttonPrimary, v->buttonTertiary, v->buttonSecondary);
}

std::string MessagesPart::GetMouseIn() {
  usleep(20000);
  ZubWindow *active = app.activeWindow;
  for (ZubWindow *w : app.windows) {
    if (w != active) continue;
    std::lock_guard<std::mutex> g(w->lock);
    if (w->mouseInName.empty()) return "";
    int b = w->mouseInButtons;
    return w->mouseInName + ":" +
           mouse_text(w->mouseInX, w->mouseInY, (b & BUTTON_PRIMARY) ? 1 : 0, (b & BUTTON_TERTIARY) ? 1 : 0,
                      (b & BUTTON_SECONDARY) ? 1 : 0);
  }
  return "";
}

int MessagesPart::IsMouseIn(const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  std::lock_guard<std::mutex> g(v->window->lock);
  return 1 - v->mouseOutside;
}
