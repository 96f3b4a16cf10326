// The views family: the view hooks (key names with their modifier
// prefixes, mouse position and buttons, focus tracking, file drops on drop
// zones), plain and box views, removal with everything inside, the layout
// rule for new views, drop zones, scroll bars and the view queries.
#include <cmath>

#include "application.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <mutex>

namespace {

// Where a new view goes: its parent view, the window, the window's layout
// rule and the name.
struct Placement {
  ZubView *parent;
  ZubWindow *win;
  uint32_t mode;
  std::string name;
};

// The parent is dereferenced with no null test, so this relies on FindView to return a view or
// throw. The new view takes its window from the parent, and its resizing mode is the one in force
// now; a later SetLayout does not reach it.
Placement place(ZubApplication &app, const char *parent, const char *id) {
  ZubView *p = app.FindView(parent, "VIEW");
  return {p, p->window, p->window->LayoutMode(), id ? id : ""};
}

}  // namespace

// The lambda writes to locals by reference and the result is registered right after it, so this
// depends on platform_call returning only once the lambda has run.
void ViewsPart::View(double l, double t, double r, double b, const char *id, const char *parent) {
  Placement at = place(app, parent, id);
  ZubView *v = nullptr;
  platform_call([&] {
    v = new ZubView(at.parent, at.win, PRect(l, t, r, b), at.name);
    v->resizingMode = at.mode;
    v->show();
    v->update();
  });
  app.viewList.AddView(at.name, v, 1);
}

// Makes two nested widgets: the box draws label and border, and the view inside it carries the
// name. Only the inner view is registered, so drawing or adding children by that name lands inside
// the border.
void ViewsPart::BoxView(double l, double t, double r, double b, const char *id, const char *label, int border,
                        const char *parent) {
  Placement at = place(app, parent, id);
  ZubView *v = nullptr;
  platform_call([&] {
    PlatformBox *box = new PlatformBox(at.parent, PRect(l, t, r, b), "bbox");
    double w = r - l, h = b - t;
    // The frame is relative to the box, so it starts from w and h, not l and t: a box from 10,10
    // to 210,110 has w 200 and h 100, and its view spans 3,12 to 197,97. The larger top inset
    // leaves room for the label.
    v = new ZubView(box, at.win, PRect(3, 12, w - 3, h - 3), at.name);
    box->resizingMode = at.mode;
    // Both layers get the mode, so the view keeps step with the box when the box itself is resized
    // by its parent.
    v->resizingMode = at.mode;
    box->SetLabel(QString::fromStdString(label ? label : ""));
    // 0 is no border, 1 is plain, and every other number gives the fancy one.
    box->SetBorder(border == 0 ? BORDER_NONE : border == 1 ? BORDER_PLAIN : BORDER_FANCY);
    box->show();
    v->show();
  });
  app.viewList.AddView(at.name, v, 1);
}

// Despite its name this removes a single view with its contents. A window's main view is refused,
// because the window keeps a pointer to it; CloseWindow deletes those two together.
void ViewsPart::WindowClear(const char *id) {
  ZubView *v = app.FindView(id, "VIEW");
  if (v->window->mainView == v) throw GuiError("Unable to lock window");
  platform_call([&] {
    // Has to run while the view is still alive, since it is handed the pointer the next steps
    // delete.
    app.ForgetSubtree(v);
    // Read before the delete, as the view cannot be asked for its parent afterwards.
    QWidget *parent = v->parentWidget();
    delete v;
    // A view from BoxView leaves its box behind, so that goes too. By now the view has left the
    // box's child list, so Qt does not delete it a second time. For a plain view the cast gives
    // null.
    if (PlatformBox *box = dynamic_cast<PlatformBox *>(parent)) delete box;
  });
}

// The name may be that of any view in the window, as the rule is stored on the window. It governs
// views made later and leaves existing ones as they are.
void ViewsPart::SetLayout(const char *layout, const char *window) {
  ZubWindow *win = app.FindView(window, "VIEW")->window;
  if (has_word(layout, "standard")) {
    // LayoutMode turns -1 into FOLLOW_STANDARD.
    win->layout = -1;
  } else if (has_word(layout, "all")) {
    win->layout = FOLLOW_ALL;
  } else if (has_word(layout, "none")) {
    win->layout = FOLLOW_NONE;
  } else {
    // Each axis is settled alone and then joined: "left right bottom" gives FOLLOW_LEFT_RIGHT with
    // FOLLOW_BOTTOM. The pair is tested before the single side, or "left right" would end as right
    // only. An axis with no known word falls back to left or top.
    uint32_t h, v;
    if (has_word(layout, "h-center")) h = FOLLOW_H_CENTER;
    else if (has_word(layout, "left") && has_word(layout, "right")) h = FOLLOW_LEFT_RIGHT;
    else if (has_word(layout, "right")) h = FOLLOW_RIGHT;
    else h = FOLLOW_LEFT;
    if (has_word(layout, "v-center")) v = FOLLOW_V_CENTER;
    else if (has_word(layout, "top") && has_word(layout, "bottom")) v = FOLLOW_TOP_BOTTOM;
    else if (has_word(layout, "bottom")) v = FOLLOW_BOTTOM;
    else v = FOLLOW_TOP;
    win->layout = (int)(h | v);
  }
}

