// The windows family in the interpreter: window open, close and set, window
// get and window count.
#include "bridge.h"
#include "rows.h"

// Passes the window statements and queries to the GUI library and keeps a count of windows beside
// it. Opening and closing go through guarded first and then adjust winopened, which window count
// reads without asking the library. The setters and window get leave the count alone. Both
// counters have external linkage, unlike the handlers.
int winopened;
// Set to 1 by an open and not reset by a close, so it tells whether a window has been opened, not
// whether one is open now.
int window_opened;

namespace {

GuiWindows &windows(ZubGui *g) { return g->Windows(); }

void zi_OpenWindow(double x1, double y1, double x2, double y2, const char *id, const char *title, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { windows(g).OpenWindow(x1, y1, x2, y2, id, title); });
  // Counted after the library call has returned: two opens and one close leave 1.
  winopened++;
  window_opened = 1;
}

void zi_CloseWindow(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { windows(g).CloseWindow(id); });
  winopened--;
}

// The id moves from first to last here. All three are strings, so a wrong order would compile
// unnoticed.
void zi_WindowSet1(const char *id, const char *option, const char *value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { windows(g).WindowSet(option, value, id); });
}

void zi_WindowSet3(const char *id, const char *option, double x, double y, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { windows(g).WindowSet(option, x, y, id); });
}

void zi_WindowSet4(const char *id, const char *option, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { windows(g).WindowSet(option, id); });
}

int zi_WindowGet(const char *id, const char *key, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return windows(g).WindowGet(id, key); });
}

int zi_WindowCount(ZubInterface *) { return winopened; }

const GuiStatementRow statements[] = {
    built<zi_OpenWindow>(OPENWIN, "window open"),
    built<zi_CloseWindow>(CLOSEWIN, "window close"),
    built<zi_WindowSet1>(WINSET1, "window set"),
    built<zi_WindowSet3>(WINSET3, "window set"),
    built<zi_WindowSet4>(WINSET4, "window set"),
};

const GuiFunctionRow functions[] = {
    built_function<zi_WindowCount>(fWINDOWCOUNT, "window count"),
    built_function<zi_WindowGet>(fWINDOWGETNUM, "window get"),
};

}  // namespace

const GuiFamilyRows windows_rows = family_rows("windows", statements, functions);
