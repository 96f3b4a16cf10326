// Controls: creating buttons, picture buttons, check boxes, radio buttons,
// text controls, static texts, sliders, colour controls and status bars,
// their set and get operations, the generic widget options, and the
// messages each control posts when the user works it.
#include "controls.h"


#include <cmath>
#include <cstring>
#include <strings.h>

#include "../platform/bitmaps.h"
#include "../platform/lists.h"
#include "application.h"

// ------------------------------------------------------------ shared

QWidget *find_widget_if(ZubApplication *app, const char *name, const std::function<bool(QWidget *)> &fits) {
  return app->FindWidget(name, fits);
}

// Runs in the controls' hooks. Messages pile up in the window's eventText, each closed by the "|"
// its hook adds, and the lock guards that text against the thread that collects it. A widget
// outside a ZubWindow has nowhere to post, so its message is dropped.
void post_message(QWidget *w, const std::string &text) {
  ZubWindow *win = dynamic_cast<ZubWindow *>(w->window());
  if (!win) return;
  std::lock_guard<std::mutex> g(win->lock);
  win->eventText += text;
}

// The shared path for creating a control: find the parent view, then on the GUI thread build the
// widget with `make`, name it, give it its resizing mode and show it. An unknown view throws
// before `make` runs.
void add_widget(ZubApplication *app, const char *view, const char *id, bool layout,
                const std::function<QWidget *(ZubView *parent)> &make) {
  ZubView *p = app->FindView(view, "VIEW");
  // Without layout the widget stays tied to the left and top edges, whatever mode the window is
  // in.
  uint32_t mode = layout ? p->window->LayoutMode() : (FOLLOW_LEFT | FOLLOW_TOP);
  std::string name = id ? id : "";
  platform_call([&] {
    // Lives until the lambda ends and so covers the whole construction, including initial values
    // set inside `make`. The setters below that change a control's value hold one as well; a new
    // one should declare it before the change.
    PlatformProgramChange quiet;
    QWidget *w = make(p);
    platform_name(w, name);
    // Only widgets with a PlatformItem part carry a resizing mode.
    if (PlatformItem *it = platform_item(w)) it->resizingMode = mode;
    // Qt leaves a child hidden when it is added to a parent that is already visible, so it has to
    // be shown explicitly.
    w->show();
  });
}

QImage control_image(const char *name) {
  // the same loader as the bitmaps family's, so that every picture a
  // program can load into a bitmap (TGA included) shows on a button
  QImage img;
  // Takes files only and does not look among the named bitmaps. An empty name or a failed load
  // gives a null image rather than an error, so a control is still created when a picture is
  // missing.
  if (!name || !*name || platform_load_image(name, img) != 0) return QImage();
  return img;
}

// "Last" refers to the order of the table, not of the text: with Red, Green, Blue, the text "Blue
// Red" gives 2. The result is -1 when no word occurs.
int last_word(const char *text, const char *const *words, int n) {
  int found = -1;
  for (int i = 0; i < n; i++)
    if (has_word(text, words[i])) found = i;
  return found;
}

// Building a std::string from a null pointer is undefined, so null becomes the empty text here.
static std::string str(const char *s) { return s ? s : ""; }

// ------------------------------------------------------------ messages

namespace {

// w and c are the same object seen as two types: the widget leads to the window, the control holds
// the hook. The hook outlives this call, so it captures the pointer and its own copy of the name.
// A button "ok" posts "ok|".
void hook_plain(QWidget *w, PlatformControl *c, const std::string &name) {
  c->invoked = [w, name] { post_message(w, name + "|"); };
}

// The state is read when the hook runs, not when it is installed, so a box just switched on posts
// "box:ON|".
void hook_check(QAbstractButton *b, PlatformControl *c, const std::string &name) {
  c->invoked = [b, name] { post_message(b, name + (b->isChecked() ? ":ON|" : ":OFF|")); };
}

}  // namespace

// ------------------------------------------------------------ buttons

void ControlsPart::CreateButton(double l, double t, double r, double b, const char *id, const char *label,
                                  const char *view) {
  // Copied from the caller's pointer, because the hook keeps the name for as long as the button
  // lives.
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformButton *w = new PlatformButton(p, PRect(l, t, r, b), str(label));
    hook_plain(w, w, name);
    return w;
  });
}