void ViewsPart::DropZone(const char *id) {
  ZubView *v = app.FindView(id, "VIEW");
  {
    // The lock is let go before platform_call. The hooks on the GUI thread take the same mutex, so
    // waiting for that thread while holding it could leave both stuck.
    std::lock_guard<std::mutex> g(v->window->lock);
    v->dropZone = true;
  }
  platform_call([&] { v->SetAcceptFiles(true); });
}

int ViewsPart::ViewGet(const char *id, const char *key) {
  // The key is decoded before the widget is looked up, so an unknown key throws even when the
  // widget does not exist.
  enum { PX, PY, W, H, EXISTS, FOCUSED } what;
  if (has_word(key, "position-x")) what = PX;
  else if (has_word(key, "position-y")) what = PY;
  else if (has_word(key, "width")) what = W;
  else if (has_word(key, "height")) what = H;
  else if (has_word(key, "exists")) what = EXISTS;
  else if (has_word(key, "focused")) what = FOCUSED;
  else throw GuiError("Invalid option");
  bool found = false;
  PRect f;
  bool focused = false;
  platform_call([&] {
    QWidget *w = app.FindWidget(id);
    if (!w) return;
    found = true;
    f = platform_frame(w);
    focused = w->hasFocus();
  });
  // A missing widget is a normal answer for "exists" only; the other keys throw.
  if (!found) {
    if (what == EXISTS) return 0;
    throw gui_type_error(id ? id : "", "VIEW");
  }
  switch (what) {
    // Positions drop their fraction and sizes round up: left 10.7 gives 10, width 99.2 gives 100.
    case PX: return (int)std::trunc(f.left);
    case PY: return (int)std::trunc(f.top);
    case W: return (int)std::ceil(f.Width());
    case H: return (int)std::ceil(f.Height());
    case EXISTS: return 1;
    case FOCUSED: return focused ? 1 : 0;
  }
  return 0;
}

// Wraps an existing widget in a scroll view. Kind 1 asks for a vertical bar, 2 for a horizontal
// one and 3 for both; 0 is refused.
void ViewsPart::Scrollbar(const char *id, int kind, const char *target) {
  if (kind == 0) throw GuiError("Unknown option");
  bool horizontal = kind > 1, vertical = kind == 1 || kind == 3;
  std::string name = id ? id : "";
  QString t = QString::fromStdString(target ? target : "");
  bool done = false;
  platform_call([&] {
    // Views are searched in the order they were registered and the first one holding the target
    // wins. Setting done ends the loop, so one target never gets two scroll views.
    for (int i = 0; i < app.viewList.CountItems() && !done; i++) {
      ZubView *holder = app.viewList.ItemAt(i);
      QWidget *w = find_named(holder, t, true, [](QWidget *) { return true; });
      if (!w) continue;
      PlatformScrollView *s = new PlatformScrollView(holder, QString::fromStdString(name), w, horizontal, vertical);
      // The same mark that ZubView's constructor puts on itself; a scroll view is no ZubView, so
      // it is set by hand here.
      s->setProperty("zubNamed", true);
      s->resizingMode = holder->window->LayoutMode();
      s->show();
      done = true;
    }
  });
  if (!done) throw gui_type_error(target ? target : "", "VIEW");
}

namespace {

// The scroll bar an option names, or the reason it names none.
QScrollBar *bar_of(PlatformScrollView *s, const char *option) {
  // Horizontal is tested first, so an option with both words means the horizontal bar.
  bool horizontal = has_word(option, "Horizontal");
  if (!horizontal && !has_word(option, "Vertical")) throw GuiError("Unknown option");
  QScrollBar *b = horizontal ? s->hbar : s->vbar;
  if (!b) throw GuiError("SCROLLBAR is not valid!");
  return b;
}

}  // namespace

