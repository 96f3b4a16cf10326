// The platform layer on Qt Widgets: the GUI-thread hand-off, frames with
// inclusive coordinates and follow-edge resizing, top-level windows with
// looks, feels and flags, views with key and mouse hooks, boxes and scroll
// views. Widgets are touched only on the GUI thread.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ------------------------------------------------------------ threads

// Runs fn on the GUI thread and waits for it; an exception thrown there is
// rethrown here. Called from the GUI thread itself, fn just runs.
void platform_call(const std::function<void()> &fn);
bool platform_on_gui_thread();
// Creates the object that receives the hand-offs (GUI thread, once).
void platform_init_dispatcher();
// Asks for one repaint of w; calls made before it happens are merged.
void platform_schedule_update(QWidget *w, std::atomic<bool> &pending);

// ------------------------------------------------------------ geometry

// A coordinate from the program held within what the window system can
// place: NaN counts as 0 and values beyond 8 million stop there, so that
// sizes stay within Qt's widget limit and no pixel arithmetic overflows.
double platform_coord(double v);
// A number where the window system takes an integer: truncated toward
// zero; NaN and values outside 32 bits become -2147483648.
int platform_int(double v);

// A rectangle with inclusive edges: a frame 10,10 to 100,30 covers 91 by 21
// pixels. Width() is right minus left. Edges are held by platform_coord.
struct PRect {
  double left = 0, top = 0, right = -1, bottom = -1;
  PRect() {}
  PRect(double l, double t, double r, double b)
      : left(platform_coord(l)), top(platform_coord(t)), right(platform_coord(r)), bottom(platform_coord(b)) {}
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  QRect ToQt() const;
  static PRect FromQt(const QRect &r);
};

// Resizing modes: one nibble per edge (top, left, bottom, right from the
// high nibble down) naming the parent edge it keeps its distance to.
enum : uint32_t {
  FOLLOW_NONE = 0,
  FOLLOW_ALL = 0x1234,
  FOLLOW_LEFT = 0x0202,
  FOLLOW_RIGHT = 0x0404,
  FOLLOW_LEFT_RIGHT = 0x0204,
  FOLLOW_H_CENTER = 0x0505,
  FOLLOW_TOP = 0x1010,
  FOLLOW_BOTTOM = 0x3030,
  FOLLOW_TOP_BOTTOM = 0x1030,
  FOLLOW_V_CENTER = 0x5050,
  FOLLOW_STANDARD = 0x3434,  // right and bottom
};

// A child placed by frame and resizing mode. Containers move their items
// when they are resized.
class PlatformItem {
 public:
  virtual ~PlatformItem() {}
  PRect frame;
  uint32_t resizingMode = FOLLOW_ALL;
  void SetFrame(QWidget *self, const PRect &f);
  void Follow(QWidget *self, double dw, double dh);
};
PlatformItem *platform_item(QWidget *w);
// Moves every item child of `parent` after it changed size by dw, dh.
void platform_follow_children(QWidget *parent, double dw, double dh);
// The frame of any widget in its parent's coordinates.
PRect platform_frame(QWidget *w);

// ------------------------------------------------------------ windows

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

// ------------------------------------------------------------ views

// modifier bits of key messages
enum { MOD_SHIFT = 1, MOD_COMMAND = 2, MOD_CONTROL = 4, MOD_OPTION = 0x40 };
// mouse buttons
enum { BUTTON_PRIMARY = 1, BUTTON_SECONDARY = 2, BUTTON_TERTIARY = 4 };
enum MouseTransit { TRANSIT_ENTERED, TRANSIT_INSIDE, TRANSIT_EXITED, TRANSIT_OUTSIDE };

// A key press as the window system reports it: the key's bytes (the named
// keys get their control byte), the physical key code of function keys and
// the modifier bits. False for presses of modifier keys alone.
bool platform_key(const QKeyEvent *e, std::string &bytes, int &keycode, int &modifiers);
int platform_buttons(Qt::MouseButtons b);

class PlatformView : public QWidget, public PlatformItem {
 public:
  PlatformView(QWidget *parent, const PRect &frame, const QString &name);
  void SetAcceptFiles(bool on);
  QPoint scrollOrigin;  // content offset set by an enclosing scroll view

 protected:
  // hooks for the widget classes; KeyDownHook returns whether the key
  // goes on to the default handling
  virtual bool KeyDownHook(const std::string &bytes, int keycode, int modifiers) { return true; }
  virtual void KeyUpHook() {}
  virtual void MouseHook(int x, int y, int buttons, int transit) {}
  virtual void DropHook(const std::vector<std::string> &paths) {}

  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void Mouse(QMouseEvent *e, int transit);
};

enum { BORDER_NONE = 0, BORDER_PLAIN = 1, BORDER_FANCY = 2 };

// A labelled frame around its children.
class PlatformBox : public QWidget, public PlatformItem {
 public:
  PlatformBox(QWidget *parent, const PRect &frame, const QString &name);
  void SetLabel(const QString &l);
  void SetBorder(int b);
  int border = BORDER_FANCY;
  QString label;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

// A frame with scroll bars around one target widget.
class PlatformScrollView : public QWidget, public PlatformItem {
 public:
  PlatformScrollView(QWidget *parent, const QString &name, QWidget *target, bool horizontal, bool vertical);
  QScrollBar *hbar = nullptr, *vbar = nullptr;
  QPointer<QWidget> target;  // null once the program removed it
  int border = BORDER_FANCY;
  void SetBorder(int b);
  static const int barWidth = 14;  // inclusive: 15 pixels

 protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void LayOut();
  int Inset() const { return border == BORDER_FANCY ? 2 : border == BORDER_PLAIN ? 1 : 0; }
};