void ControlsPart::ButtonImage(double x, double y, const char *id, const char *pressed, const char *normal,
                                 const char *disabled, const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    // A plain picture button has a single disabled picture, which is passed for both the pressed
    // and the released look. The `false` makes it a push button; CheckboxImage passes `true` for
    // one that stays down.
    QImage on = control_image(pressed), off = control_image(normal), dis = control_image(disabled);
    PlatformPictureButton *w =
        new PlatformPictureButton(p, platform_coord(x), platform_coord(y), false, on, off, dis, dis);
    hook_plain(w, w, name);
    return w;
  });
}

void ControlsPart::CreateCheckBox(double x, double y, const char *id, const char *label, int state,
                                    const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformCheckBox *w = new PlatformCheckBox(p, platform_coord(x), platform_coord(y), str(label));
    // Zero and negative states mean off. The hook is attached only after this, so the initial
    // state cannot post a message through it.
    w->setChecked(state > 0);
    hook_check(w, w, name);
    return w;
  });
}

void ControlsPart::CheckboxImage(double x, double y, const char *id, const char *onImage, const char *offImage,
                                   const char *disabledOn, const char *disabledOff, int state, const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    QImage on = control_image(onImage), off = control_image(offImage);
    QImage don = control_image(disabledOn), doff = control_image(disabledOff);
    PlatformPictureButton *w =
        new PlatformPictureButton(p, platform_coord(x), platform_coord(y), true, on, off, don, doff);
    // on or off only: a state of 2 is no "partly checked" here
    w->setChecked(state > 0);
    hook_check(w, w, name);
    return w;
  });
}

void ControlsPart::CreateRadioButton(double x, double y, const char *id, const char *label, int state,
                                       const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformRadioButton *w = new PlatformRadioButton(p, platform_coord(x), platform_coord(y), str(label));
    // Only "on" needs applying to a new radio button. Its message is the bare name, as hook_plain
    // adds no state.
    if (state > 0) w->SetValue(true);
    hook_plain(w, w, name);
    return w;
  });
}

// A check box, plain or with pictures.
static QAbstractButton *check_box(ZubApplication *app, const char *id) {
  // Runs on the GUI thread. A picture button counts only when it has two states; a plain push
  // button of the same name is refused and the search goes on past it.
  QWidget *w = find_widget_if(app, id, [](QWidget *w) {
    if (dynamic_cast<PlatformCheckBox *>(w)) return true;
    PlatformPictureButton *pb = dynamic_cast<PlatformPictureButton *>(w);
    return pb && pb->twoState;
  });
  if (!w) throw gui_type_error(str(id), "CHECKBOX");
  // Both accepted classes derive from QAbstractButton, so callers can use setChecked without
  // knowing which one they got.
  return static_cast<QAbstractButton *>(w);
}

void ControlsPart::CheckboxSet(const char *id, int value) {
  platform_call([&] {
    PlatformProgramChange quiet;
    // As at creation, anything above 0 is on and the rest is off.
    check_box(&app, id)->setChecked(value > 0);
  });
}

void ControlsPart::RadioSet(const char *id, int value) {
  platform_call([&] {
    PlatformProgramChange quiet;
    // Goes through the button's own SetValue, as its creation does, rather than Qt's setChecked.
    widget_or_error<PlatformRadioButton>(&app, id, "RADIOBUTTON")->SetValue(value > 0);
  });
}

// ------------------------------------------------------------ texts

void ControlsPart::CreateTextControl(double l, double t, double r, double b, const char *id, const char *label,
                                       const char *text, const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformTextControl *w = new PlatformTextControl(p, PRect(l, t, r, b), str(label), str(text));
    // The text is read at the moment the hook runs, so the message carries the current contents,
    // such as "city:Rome|".
    w->invoked = [w, name] { post_message(w, name + ":" + w->Text() + "|"); };
    return w;
  });
}

void ControlsPart::TextControl(const char *id, const char *text) {
  platform_call([&] {
    PlatformProgramChange quiet;
    widget_or_error<PlatformTextControl>(&app, id, "TEXTCONTROL")->SetText(str(text));
  });
}

// Changes only how the characters are shown; TextControlGet still returns the real text. A literal
// 0 as second argument selects this overload, since int is an exact match for it and a pointer is
// not.
void ControlsPart::TextControl(const char *id, int hide) {
  platform_call([&] {
    widget_or_error<PlatformTextControl>(&app, id, "TEXTCONTROL")
        ->edit->setEchoMode(hide > 0 ? QLineEdit::Password : QLineEdit::Normal);
  });
}

