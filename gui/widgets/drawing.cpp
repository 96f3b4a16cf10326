// Draw commands: records appended under the window's lock and painted from a
// picture kept up to date, direct painting into bitmaps and canvases, queries.
#include "drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "application.h"
#include "bitmaps.h"

// Draw calls look up their target by name. For a view they append a record, and drawing_paint
// later replays the records in order onto an image it keeps between paints; for a bitmap or canvas
// the drawing code paints into its image at once, with the pen stored beside it. Colours and fonts
// are records too, so a shape in a view takes those set before it. Outline mode, pattern and alpha
// sit in drawState, shared by all targets and read when a call is made. The window's lock guards a
// view's records, and repaints are requested after it is released.
DrawState drawState;

// ------------------------------------------------------------ records

ViewDrawing::ViewDrawing() {
  // The low colour starts equal to the view's background, and Reset then writes the starting pen
  // out as the first records.
  viewColour = platform_system_colour(COLOUR_PANEL_BACKGROUND);
  pen.low = viewColour;
  Reset(pen.low, pen.high, pen.font);
}

static DrawRecord colour_record(bool high, const QColor &c) {
  DrawRecord r;
  r.kind = high ? DK_HIGH : DK_LOW;
  r.rgba[0] = (uint8_t)c.red();
  r.rgba[1] = (uint8_t)c.green();
  r.rgba[2] = (uint8_t)c.blue();
  // Alpha travels with the colour because replay works out copyMode from it.
  r.rgba[3] = (uint8_t)c.alpha();
  return r;
}

void ViewDrawing::Reset(const QColor &low, const QColor &high, const PFont &font) {
  // The new generation makes drawing_paint start over from record 0. Without it the old counts
  // would point past the shortened lists and new records would be missed.
  generation++;
  extent = QRect();
  records.clear();
  texts.clear();
  images.clear();
  fonts.clear();
  // A full repaint begins with a default pen, so the colours and font must come back as the first
  // records, ahead of any shape.
  SetColour(false, low);
  SetColour(true, high);
  SetFont(font);
}

// True when `pixels` covers all of the extent that lies at or right of and below the origin. An
// extent of (-10, -10) sized 60 by 60 is cut to (0, 0) sized 50 by 50, so a 100 by 100 rectangle
// at the origin hides it. With nothing left after the cut the answer is also true.
bool ViewDrawing::Hides(const QRect &pixels) const {
  QRect seen = extent & QRect(0, 0, 1 << 30, 1 << 30);
  return seen.isEmpty() || pixels.contains(seen);
}

// Changes the current pen and appends a record, so that replay makes the same change at the same
// place among the shapes.
void ViewDrawing::SetColour(bool high, const QColor &c) {
  (high ? pen.high : pen.low) = c;
  // Only the high colour decides copyMode: alpha 255 turns it on, 254 turns it off. replay and
  // set_colour apply the same rule and must stay in step with this one.
  if (high) pen.copyMode = c.alpha() == 255;
  Append(colour_record(high, c));
}

void ViewDrawing::SetFont(const PFont &f) {
  pen.font = f;
  DrawRecord r;
  r.kind = DK_FONT;
  // The size before the push is the index the font is about to get.
  r.aux = (int32_t)fonts.size();
  fonts.push_back(f);
  Append(r);
}

static QColor colour_of(const DrawRecord &r) { return QColor(r.rgba[0], r.rgba[1], r.rgba[2], r.rgba[3]); }

// Applies one record to a painter and the pen it carries along.
static void replay(QPainter &p, PPen &pen, const DrawBatch &d, const DrawRecord &r, bool printing) {
  const float *c = r.c;
  switch (r.kind) {
    // `aux` counts from the last Reset, but a batch holds only the tail of the list. With 7 texts
    // already painted, textBase is 7 and a record with aux 8 finds its text at d.texts[1]. Images
    // and fonts work the same way.
    case DK_TEXT: platform_text(p, pen, c[0], c[1], d.texts[(size_t)r.aux - d.textBase]); break;
    case DK_LINE: platform_line(p, pen, r.pattern, c[0], c[1], c[2], c[3]); break;
    case DK_ELLIPSE:
    case DK_ELLIPSE_FILL: platform_ellipse(p, pen, r.pattern, c[0], c[1], c[2], c[3], r.kind == DK_ELLIPSE_FILL); break;
    case DK_RECT:
    case DK_RECT_FILL: platform_rect(p, pen, r.pattern, c[0], c[1], c[2], c[3], r.kind == DK_RECT_FILL); break;
    case DK_HIGH:
      pen.high = colour_of(r);
      pen.copyMode = r.rgba[3] == 255;
      break;
    case DK_LOW: pen.low = colour_of(r); break;
    case DK_CURVE:
    case DK_CURVE_FILL: {
      const double xy[8] = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
      platform_curve(p, pen, r.pattern, xy, r.kind == DK_CURVE_FILL);
      break;
    }
    case DK_IMAGE:
    case DK_IMAGE_SCALED:
      platform_image(p, d.images[(size_t)r.aux - d.imageBase], c[0], c[1], c[2], c[3], r.kind == DK_IMAGE_SCALED,
                     printing);
      break;
    case DK_FONT: pen.font = d.fonts[(size_t)r.aux - d.fontBase]; break;
  }
}

