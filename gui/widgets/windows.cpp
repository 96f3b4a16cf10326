// The windows family: the window's hooks (the close box queues a quit
// request instead of closing; activation changes are kept for the next
// poll), opening and closing, the option words of window set and the
// queries of window get.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "application.h"

// The window and its main view share one name. The registry stores the main view, and the window
// is reached through that view's window pointer; app.windows keeps the window itself.
void WindowsPart::OpenWindow(double l, double t, double r, double b, const char *id, const char *title) {
  std::string name = id ? id : "";
  ZubWindow *win = nullptr;
  platform_call([&] {
    win = new ZubWindow(&app, PRect(l, t, r, b), name, QString::fromStdString(title ? title : ""));
    QRect g = win->geometry();
    // PRect edges are inclusive here, hence the minus one: a window 200 wide gets a main view from
    // 0 to 199.
    win->mainView = new ZubView(win, win, PRect(0, 0, g.width() - 1, g.height() - 1), name);
    win->mainView->resizingMode = FOLLOW_ALL;
    // Starting limits of 10 to 3000 for width, then for height; WindowSet's "MinimumTo" and
    // "MaximumTo" change them.
    win->SetSizeLimits(10, 3000, 10, 3000);
    win->show();
    win->mainView->setFocus();
  });
  win->layout = -1;
  app.viewList.AddView(name, win->mainView, 1);
  app.windows.push_back(win);
}

// Every reference the application holds is dropped before anything is deleted: the registered
// views, the entry in app.windows and activeWindow.
void WindowsPart::CloseWindow(const char *id) {
  ZubView *v = app.FindView(id, "VIEW");
  ZubWindow *win = v->window;
  // Only a window's main view names a window.
  if (win->mainView != v) throw gui_type_error(id, "WINDOW");
  platform_call([&] {
    app.ForgetSubtree(win->mainView);
    // OpenWindow adds a window once, so the element that slides into the erased place, which the
    // loop skips, cannot be a second match.
    for (size_t i = 0; i < app.windows.size(); i++)
      if (app.windows[i] == win) app.windows.erase(app.windows.begin() + (long)i);
    if (app.activeWindow == win) app.activeWindow = nullptr;
    // Views hold a plain pointer to their window and lock its mutex, so they go first, while the
    // window still exists.
    delete win->mainView;
    delete win;
  });
}

// Builds the whole set anew, so a flag whose word is absent is switched off. "Not-Movable
// Not-Closable" gives those two plus the asynchronous controls flag, which is always present.
// "Reset" overrides any other word.
static uint32_t flags_of(const char *value) {
  static const struct {
    const char *word;
    uint32_t flag;
  } words[] = {
      {"Not-Movable", WF_NOT_MOVABLE},
      {"Not-Closable", WF_NOT_CLOSABLE},
      {"Not-Zoomable", WF_NOT_ZOOMABLE},
      {"Not-Minimizable", WF_NOT_MINIMIZABLE},
      {"Not-Resizable", WF_NOT_RESIZABLE},
      {"Not-H-Resizable", WF_NOT_H_RESIZABLE},
      {"Not-V-Resizable", WF_NOT_V_RESIZABLE},
      {"Accept-First-Click", WF_ACCEPT_FIRST_CLICK},
      {"No-Workspace-Activation", WF_NO_WORKSPACE_ACTIVATION},
  };
  uint32_t f = WF_ASYNCHRONOUS_CONTROLS;
  if (has_word(value, "Reset")) return f;
  for (auto &w : words)
    if (has_word(value, w.word)) f |= w.flag;
  return f;
}

// The first option word that matches decides. Values are checked before platform_call, so a bad
// word throws with the window unchanged.
void WindowsPart::WindowSet(const char *option, const char *value, const char *id) {
  ZubWindow *win = app.FindWindow(id);
  std::string v = value ? value : "";
  if (has_word(option, "Flags")) {
    uint32_t f = flags_of(value);
    platform_call([&] { win->SetFlags(f); });
  } else if (has_word(option, "Look")) {
    int look;
    if (has_word(value, "Document")) look = LOOK_DOCUMENT;
    else if (has_word(value, "Titled")) look = LOOK_TITLED;
    else if (has_word(value, "Floating")) look = LOOK_FLOATING;
    else if (has_word(value, "Modal")) look = LOOK_MODAL;
    else if (has_word(value, "Bordered")) look = LOOK_BORDERED;
    else if (has_word(value, "No-Border")) look = LOOK_NO_BORDER;
    else throw GuiError("Unknown option");
    platform_call([&] { win->SetLook(look); });
  } else if (has_word(option, "Feel")) {
    int feel;
    if (has_word(value, "Normal")) feel = FEEL_NORMAL;
    else if (has_word(value, "Modal-App")) feel = FEEL_MODAL_APP;
    else if (has_word(value, "Modal-All")) feel = FEEL_MODAL_ALL;
    else if (has_word(value, "Floating-App")) feel = FEEL_FLOATING_APP;
    else if (has_word(value, "Floating-All")) feel = FEEL_FLOATING_ALL;
    else throw GuiError("Unknown option");
    platform_call([&] { win->SetFeel(feel); });
  } else if (has_word(option, "Workspace")) {
    uint32_t mask;
    // The mask has one bit per workspace: 0 stands for the current one, all bits set for every
    // one.
    if (has_word(value, "Current")) {
      mask = 0;
    } else if (has_word(value, "All")) {
      mask = 0xffffffffu;
    } else {
      long n = 0;
      // Reads leading digits and stops at the first other character, so "12x" is 12 and "x" is 0,
      // which is refused. The bound on n ends the loop at nine digits at most for a number without
      // leading zeros, so n fits even a 32-bit long.
      for (const char *p = v.c_str(); *p >= '0' && *p <= '9' && n < 100000000; p++) n = n * 10 + (*p - '0');
      if (n < 1) throw GuiError("Unknown option");
      // Workspace 3 gives bit 2, mask 4. Numbers past 32 wrap round, since a shift of 32 or more
      // is undefined: 33 gives bit 0 again.
      mask = 1u << ((n - 1) % 32);
    }
    platform_call([&] { win->workspaces = mask; });
  } else if (has_word(option, "Title")) {
    platform_call([&] { win->setWindowTitle(QString::fromStdString(v)); });
  } else {
    throw GuiError("Unknown option");
  }
}

