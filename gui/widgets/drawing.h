// The drawing family: the records a view keeps and paints, the shared drawing
// state, the draw targets (view, bitmap, canvas) and its part of the library.
#pragma once

#include <QImage>
#include <QPaintEvent>

#include <functional>
#include <string>
#include <vector>

#include "../bridge/drawing.h"
#include "../platform/bitmaps.h"
#include "../platform/drawing.h"

class ZubApplication;
class ZubView;
class ZubBitmapView;
struct NamedBitmap;

// Record kinds, in the order the replay knows them.
enum DrawKind : uint8_t {
  DK_TEXT,          // text with its baseline starting at x1, y1
  DK_LINE,          // x1, y1 to x2, y2 (a dot is a line of one point)
  DK_ELLIPSE,       // centre x1, y1, radii x2, y2, stroked
  DK_ELLIPSE_FILL,  // the same, filled
  DK_RECT,          // x1, y1 to x2, y2, stroked
  DK_RECT_FILL,     // the same, filled
  DK_HIGH,          // high colour and mode from the colour's alpha
  DK_LOW,           // low colour
  DK_CURVE,         // cubic Bezier through x1, y1 .. x4, y4, stroked
  DK_CURVE_FILL,    // the same, filled
  DK_IMAGE,         // picture with its top-left at x1, y1
  DK_IMAGE_SCALED,  // picture scaled into x1, y1 to x2, y2
  DK_FONT,          // the font
};

// One record: the coordinates, colour and pattern inline, the text,
// picture or font by index into the view's payloads.
struct DrawRecord {
  uint8_t kind = 0;
  uint8_t rgba[4] = {0, 0, 0, 0};
  PPattern pattern;
  int32_t aux = -1;
  float c[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // single precision, as the window system places them
};

// Records with the payloads they refer to: a payload index minus its
// base indexes the vectors here.
struct DrawBatch {
  std::vector<DrawRecord> records;
  std::vector<std::string> texts;
  std::vector<QImage> images;
  std::vector<PFont> fonts;
  size_t textBase = 0, imageBase = 0, fontBase = 0;
};

// What a view draws, guarded by its window's lock. Records and payloads
// only grow until the list starts again, which changes the generation.
struct ViewDrawing {
  std::vector<DrawRecord> records;
  std::vector<std::string> texts;
  std::vector<QImage> images;  // shared with the bitmap they came from
  std::vector<PFont> fonts;
  QColor viewColour;
  uint64_t generation = 0;
  PPen pen;     // the state the commands so far leave, for queries and clearing
  QRect extent; // the pixels the records may paint (content coordinates)
  QSize size;   // the view's size, kept by the GUI thread
  PRepaint repaint;

  // The replay so far (GUI thread): the picture of the first `done`
  // records, so that a paint only draws the records added since. It starts
  // again when the generation, the size or the scroll offset changes.
  struct Cache {
    QImage image;
    size_t done = 0, texts = 0, images = 0, fonts = 0;
    uint64_t generation = ~0ull;
    QPoint origin;
    PPen pen;
  } cache;

  ViewDrawing();
  // Empties the list and starts it again from the low and high colours and
  // the font given.
  void Reset(const QColor &low, const QColor &high, const PFont &font);
  void Append(const DrawRecord &r) { records.push_back(r); }
  // Appends a record that paints within `pixels`.
  void Append(const DrawRecord &r, const QRect &pixels) {
    records.push_back(r);
    extent |= pixels;
  }
  // Whether an opaque picture over `pixels` hides every record so far, so
  // that they can go: pixels left or above the origin are never shown,
  // whatever the view's size or scroll offset.
  bool Hides(const QRect &pixels) const;
  void SetColour(bool high, const QColor &c);
  void SetFont(const PFont &f);
};

// Replays every record of `v` (GUI thread; takes the window's lock).
void drawing_paint(ZubView *v, QPaintEvent *e);
// The view changed size (GUI thread).
void drawing_resized(ZubView *v, const QSize &size);

// The state shared by every target (interpreter thread).
struct DrawState {
  bool outlineMode = false;
  PPattern pattern = PATTERN_SOLID_HIGH;
  int alpha = 255;
};
extern DrawState drawState;

// Where a draw command goes: exactly one of the three is set.
struct DrawTarget {
  ZubView *view = nullptr;
  NamedBitmap *bitmap = nullptr;
  ZubBitmapView *canvas = nullptr;
};
DrawTarget draw_target(ZubApplication &app, const char *name);

// Paints into a bitmap or a canvas with its pen: for a canvas under its
// window's lock, then shows the area.
void draw_into(const DrawTarget &t, const QRect &area, const std::function<void(QPainter &, PPen &)> &fn);
// Appends a record that paints within `pixels` to a view and invalidates
// `area` (content coordinates).
void draw_record(ZubView *v, const DrawRecord &r, const QRect &pixels, const QRect &area);

// The drawing family's part of the application object.
class DrawingPart : public GuiDrawing {
 public:
  explicit DrawingPart(ZubApplication &a) : app(a) {}
  void DrawText(double x, double y, const char *text, const char *target) override;
  void DrawDot(double x, double y, const char *target) override;
  void DrawLine(double x1, double y1, double x2, double y2, const char *target) override;
  void DrawRect(double x1, double y1, double x2, double y2, const char *target) override;
  void DrawCircle(double x, double y, double r, const char *target) override;
  void DrawEllipse(double x, double y, double rx, double ry, const char *target) override;
  void DrawCurve(const double *xy, const char *target) override;
  void DrawClear(const char *view, bool quiet) override;
  void DrawSet1(const char *font, const char *target) override;
  void DrawSet2(double outline, const char *pattern) override;
  void DrawSet3(const char *option, double value) override;
  void WindowSet(const char *option, double r, double g, double b, const char *target) override;
  void DrawSet(const char *option, const char *colour, const char *target) override;
  double DrawGet(const char *option, const char *text, const char *target) override;
  std::string DrawGet(const char *what) override;

 private:
  ZubApplication &app;
};

// the pattern of a pattern text
PPattern draw_pattern_of(const char *text);