template <class T>
static void take_from(std::vector<T> &out, const std::vector<T> &all, size_t from) {
  // The start is held to the list's size, so a count past the end gives an empty tail and not an
  // invalid iterator.
  out.assign(all.begin() + (long)std::min(from, all.size()), all.end());
}

// Paints what the records show. The records added since the last paint are
// copied out under the lock and drawn onto the view's picture without it,
// so that the program keeps drawing meanwhile; the picture is then shown.
void drawing_paint(ZubView *v, QPaintEvent *e) {
  ViewDrawing &d = v->drawing;
  ViewDrawing::Cache &c = d.cache;
  QPainter wp(v);
  bool printing = wp.device()->devType() == QInternal::Printer;
  qreal dpr = v->devicePixelRatioF();
  // Device pixels: 800 by 600 at a ratio of 1.5 gives 1200 by 900. In the limits below, 8192 by
  // 8192 is exactly 1 << 26 and still keeps a picture.
  QSize pixels = v->size() * dpr;
  // a view too large to keep a picture of is drawn whole every time
  bool direct = printing || pixels.width() > 16384 || pixels.height() > 16384 ||
                (qint64)pixels.width() * pixels.height() > (1 << 26);
  DrawBatch b;
  QColor bg;
  bool full;
  {
    std::lock_guard<std::mutex> g(v->window->lock);
    // DrawText reads this size to choose the repaint area for fonts that are not upright.
    d.size = v->size();
    // The kept picture is good only for one pixel size, one generation and one scroll position; a
    // change in any of them means painting all records again.
    full = direct || c.image.size() != pixels || c.generation != d.generation || c.origin != v->scrollOrigin;
    if (full) c.done = c.texts = c.images = c.fonts = 0;
    take_from(b.records, d.records, c.done);
    take_from(b.texts, d.texts, c.texts);
    take_from(b.images, d.images, c.images);
    take_from(b.fonts, d.fonts, c.fonts);
    // The bases must be taken before the next line moves the counts to the end of the lists.
    b.textBase = c.texts, b.imageBase = c.images, b.fontBase = c.fonts;
    c.done = d.records.size(), c.texts = d.texts.size(), c.images = d.images.size(), c.fonts = d.fonts.size();
    // A direct paint leaves no picture behind although the counts have moved on, so it stores a
    // mark that does not match the view's generation, and the next cached paint starts from the
    // first record.
    c.generation = direct ? ~0ull : d.generation;
    // Built without alpha, so the fill is opaque; copied here because painting goes on after the
    // lock is released.
    bg = QColor(d.viewColour.red(), d.viewColour.green(), d.viewColour.blue());
  }
  auto draw_all = [&](QPainter &p, PPen &pen) {
    // Records hold unscrolled coordinates and each new painter starts unshifted, so the shift is
    // applied once per batch.
    p.translate(platform_scroll_shift(v->scrollOrigin));
    platform_begin(p);
    for (const DrawRecord &r : b.records) replay(p, pen, b, r, printing);
  };
  if (direct) {
    // a printer gets every record at its own resolution, pictures copied
    c.image = QImage();
    wp.fillRect(e->rect(), bg);
    PPen pen;
    pen.screen = true;
    draw_all(wp, pen);
    return;
  }
  if (pixels.isEmpty()) return;
  if (full) {
    c.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    c.image.setDevicePixelRatio(dpr);
    c.image.fill(bg);
    c.origin = v->scrollOrigin;
    // This pen outlives the paint: a later paint that adds only new records goes on with the
    // colours and font the last record left. It is reset only when replay starts from the first
    // record.
    c.pen = PPen();
    c.pen.screen = true;
  }
  if (!b.records.empty()) {
    QPainter p(&c.image);
    draw_all(p, c.pen);
  }
  // The target is in logical units and the source in device pixels: at a ratio of 2, a rectangle
  // at (10, 20) sized 30 by 40 is read from (20, 40) sized 60 by 80.
  wp.drawImage(e->rect(), c.image, QRectF(QPointF(e->rect().topLeft()) * dpr, QSizeF(e->rect().size()) * dpr));
}

