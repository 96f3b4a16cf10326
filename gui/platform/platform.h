// The platform layer on Qt Widgets, split by family like the rest of the
// GUI. This header holds what every family shares: the GUI-thread hand-off,
// the guard for code run by user actions, frames with inclusive
// coordinates and follow-edge resizing.
//
// Where code goes. A GUI family (windows, views, drawing, bitmaps,
// controls, lists, menus, textedit, services, messages) has one file stem
// in each layer:
//   gui/bridge/<family>.h    the family's interface in the library contract
//                            (GuiDrawing, ...): methods the interpreter calls
//   gui/bridge/<family>.cpp  linked into zub, no Qt: the family's statement
//                            and function rows and their zi_ functions; a row
//                            takes its argument kinds from its zi_ function
//   gui/widgets/<family>.*   in libzubgui.so: the family's part of the
//                            application object (<Family>Part implementing
//                            Gui<Family>), its program-facing state (what the
//                            program names and the polls read, behind the
//                            window's mutex) and its widget classes
//   gui/platform/<family>.*  in libzubgui.so: the family's Qt pieces, with
//                            no knowledge of the program: widgets with hooks,
//                            painting, conversions between Qt and the
//                            program's codes and coordinates
// So a button is a PlatformButton in platform/controls (Qt widget, its
// clicks as a hook), a ZubButton in widgets/controls (turns the hook into
// the message text) created by ControlsPart::Button, and a row for BUTTON
// in bridge/controls.cpp calling zi_Button. A drawing record (what
// `draw line` leaves for the next repaint) is program state of the drawing
// family: widgets/drawing, replayed by a painter from platform/drawing. A
// named bitmap is state of the bitmaps family: BitmapsPart in
// widgets/bitmaps holds the names, platform/bitmaps the image code.
// Shared code stays in the shared files: platform/platform.* (this), the
// application object and its lookups in widgets/application.* and the
// view registry in widgets/zublist.*, the dispatcher and row templates in
// bridge/handlers.cpp and bridge/rows.h.
#pragma once

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// ------------------------------------------------------------ threads

// Runs fn on the GUI thread and waits for it; an exception thrown there is
// rethrown here. Called from the GUI thread itself, fn just runs.
void platform_call(const std::function<void()> &fn);
bool platform_on_gui_thread();
// Runs code that a user action set off (an event hook, a slot): whatever it
// throws stops there, so that no exception runs through Qt's event loop.
void platform_slot(const std::function<void()> &fn);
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