void ControlsPart::TextControl(const char *id) {
  platform_call([&] {
    PlatformProgramChange quiet;
    widget_or_error<PlatformTextControl>(&app, id, "TEXTCONTROL")->SetText("");
  });
}

std::string ControlsPart::TextControlGet(const char *id) {
  std::string text;
  // platform_call waits for the GUI thread, so the captured string is filled before it is
  // returned.
  platform_call([&] { text = widget_or_error<PlatformTextControl>(&app, id, "TEXTCONTROL")->Text(); });
  return text;
}

void ControlsPart::CreateText(double x, double y, const char *id, const char *text, const char *view) {
  add_widget(&app, view, id, true, [&](ZubView *p) {
    // The text sits 3 pixels above the given y, so 20 becomes 17. Its size is not known until the
    // widget exists, so it starts with an empty extent at that point, and SetFrame below gives it
    // the size its hint asks for.
    double left = platform_coord(x), top = platform_coord(y) - 3;
    PlatformStringView *w = new PlatformStringView(p, PRect(left, top, left, top), str(text));
    w->SetFrame(w, platform_sized(left, top, w->sizeHint()));
    return w;
  });
}

void ControlsPart::Text2(double l, double t, double r, double b, const char *id, const char *text,
                           const char *view) {
  // Unlike CreateText, the frame is used as given, with neither the upward shift nor the fitting
  // to the text.
  add_widget(&app, view, id, true, [&](ZubView *p) { return new PlatformStringView(p, PRect(l, t, r, b), str(text)); });
}

void ControlsPart::TextAlign(const char *id, const char *align) {
  platform_call([&] {
    PlatformStringView *w = widget_or_error<PlatformStringView>(&app, id, "TEXT");
    // The first match in this order wins, and a missing text view is reported before an unknown
    // alignment.
    if (has_word(align, "align-left")) w->SetAlignment(ALIGN_LEFT);
    else if (has_word(align, "align-center")) w->SetAlignment(ALIGN_CENTER);
    else if (has_word(align, "align-right")) w->SetAlignment(ALIGN_RIGHT);
    else throw GuiError("Unknown option");
  });
}

// ------------------------------------------------------------ sliders

void ControlsPart::Slider(double l, double t, double r, double b, const char *id, const char *label, int min,
                            int max, const char *option, const char *view) {
  std::string name = str(id);
  // The two words are independent and can be combined; without "vertical" the slider is
  // horizontal.
  bool vertical = has_word(option, "vertical"), triangle = has_word(option, "triangle");
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformSlider *w = new PlatformSlider(p, PRect(l, t, r, b), str(label), min, max, vertical, triangle);
    // Posts the value at the time of the call, for example "vol:42|".
    w->invoked = [w, name] { post_message(w, name + ":" + std::to_string(w->value()) + "|"); };
    return w;
  });
}

void ControlsPart::Slider(double l, double t, double r, double b, const char *id, const char *label, int min,
                            int max, const char *view) {
  Slider(l, t, r, b, id, label, min, max, "", view);
}

// The one place where sliders are looked up, so every slider command reports a missing one the
// same way. It walks the widget tree and therefore must be called inside platform_call.
static PlatformSlider *slider(ZubApplication *app, const char *id) {
  return widget_or_error<PlatformSlider>(app, id, "SLIDER");
}

void ControlsPart::SetSlider(const char *id, const char *minLabel, const char *maxLabel) {
  platform_call([&] { slider(&app, id)->SetLimitLabels(str(minLabel), str(maxLabel)); });
}

void ControlsPart::SetSlider(const char *id, const char *location, int count) {
  // each word found overrides the one before: the last in this order wins
  static const struct {
    const char *word;
    int where;
  } words[] = {{"none", HASH_NONE}, {"left", HASH_TOP_LEFT},     {"right", HASH_BOTTOM_RIGHT},
               {"top", HASH_TOP_LEFT}, {"bottom", HASH_BOTTOM_RIGHT}};
  // Stays in force when no word matches. With "top bottom" the result is HASH_BOTTOM_RIGHT, and
  // "none" stands first in the table, so any other word found beats it.
  int where = HASH_BOTH;
  for (auto &w : words)
    if (has_word(location, w.word)) where = w.where;
  platform_call([&] { slider(&app, id)->SetHashMarks(where, count); });
}