void drawing_resized(ZubView *v, const QSize &size) {
  std::lock_guard<std::mutex> g(v->window->lock);
  v->drawing.size = size;
}

// `pixels` goes with the record to Append, while `area` only says what to repaint. Both are stored
// in one locked step; the request is handed the lock itself and so is made after the block has
// released it.
void draw_record(ZubView *v, const DrawRecord &r, const QRect &pixels, const QRect &area) {
  {
    std::lock_guard<std::mutex> g(v->window->lock);
    v->drawing.Append(r, pixels);
    platform_repaint_add(v->drawing.repaint, area);
  }
  platform_repaint_request(v, v->drawing.repaint, v->window->lock);
}

// ------------------------------------------------------------ targets

DrawTarget draw_target(ZubApplication &app, const char *name) {
  // A view wins over a bitmap of the same name, and a bitmap over a canvas. Callers test view,
  // then bitmap, and use the canvas without a check, which holds because a name that matches
  // nothing throws.
  DrawTarget t;
  if ((t.view = app.viewList.GetView(name))) return t;
  if ((t.bitmap = bitmap_find(name))) return t;
  if ((t.canvas = canvas_find(name))) return t;
  throw gui_type_error(name ? name : "", "VIEW, BITMAP or CANVAS");
}

// For bitmaps and canvases only; a view target must be handled before this call. On a canvas `fn`
// runs with the window's lock held, so it must not take that lock again. A bitmap is painted
// without a lock and asks for no repaint, so `area` is unused there.
void draw_into(const DrawTarget &t, const QRect &area, const std::function<void(QPainter &, PPen &)> &fn) {
  if (t.bitmap) {
    QPainter p(&t.bitmap->image);
    platform_begin(p);
    fn(p, t.bitmap->pen);
    return;
  }
  ZubBitmapView *c = t.canvas;
  {
    std::lock_guard<std::mutex> g(c->window->lock);
    QPainter p(&c->image);
    platform_begin(p);
    fn(p, c->pen);
  }
  platform_repaint(c, c->repaint, c->window->lock, area);
}

// A coordinate held within reach, NaN as 0.
static double co(double v) { return platform_coord(v); }

// A view stores the record for later, while other targets replay it now through the same code.
// `pixels` matters only for views.
static void shape(ZubApplication &app, const char *target, DrawRecord r, const QRect &pixels, const QRect &area) {
  DrawTarget t = draw_target(app, target);
  if (t.view) {
    draw_record(t.view, r, pixels, area);
    return;
  }
  DrawBatch none;  // shapes carry no payload
  draw_into(t, area, [&](QPainter &p, PPen &pen) { replay(p, pen, none, r, false); });
}

static DrawRecord shape_record(uint8_t kind, std::initializer_list<double> c) {
  DrawRecord r;
  r.kind = kind;
  // The pattern is copied into the record, so a later DrawSet2 does not change shapes already
  // recorded.
  r.pattern = drawState.pattern;
  int i = 0;
  // The list must fit in r.c; the longest one used here is the curve's eight values.
  for (double v : c) r.c[i++] = (float)co(v);
  return r;
}

void DrawingPart::DrawDot(double x, double y, const char *target) {
  // A dot is a line whose two ends are the same point.
  DrawRecord r = shape_record(DK_LINE, {x, y, x, y});
  shape(app, target, r, platform_pixels(r.c[0], r.c[1], r.c[0], r.c[1]), platform_bounds(r.c[0], r.c[1], r.c[0], r.c[1]));
}

void DrawingPart::DrawLine(double x1, double y1, double x2, double y2, const char *target) {
  DrawRecord r = shape_record(DK_LINE, {x1, y1, x2, y2});
  // Both rectangles are worked out from the record's values, already limited and rounded to float,
  // so they match what is painted and not the raw arguments.
  shape(app, target, r, platform_pixels(r.c[0], r.c[1], r.c[2], r.c[3]), platform_bounds(r.c[0], r.c[1], r.c[2], r.c[3]));
}