// Touches widgets, so its callers run it inside platform_call. The result is never null: an
// unknown name throws.
static PlatformScrollView *scroll_view(ZubApplication &app, const char *id) {
  PlatformScrollView *s = app.FindWidget<PlatformScrollView>(id);
  if (!s) throw gui_type_error(id ? id : "", "SCROLLBAR");
  return s;
}

// The option only picks the bar. Qt limits the value to the bar's range, so with a range of 0 to
// 100 a value of 150 ends as 100.
void ViewsPart::ScrollbarSet(const char *id, const char *option, double value) {
  platform_call([&] { bar_of(scroll_view(app, id), option)->setValue(platform_int(value)); });
}

// The option carries two words, the bar and what to set: "Vertical Steps" with 1 and 20 makes an
// arrow click move by 1 and a page click by 20. For "Range" the numbers are minimum and maximum.
void ViewsPart::ScrollbarSet(const char *id, const char *option, double a, double b) {
  platform_call([&] {
    QScrollBar *bar = bar_of(scroll_view(app, id), option);
    if (has_word(option, "Steps")) {
      bar->setSingleStep(platform_int(a));
      bar->setPageStep(platform_int(b));
    } else if (has_word(option, "Range")) {
      bar->setRange(platform_int(a), platform_int(b));
    } else {
      throw GuiError("Unknown option");
    }
  });
}

void ViewsPart::ScrollbarSet(const char *id, const char *border) {
  platform_call([&] {
    PlatformScrollView *s = scroll_view(app, id);
    if (has_word(border, "no-border")) s->SetBorder(BORDER_NONE);
    else if (has_word(border, "plain-border")) s->SetBorder(BORDER_PLAIN);
    else if (has_word(border, "fancy-border")) s->SetBorder(BORDER_FANCY);
    else throw GuiError("Invalid option");
  });
}

double ViewsPart::ScrollbarGet(const char *id, const char *option) {
  double v = 0;
  platform_call([&] { v = bar_of(scroll_view(app, id), option)->value(); });
  return v;
}

// Line height of the application font plus 10 pixels: ascent 12, descent 3 and leading 0 give 25.
int ViewsPart::TabHeight() {
  int h = 0;
  platform_call([&] {
    QFontMetrics fm(QApplication::font());
    h = fm.ascent() + fm.descent() + fm.leading() + 10;
  });
  return h;
}

// Only the first byte selects a name. Ordinary text comes back unchanged and without prefixes,
// even with modifiers held. Prefixes have a fixed order, so byte 28 with control and shift gives
// "ctrl-shift-left".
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
      // Function keys share byte 16 and differ by key code: 2 is f1, 13 is f12, 16 is pause.
      // Outside 2 to 16 the name stays null and the raw byte is returned.
      if (keycode >= 2 && keycode <= 16) name = fkeys[keycode - 2];
      break;
    }
  }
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
  // Gives the drawing its starting size; resizeEvent passes on later ones.
  drawing.size = size();
}

void ZubView::paintEvent(QPaintEvent *e) { drawing_paint(this, e); }

void ZubView::resizeEvent(QResizeEvent *e) {
  PlatformView::resizeEvent(e);
  drawing_resized(this, e->size());
}

ZubView::~ZubView() {}

// Keeps only the latest key: a second press replaces the first, whether or not a poll has read it.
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
  Record(x, y, buttons, transit);
}

// The text is built before the lock is taken, to hold it briefly. Two files dropped on "zone" give
// "zone:_Dropped:/a|zone:_Dropped:/b|".
void ZubView::DropHook(const std::vector<std::string> &paths) {
  std::string text;
  for (const std::string &p : paths) text += name + ":_Dropped:" + p + "|";
  std::lock_guard<std::mutex> g(window->lock);
  // A drop the program has not collected yet stays: the new one follows it.
  window->dropText += text;
}

// The lock ends with the lambda, so the base handler runs without it; the mutex is not recursive
// and a hook called from there would block.
void ZubView::focusInEvent(QFocusEvent *e) {
  platform_slot([&] {
    std::lock_guard<std::mutex> g(window->lock);
    window->focusView = this;
  });
  PlatformView::focusInEvent(e);
}

void ZubView::focusOutEvent(QFocusEvent *e) {
  platform_slot([&] {
    std::lock_guard<std::mutex> g(window->lock);
    // Cleared only if it is still this view, so a focus already recorded for another view
    // survives.
    if (window->focusView == this) window->focusView = nullptr;
    // The release of a held key goes to whichever widget has focus by then, so KeyUpHook may not
    // run here; without this the key would seem held.
    pressedKey.clear();
  });
  PlatformView::focusOutEvent(e);
}