// "deactivate" is tested before "activate", which it contains; keep that order unless has_word is
// known to match whole words only.
void WindowsPart::WindowSet(const char *option, const char *id) {
  ZubWindow *win = app.FindWindow(id);
  if (has_word(option, "maximize"))
    platform_call([&] { win->Zoom(); });
  else if (has_word(option, "minimize"))
    platform_call([&] { win->Minimize(); });
  else if (has_word(option, "deactivate"))
    platform_call([&] { win->Activate(false); });
  else if (has_word(option, "activate"))
    platform_call([&] { win->Activate(true); });
  else if (has_word(option, "disable-updates"))
    platform_call([&] { win->setUpdatesEnabled(false); });
  else if (has_word(option, "enable-updates"))
    platform_call([&] { win->setUpdatesEnabled(true); });
  else
    throw GuiError("Unknown option");
}

// "MinimumTo" and "MaximumTo" each pass the opposite pair back unchanged. From the starting
// limits, "MinimumTo" 200, 100 gives widths of 200 to 3000 and heights of 100 to 3000.
void WindowsPart::WindowSet(const char *option, double x, double y, const char *id) {
  ZubWindow *win = app.FindWindow(id);
  if (has_word(option, "ResizeTo"))
    platform_call([&] { win->ResizeTo(x, y); });
  else if (has_word(option, "MoveTo"))
    platform_call([&] { win->MoveTo(x, y); });
  else if (has_word(option, "MinimumTo"))
    platform_call([&] { win->SetSizeLimits(x, win->maxWidth, y, win->maxHeight); });
  else if (has_word(option, "MaximumTo"))
    platform_call([&] { win->SetSizeLimits(win->minWidth, x, win->minHeight, y); });
  else
    throw GuiError("Unknown option");
}

int WindowsPart::WindowGet(const char *id, const char *key) {
  // A plain "exists" is answered from the registry before FindWindow is called, so a missing name
  // gives 0 there.
  if (!has_word(key, "position-x") && !has_word(key, "position-y") && !has_word(key, "width") &&
      !has_word(key, "height") && has_word(key, "exists"))
    return app.viewList.GetView(id) ? 1 : 0;
  ZubWindow *win = app.FindWindow(id);
  PRect f;
  double minW = 0, maxW = 0, minH = 0, maxH = 0;
  // Frame and limits are copied in one call, so they all belong to the same moment.
  platform_call([&] {
    f = win->Frame();
    minW = win->minWidth;
    maxW = win->maxWidth;
    minH = win->minHeight;
    maxH = win->maxHeight;
  });
  if (has_word(key, "position-x")) return (int)std::trunc(f.left);
  if (has_word(key, "position-y")) return (int)std::trunc(f.top);
  // The limit keys come before "width" and "height", whose words they contain; tested later,
  // "minimum-width" could be answered with the current width.
  if (has_word(key, "minimum-width")) return (int)std::trunc(minW);
  if (has_word(key, "minimum-height")) return (int)std::trunc(minH);
  if (has_word(key, "maximum-width")) return (int)std::trunc(maxW);
  if (has_word(key, "maximum-height")) return (int)std::trunc(maxH);
  // Sizes round up while positions and limits drop the fraction: 640.3 gives 641.
  if (has_word(key, "width")) return (int)std::ceil(f.Width());
  if (has_word(key, "height")) return (int)std::ceil(f.Height());
  if (has_word(key, "exists")) return 1;
  // An unknown key gives -1 here, where ViewGet throws.
  return -1;
}

ZubWindow::ZubWindow(ZubApplication *a, const PRect &frame, const std::string &name, const QString &title)
    : PlatformWindow(frame, title), app(a), id(name) {
  setObjectName(QString::fromStdString(name));
  setProperty("zubWindow", true);
}

// Returning false keeps the window open; the program closes it with CloseWindow if it wants to.
// Messages are appended, so two clicks on window "main" before a poll leave "main:_QuitRequested|"
// twice.
bool ZubWindow::QuitRequestedHook() {
  std::lock_guard<std::mutex> g(lock);
  eventText += id + ":_QuitRequested|";
  return false;
}

// Only the latest change is kept: activated and then deactivated between two polls reads as
// deactivated. The lock covers the window's own field and is released before the application's
// activeWindow is touched.
void ZubWindow::WindowActivatedHook(bool active) {
  {
    std::lock_guard<std::mutex> g(lock);
    activation = active ? 1 : 0;
  }
  if (active)
    app->activeWindow = this;
  else if (app->activeWindow == this)
    app->activeWindow = nullptr;
}