void DrawingPart::DrawRect(double x1, double y1, double x2, double y2, const char *target) {
  DrawRecord r = shape_record(drawState.outlineMode ? DK_RECT : DK_RECT_FILL, {x1, y1, x2, y2});
  shape(app, target, r, platform_pixels(r.c[0], r.c[1], r.c[2], r.c[3]), platform_bounds(r.c[0], r.c[1], r.c[2], r.c[3]));
}

void DrawingPart::DrawEllipse(double x, double y, double rx, double ry, const char *target) {
  // The record holds centre and radii, not corners. Centre (50, 40) with radii 10 and 5 gives a
  // repaint box from (40, 35) to (60, 45).
  DrawRecord r = shape_record(drawState.outlineMode ? DK_ELLIPSE : DK_ELLIPSE_FILL, {x, y, rx, ry});
  const float *c = r.c;
  shape(app, target, r, platform_ellipse_pixels(c[0], c[1], c[2], c[3]),
        platform_bounds(c[0] - c[2], c[1] - c[3], c[0] + c[2], c[1] + c[3]));
}

void DrawingPart::DrawCircle(double x, double y, double rad, const char *target) {
  DrawEllipse(x, y, rad, rad, target);
}

void DrawingPart::DrawCurve(const double *xy, const char *target) {
  DrawRecord r =
      shape_record(drawState.outlineMode ? DK_CURVE : DK_CURVE_FILL, {xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7]});
  const float *c = r.c;
  // `xy` holds four points as x, y pairs, eight values in all; the box spans the smallest and
  // largest of each.
  double l = std::min({c[0], c[2], c[4], c[6]}), t = std::min({c[1], c[3], c[5], c[7]});
  double rt = std::max({c[0], c[2], c[4], c[6]}), b = std::max({c[1], c[3], c[5], c[7]});
  shape(app, target, r, platform_pixels(l, t, rt, b), platform_bounds(l, t, rt, b));
}

void DrawingPart::DrawText(double x, double y, const char *text, const char *target) {
  std::string s = text ? text : "";
  x = co(x);
  y = co(y);
  DrawTarget t = draw_target(app, target);
  if (t.view) {
    ZubView *v = t.view;
    QRect area;
    {
      std::lock_guard<std::mutex> g(v->window->lock);
      ViewDrawing &d = v->drawing;
      DrawRecord r;
      r.kind = DK_TEXT;
      r.c[0] = (float)x;
      r.c[1] = (float)y;
      // The index is read before the push, and text and record go in under one lock. Otherwise a
      // paint in between could copy a record whose text is not in its batch.
      r.aux = (int32_t)d.texts.size();
      d.texts.push_back(s);
      // `y` is the baseline: with an ascent of 12 and a descent of 3, y = 100 gives a box from 88
      // to 103. Any other font gets an area far larger than the view, since this box would not fit
      // slanted or turned text.
      if (d.pen.font.Upright())
        area = platform_bounds(x, y - platform_font_ascent(d.pen.font), x + platform_text_width(d.pen.font, s),
                               y + platform_font_descent(d.pen.font));
      else
        area = QRect(-100000, -100000, 200000 + d.size.width(), 200000 + d.size.height());
      // a glyph may reach past its box: the text hides nothing and is
      // hidden only by a picture over its whole box and margin
      d.Append(r, area);
    }
    platform_repaint(v, v->drawing.repaint, v->window->lock, area);
    return;
  }
  PPen &pen = t.bitmap ? t.bitmap->pen : t.canvas->pen;
  // Only a canvas uses this area, because draw_into ignores it for a bitmap.
  QRect area = pen.font.Upright()
                   ? platform_bounds(x, y - platform_font_ascent(pen.font), x + platform_text_width(pen.font, s),
                                     y + platform_font_descent(pen.font))
                   : QRect(0, 0, 1 << 20, 1 << 20);
  draw_into(t, area, [&](QPainter &p, PPen &pn) { platform_text(p, pn, x, y, s); });
}