void ControlsPart::SetSlider(const char *id, const char *option, int r, int g, int b) {
  // Keeps the low eight bits, so the colour is always valid but wraps: 256 becomes 0 and -1
  // becomes 255.
  QColor c(r & 255, g & 255, b & 255);
  // "fillcolor" colours the bar up to the thumb; any other word the bar
  bool fill = option && !strncasecmp(option, "fillcolor", 9);
  // The option is compared from its start, not searched like other option words: "FillColor" in
  // any case selects the fill, but with another word in front of it the bar is coloured.
  platform_call([&] {
    PlatformSlider *s = slider(&app, id);
    if (fill)
      s->SetFillColor(c);
    else
      s->SetBarColor(c);
  });
}

void ControlsPart::SetSlider(const char *id, int value) {
  platform_call([&] {
    PlatformProgramChange quiet;
    slider(&app, id)->setValue(value);
  });
}

int ControlsPart::SliderGet(const char *id) {
  int v = 0;
  platform_call([&] { v = slider(&app, id)->value(); });
  return v;
}

// ------------------------------------------------------------ colour control

void ControlsPart::ColorControl(double x, double y, const char *id, const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformColorControl *w = new PlatformColorControl(p, platform_coord(x), platform_coord(y));
    // Reads the three components when the hook runs and posts them in the order red, green, blue,
    // such as "tint:255:128:0|".
    w->invoked = [w, name] {
      post_message(w, name + ":" + std::to_string(w->red) + ":" + std::to_string(w->green) + ":" +
                          std::to_string(w->blue) + "|");
    };
    return w;
  });
}

void ControlsPart::ColorControl(const char *id, int r, int g, int b) {
  platform_call([&] {
    PlatformProgramChange quiet;
    // The components go on unmasked, unlike the slider and status bar colours, so handling values
    // outside 0 to 255 is left to SetColor.
    widget_or_error<PlatformColorControl>(&app, id, "COLORCONTROL")->SetColor(r, g, b);
  });
}

int ControlsPart::ColorControlGet(const char *id, const char *component) {
  static const char *const words[] = {"Red", "Green", "Blue"};
  // If several components are named, the last in table order counts, so "Red Blue" reads blue. The
  // -1 for no match is checked only after the lookup below, which lets a missing control be
  // reported first.
  int which = last_word(component, words, 3);
  int v = 0;
  platform_call([&] {
    PlatformColorControl *c = widget_or_error<PlatformColorControl>(&app, id, "COLORCONTROL");
    if (which < 0) throw GuiError("Unknown option");
    v = which == 0 ? c->red : which == 1 ? c->green : c->blue;
  });
  return v;
}

// ------------------------------------------------------------ status bar

void ControlsPart::StatusBar(double l, double t, double r, double b, const char *id, const char *label,
                               const char *trailing, const char *view) {
  // Passes false for layout, so the bar keeps to the left and top even in a window with a layout
  // mode. It gets no hook, as it only displays and posts nothing.
  add_widget(&app, view, id, false, [&](ZubView *p) {
    PlatformStatusBar *w = new PlatformStatusBar(p, PRect(l, t, r, b), str(label), str(trailing));
    w->update();
    return w;
  });
}

void ControlsPart::StatusBarSet(const char *id, const char *label, const char *trailing, double value) {
  // Label, trailing text and value are replaced together; a null text clears the one shown before.
  platform_call(
      [&] { widget_or_error<PlatformStatusBar>(&app, id, "STATUSBAR")->SetState(str(label), str(trailing), value); });
}

void ControlsPart::StatusBarSet(const char *id, int r, int g, int b) {
  platform_call([&] {
    widget_or_error<PlatformStatusBar>(&app, id, "STATUSBAR")->SetBarColor(QColor(r & 255, g & 255, b & 255));
  });
}

// ------------------------------------------------------------ options

void ControlsPart::SetOption(const char *id, const char *option, const char *text) {
  platform_call([&] {
    // Only widgets with a control part are accepted, so a view or canvas that shares the name does
    // not stand in the way of the control.
    QWidget *w = find_widget_if(&app, id, [](QWidget *w) { return platform_control(w) != nullptr; });
    if (!w) throw gui_type_error(str(id), "CONTROL");
    if (!has_word(option, "label")) throw GuiError("Unknown option");
    platform_control(w)->SetLabel(str(text));
  });
}