void DrawingPart::DrawClear(const char *view, bool quiet) {
  ZubView *v = app.viewList.GetView(view);
  if (!v) {
    if (quiet) return;
    throw gui_type_error(view ? view : "", "VIEW");
  }
  {
    std::lock_guard<std::mutex> g(v->window->lock);
    ViewDrawing &d = v->drawing;
    // Clearing drops the records but keeps the colours and font, which Reset writes back from this
    // copy. The view's background colour is left as it is.
    PPen pen = d.pen;
    d.Reset(pen.low, pen.high, pen.font);
  }
  platform_repaint(v, v->drawing.repaint, v->window->lock, QRect(-1, -1, 1 << 24, 1 << 24));
}

// ------------------------------------------------------------ state

PPattern draw_pattern_of(const char *text) {
  // Null counts as empty text and gives eight zero rows. The named fills are tried before the text
  // is read as numbers.
  const char *t = text ? text : "";
  if (has_word(t, "HighSolidFill")) return PATTERN_SOLID_HIGH;
  if (has_word(t, "LowSolidFill")) return PATTERN_SOLID_LOW;
  if (has_word(t, "CheckeredFill")) return PATTERN_MIXED;
  PPattern p;
  size_t n = strlen(t);
  for (size_t i = 0; i < 8; i++) {
    // Each row takes three characters with no separator, and a row without all three becomes 0.
    // "255" alone gives 255 in the first row and 0 in the other seven.
    if (3 * i + 2 >= n) {
      p.rows[i] = 0;
      continue;
    }
    int v = (t[3 * i] - '0') * 100 + (t[3 * i + 1] - '0') * 10 + (t[3 * i + 2] - '0');
    // Only the low eight bits are kept, so "300" becomes 44.
    p.rows[i] = (uint8_t)(v & 255);
  }
  return p;
}

void DrawingPart::DrawSet2(double outline, const char *pattern) {
  // The fraction is dropped before the test, so 0.5 means filled and 1 means outlined; NaN means
  // filled. The clamp keeps the cast within the range of int.
  drawState.outlineMode = outline != 0 && !std::isnan(outline) ? (int)std::clamp(outline, -2e9, 2e9) != 0 : false;
  drawState.pattern = draw_pattern_of(pattern);
}

void DrawingPart::DrawSet3(const char *option, double value) {
  if (!has_word(option, "alpha")) return;
  // Applies to colours set from now on, since set_colour reads it then; colours already in a pen
  // keep their alpha.
  drawState.alpha = std::isnan(value) ? 0 : (int)std::clamp(std::trunc(value), 0.0, 255.0);
}

// Drops the fraction and limits the result to a byte: 127.9 gives 127, 300 gives 255, -5 and NaN
// give 0.
static int channel(double v) { return std::isnan(v) ? 0 : (int)std::clamp(std::trunc(v), 0.0, 255.0); }

// Sets a colour by option word on any target.
static void set_colour(ZubApplication &app, const char *option, QColor c, const char *target) {
  c.setAlpha(drawState.alpha);
  // The first word found in this order decides when the option holds more than one.
  enum { BG, HIGH, LOW, NONE } which = has_word(option, "BGColor")     ? BG
                                       : has_word(option, "HighColor") ? HIGH
                                       : has_word(option, "LowColor")  ? LOW
                                                                       : NONE;
  // The target is looked up before the option is checked, so an unknown target is reported first.
  DrawTarget t = draw_target(app, target);
  if (t.view) {
    ZubView *v = t.view;
    if (which == NONE) throw GuiError("Unknown option");
    {
      std::lock_guard<std::mutex> g(v->window->lock);
      ViewDrawing &d = v->drawing;
      if (which == BG) {
        d.viewColour = QColor(c.red(), c.green(), c.blue());  // a background is opaque
        // The background is not a record; the new generation makes the next paint fill with it and
        // replay the records on top.
        d.generation++;
      }
      else
        d.SetColour(which == HIGH, c);
    }
    // A new high or low colour affects only later records, so it needs no repaint.
    if (which == BG) platform_repaint(v, v->drawing.repaint, v->window->lock, QRect(-1, -1, 1 << 24, 1 << 24));
    return;
  }
  // Bitmaps and canvases have no background colour to set here, so BGColor is refused like an
  // unknown word.
  if (which != HIGH && which != LOW) throw GuiError("Unknown option");
  PPen &pen = t.bitmap ? t.bitmap->pen : t.canvas->pen;
  (which == HIGH ? pen.high : pen.low) = c;
  if (which == HIGH) pen.copyMode = c.alpha() == 255;
}

void DrawingPart::WindowSet(const char *option, double r, double g, double b, const char *target) {
  set_colour(app, option, QColor(channel(r), channel(g), channel(b)), target);
}

// The system colours and the tints, by the words that name them.
namespace {
// When `system` is 0 or more, the r, g and b values are ignored.
struct NamedColour {
  const char *word;
  int system;  // SystemColour, or -1 for the fixed colour below
  int r, g, b;
};
const NamedColour colour_names[] = {
    {"Panel-Background-Color", COLOUR_PANEL_BACKGROUND, 0, 0, 0},
    {"Panel-Text-Color", -1, 0, 0, 0},
    {"Panel-Link-Color", -1, 0, 0, 255},
    {"Menu-Background-Color", COLOUR_MENU_BACKGROUND, 0, 0, 0},
    {"Menu-Selection-Background-Color", COLOUR_MENU_SELECTION_BACKGROUND, 0, 0, 0},
    {"Menu-Item-Text-Color", COLOUR_MENU_ITEM_TEXT, 0, 0, 0},
    {"Menu-Selected-Item-Text-Color", COLOUR_MENU_SELECTED_ITEM_TEXT, 0, 0, 0},
    {"Keyboard-Navigation-Color", COLOUR_KEYBOARD_NAVIGATION, 0, 0, 0},
    {"Vorn-Favorite-Color", -1, 220, 220, 250},
};
const struct {
  const char *word;
  double factor;
} tints[] = {
    {"Lighten-1-Tint", 0.59},      {"Lighten-2-Tint", 0.385},          {"Lighten-Max-Tint", 0.0},
    {"Darken-1-Tint", 1.147},      {"Darken-2-Tint", 1.295},           {"Darken-3-Tint", 1.407},
    {"Darken-4-Tint", 1.555},      {"Darken-Max-Tint", 2.0},           {"Disabled-Label-Tint", 1.407},
    {"Disabled-Mark-Tint", 0.385}, {"Highlight-Background-Tint", 1.295},
};
}  // namespace

void DrawingPart::DrawSet(const char *option, const char *name, const char *target) {
  const NamedColour *found = nullptr;
  // The first table entry found in the name wins, and so does the first tint below. A name with
  // both Panel-Background-Color and Darken-1-Tint takes the system panel colour and passes it to
  // platform_tint with 1.147; without a tint word the colour stays as it is.
  for (const NamedColour &n : colour_names)
    if (has_word(name, n.word)) {
      found = &n;
      break;
    }
  if (!found) throw GuiError("Invalid color");
  QColor c = found->system >= 0 ? platform_system_colour((SystemColour)found->system)
                                : QColor(found->r, found->g, found->b);
  for (auto &t : tints)
    if (has_word(name, t.word)) {
      c = platform_tint(c, t.factor);
      break;
    }
  set_colour(app, option, c, target);
}

void DrawingPart::DrawSet1(const char *font, const char *target) {
  std::string spec = font ? font : "";
  DrawTarget t = draw_target(app, target);
  if (t.view) {
    std::lock_guard<std::mutex> g(t.view->window->lock);
    ViewDrawing &d = t.view->drawing;
    // The spec is applied to a copy of the current font and added as a new record, so text
    // recorded earlier keeps its font.
    PFont f = d.pen.font;
    platform_font_apply(f, spec);
    d.SetFont(f);
    return;
  }
  PPen &pen = t.bitmap ? t.bitmap->pen : t.canvas->pen;
  platform_font_apply(pen.font, spec);
}

// ------------------------------------------------------------ queries

double DrawingPart::DrawGet(const char *option, const char *text, const char *target) {
  // The font is copied out so that measuring runs without the lock. Bitmaps are not accepted here,
  // and an option with neither word gives 0.
  PFont font;
  if (ZubView *v = app.viewList.GetView(target)) {
    std::lock_guard<std::mutex> g(v->window->lock);
    font = v->drawing.pen.font;
  } else if (ZubBitmapView *c = canvas_find(target)) {
    font = c->pen.font;
  } else {
    throw gui_type_error(target ? target : "", "VIEW or CANVAS");
  }
  if (has_word(option, "Max-Text-Height")) return platform_text_height(font);
  if (has_word(option, "Text-Width")) return platform_text_width(font, text ? text : "");
  return 0;
}

std::string DrawingPart::DrawGet(const char *what) {
  // Anything without this word is passed on as the argument of the style query.
  if (has_word(what, "fontfamily")) return platform_font_families();
  return platform_font_styles(what ? what : "");
}