void ControlsPart::SetOption(const char *id, const char *option, int r, int g, int b) {
  // opaque, so that the widget shows the colour
  QColor c(r & 255, g & 255, b & 255);
  platform_call([&] {
    QWidget *w = app.FindWidget(id);
    if (!w) throw gui_type_error(str(id), "VIEW");
    // Starts from the widget's own palette so that its text and other colours survive. Three roles
    // are set because widgets take their background from different ones: Window for plain views,
    // Button for buttons, Base for text entry.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    // Without this Qt does not fill a plain child widget with its palette colour, and the change
    // could stay invisible.
    w->setAutoFillBackground(true);
  });
}

void ControlsPart::SetOption(const char *id, const char *option, double x, double y) {
  // The words are sorted out here but an unknown one is reported only after the lookup, so a
  // missing view takes precedence.
  enum { RESIZE_TO, RESIZE_BY, MOVE_TO, MOVE_BY, UNKNOWN } what;
  if (has_word(option, "ResizeTo")) what = RESIZE_TO;
  else if (has_word(option, "ResizeBy")) what = RESIZE_BY;
  else if (has_word(option, "MoveTo")) what = MOVE_TO;
  else if (has_word(option, "MoveBy")) what = MOVE_BY;
  else what = UNKNOWN;
  platform_call([&] {
    QWidget *w = app.FindWidget(id);
    if (!w) throw gui_type_error(str(id), "VIEW");
    if (what == UNKNOWN) throw GuiError("Unknown option");
    // Right and bottom are positions, not sizes. From the frame 10, 10, 109, 29, ResizeTo 50, 20
    // gives 10, 10, 60, 30, ResizeBy 5, 0 gives 10, 10, 114, 29, and MoveTo 0, 0 gives 0, 0, 99,
    // 19.
    PRect f = platform_frame(w);
    double dx = platform_coord(x), dy = platform_coord(y);
    switch (what) {
      case RESIZE_TO: f = PRect(f.left, f.top, f.left + dx, f.top + dy); break;
      case RESIZE_BY: f = PRect(f.left, f.top, f.right + dx, f.bottom + dy); break;
      case MOVE_TO: f = PRect(dx, dy, dx + f.Width(), dy + f.Height()); break;
      case MOVE_BY: f = PRect(f.left + dx, f.top + dy, f.right + dx, f.bottom + dy); break;
      // Already thrown above; listed so that the switch names every value of the enum.
      case UNKNOWN: break;
    }
    // A widget with an item part is moved through its own SetFrame; others have only Qt's geometry
    // to set.
    if (PlatformItem *it = platform_item(w))
      it->SetFrame(w, f);
    else
      w->setGeometry(f.ToQt());
    w->update();
  });
}

void ControlsPart::SetOption(const char *id, const char *option) {
  platform_call([&] {
    QWidget *w = app.FindWidget(id);
    if (!w) throw GuiError("View not found");
    if (!has_word(option, "auto-resize")) throw GuiError("Unknown option");
    PRect f = platform_frame(w);
    PlatformControl *c = platform_control(w);
    // The top left corner stays and only the size changes: a control supplies its own preferred
    // size, another widget its size hint.
    PRect sized = platform_sized(f.left, f.top, c ? c->Preferred(w) : w->sizeHint());
    if (PlatformItem *it = platform_item(w))
      it->SetFrame(w, sized);
    else
      w->setGeometry(sized.ToQt());
  });
}

void ControlsPart::SetOption(const char *id, const char *option, int value) {
  // Unlike the other options, these words add up: "enabled visible" applies the value to both.
  bool enabled = has_word(option, "enabled"), focus = has_word(option, "focus"), visible = has_word(option, "visible");
  platform_call([&] {
    QWidget *w = app.FindWidget(id);
    if (!w) throw GuiError("View not found");
    if (!enabled && !focus && !visible) throw GuiError("Unknown option");
    if (enabled) {
      // Tested before anything is changed, so a refused widget keeps its focus and visibility too.
      if (!platform_control(w) && !dynamic_cast<PlatformDropBox *>(w)) throw gui_type_error(str(id), "CONTROL or DROPBOX");
      w->setEnabled(value != 0);
    }
    // Comes after enabling, because Qt ignores setFocus on a disabled widget; with "enabled focus"
    // and 1 the widget can then take the keyboard.
    if (focus) {
      if (value != 0)
        w->setFocus(Qt::OtherFocusReason);
      else if (w->hasFocus() || (w->focusProxy() && w->focusProxy()->hasFocus()))
        w->clearFocus();
    }
    if (visible) w->setVisible(value != 0);
  });
}
