// Pens and painters: patterns as brushes, colours and tints, fonts from
// their descriptions, and shapes rasterised so that fills and outlines agree.
#include "drawing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <vector>

// ------------------------------------------------------------ patterns

const PPattern PATTERN_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const PPattern PATTERN_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
const PPattern PATTERN_MIXED = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

bool PPattern::SolidHigh() const { return *this == PATTERN_SOLID_HIGH; }
bool PPattern::SolidLow() const { return *this == PATTERN_SOLID_LOW; }
bool PPattern::operator==(const PPattern &o) const { return !memcmp(rows, o.rows, 8); }

// What a shape is filled with: a plain colour (the fast path) or a
// pattern's brush.
struct Fill {
  bool plain = false;
  QColor colour;
  QBrush brush;
  QBrush Brush() const { return plain ? QBrush(colour) : brush; }
};

static Fill brush_of(const PPen &pen, const PPattern &pat) {
  // a screen keeps no alpha: copying onto it writes the colours as they are
  auto shown = [&](QColor c) {
    if (pen.screen && pen.copyMode) c.setAlpha(255);
    return c;
  };
  Fill f;
  if (pat.SolidHigh() || pat.SolidLow()) {
    f.plain = true;
    f.colour = shown(pat.SolidHigh() ? pen.high : pen.low);
    return f;
  }
  QImage tex(8, 8, QImage::Format_ARGB32);
  QRgb hi = shown(pen.high).rgba(), lo = shown(pen.low).rgba();
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 8; i++) tex.setPixel(i, j, (pat.rows[j] & (0x80 >> i)) ? hi : lo);
  f.brush = QBrush(tex);
  return f;
}

// ------------------------------------------------------------ colours

QColor platform_system_colour(SystemColour c) {
  switch (c) {
    case COLOUR_PANEL_BACKGROUND: return QColor(216, 216, 216);
    case COLOUR_MENU_BACKGROUND: return QColor(216, 216, 216);
    case COLOUR_MENU_SELECTION_BACKGROUND: return QColor(115, 120, 184);
    case COLOUR_MENU_ITEM_TEXT: return QColor(0, 0, 0);
    case COLOUR_MENU_SELECTED_ITEM_TEXT: return QColor(255, 255, 255);
    case COLOUR_KEYBOARD_NAVIGATION: return QColor(0, 0, 229);
  }
  return QColor(0, 0, 0);
}

QColor platform_tint(const QColor &c, double f) {
  auto t = [f](int v) {
    double r = f < 1 ? 255 - (255 - v) * f : v * (2 - f);
    return (int)std::clamp(r, 0.0, 255.0);
  };
  return QColor(t(c.red()), t(c.green()), t(c.blue()), c.alpha());
}

// ------------------------------------------------------------ fonts

static PFont system_font(const char *family, bool bold) {
  PFont f;
  f.font = QFont(QString::fromLatin1(family));
  f.font.setPixelSize(12);
  f.font.setBold(bold);
  return f;
}

PFont platform_font_plain() { return system_font("DejaVu Sans", false); }
PFont platform_font_bold() { return system_font("DejaVu Sans", true); }
PFont platform_font_fixed() { return system_font("DejaVu Sans Mono", false); }

static std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

static bool has(const std::string &text, const char *word) {
  size_t n = strlen(word);
  for (size_t i = 0; i + n <= text.size(); i++)
    if (!strncasecmp(text.c_str() + i, word, n)) return true;
  return false;
}

// The installed family of that name, ignoring case, or empty.
static QString known_family(const std::string &name) {
  QString n = QString::fromStdString(name);
  for (const QString &f : QFontDatabase::families())
    if (!f.compare(n, Qt::CaseInsensitive)) return f;
  return QString();
}

static double number_of(const std::string &s) {
  char *end = nullptr;
  double v = strtod(s.c_str(), &end);
  return std::isfinite(v) ? v : 0;
}

void platform_font_apply(PFont &f, const std::string &spec) {
  f = platform_font_plain();
  if (spec.find(',') == std::string::npos) {
    std::string w = trimmed(spec);
    if (!strcasecmp(w.c_str(), "system-fixed")) f = platform_font_fixed();
    else if (!strcasecmp(w.c_str(), "system-bold")) f = platform_font_bold();
    return;
  }
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t c = spec.find(',', start);
    fields.push_back(trimmed(spec.substr(start, c == std::string::npos ? std::string::npos : c - start)));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  QString family = known_family(fields[0]);
  if (family.isEmpty()) return;
  int pixels = f.font.pixelSize();
  QFont nf(family);
  nf.setPixelSize(pixels);
  f.font = nf;
  // the style is read only when a field follows it
  if (fields.size() < 3) return;
  QString style = QString::fromStdString(fields[1]);
  bool found = false;
  for (const QString &s : QFontDatabase::styles(family))
    if (!s.compare(style, Qt::CaseInsensitive)) {
      style = s;
      found = true;
    }
  if (!found) return;
  QFont sf = QFontDatabase::font(family, style, pixels);
  sf.setPixelSize(pixels);
  f.font = sf;
  double size = number_of(fields[2]);
  if (size >= 1 && size <= 10000) f.font.setPixelSize((int)std::lround(size));
  if (fields.size() > 3) {
    const std::string &face = fields[3];
    if (has(face, "bold")) f.font.setBold(true);
    else if (has(face, "italic")) f.font.setItalic(true);
    else if (has(face, "regular")) {
      f.font.setBold(false);
      f.font.setItalic(false);
      f.font.setStrikeOut(false);
      f.font.setUnderline(false);
    } else if (has(face, "outlined")) {
      // no outlined face here: the glyphs stay filled
    } else if (has(face, "strikeout")) f.font.setStrikeOut(true);
    else if (has(face, "underscore")) f.font.setUnderline(true);
  }
  if (fields.size() > 4) f.rotation = std::fmod(number_of(fields[4]), 360.0);
  if (fields.size() > 5) {
    double s = number_of(fields[5]);
    f.shear = std::clamp(s, 45.0, 135.0);
  }
}

double platform_text_width(const PFont &f, const std::string &text) {
  return QFontMetricsF(f.font).horizontalAdvance(QString::fromStdString(text));
}
double platform_text_height(const PFont &f) {
  QFontMetricsF m(f.font);
  return m.ascent() + m.descent();
}
int platform_font_ascent(const PFont &f) { return (int)std::ceil(QFontMetricsF(f.font).ascent()); }
int platform_font_descent(const PFont &f) { return (int)std::ceil(QFontMetricsF(f.font).descent()); }

std::string platform_font_families() {
  std::string out;
  for (const QString &f : QFontDatabase::families()) {
    if (f.isEmpty()) continue;
    out += f.toStdString() + "|";
  }
  return out;
}

std::string platform_font_styles(const std::string &family) {
  std::string out;
  QString fam = known_family(family);
  if (fam.isEmpty()) return out;
  for (const QString &s : QFontDatabase::styles(fam)) {
    if (s.isEmpty()) continue;
    out += s.toStdString() + "|";
  }
  return out;
}

// ------------------------------------------------------------ painters

void platform_begin(QPainter &p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

static void set_mode(QPainter &p, const PPen &pen) {
  p.setCompositionMode(pen.copyMode ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
}

// whole pixel of a coordinate: pixel centres lie on whole numbers
static int px(double v) { return (int)std::floor(v + 0.5); }

static void fill_pixels(QPainter &p, const Fill &b, int l, int t, int r, int bo) {
  if (r < l) std::swap(l, r);
  if (bo < t) std::swap(t, bo);
  QRect r2(l, t, r - l + 1, bo - t + 1);
  if (b.plain)
    p.fillRect(r2, b.colour);
  else
    p.fillRect(r2, b.brush);
}

void platform_dot(QPainter &p, const PPen &pen, const PPattern &pat, double x, double y) {
  set_mode(p, pen);
  fill_pixels(p, brush_of(pen, pat), px(x), px(y), px(x), px(y));
}

// A line through whole pixels from one end to the other, both included:
// one pixel per step along the longer axis, rounding halves the same way at
// both ends so that a line and its reverse cover the same pixels. Runs on
// one row or column are filled at once.
// The pixels the painter's device shows, in drawing coordinates, so that
// loops over a huge shape only visit what can be seen.
static QRect visible(QPainter &p) {
  QPaintDevice *d = p.device();
  QRect all(0, 0, d ? d->width() : 0, d ? d->height() : 0);
  return p.transform().inverted().mapRect(all).adjusted(-1, -1, 1, 1);
}

static void line_pixels(QPainter &p, const Fill &b, int x0, int y0, int x1, int y1) {
  if (x0 == x1 || y0 == y1) {
    fill_pixels(p, b, x0, y0, x1, y1);
    return;
  }
  QRect vis = visible(p);
  long dx = std::labs((long)x1 - x0), dy = std::labs((long)y1 - y0);
  bool steep = dy > dx;
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
    std::swap(dx, dy);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int step = y1 > y0 ? 1 : -1;
  // the row of x: y0 + (x - x0) * dy / dx, halves away from the start
  auto row = [&](int x) { return y0 + step * (int)((2 * (long)(x - x0) * dy + dx) / (2 * dx)); };
  auto flush = [&](int from, int to, int at) {
    if (steep) fill_pixels(p, b, at, from, at, to);
    else fill_pixels(p, b, from, at, to, at);
  };
  // only the steps along the longer axis that can be seen
  int lo = steep ? vis.top() : vis.left(), hi = steep ? vis.bottom() : vis.right();
  int from = std::max(x0, lo), to = std::min(x1, hi);
  if (from > to) return;
  int runStart = from, y = row(from);
  for (int x = from + 1; x <= to; x++) {
    int ny = row(x);
    if (ny != y) {
      flush(runStart, x - 1, y);
      runStart = x;
      y = ny;
    }
  }
  flush(runStart, to, y);
}

void platform_line(QPainter &p, const PPen &pen, const PPattern &pat, double x1, double y1, double x2, double y2) {
  set_mode(p, pen);
  line_pixels(p, brush_of(pen, pat), px(x1), px(y1), px(x2), px(y2));
}

void platform_rect(QPainter &p, const PPen &pen, const PPattern &pat, double x1, double y1, double x2, double y2,
                   bool fill) {
  set_mode(p, pen);
  Fill b = brush_of(pen, pat);
  int l = px(std::min(x1, x2)), t = px(std::min(y1, y2)), r = px(std::max(x1, x2)), bo = px(std::max(y1, y2));
  if (fill || r - l < 2 || bo - t < 2) {
    fill_pixels(p, b, l, t, r, bo);
    return;
  }
  fill_pixels(p, b, l, t, r, t);
  fill_pixels(p, b, l, bo, r, bo);
  fill_pixels(p, b, l, t + 1, l, bo - 1);
  fill_pixels(p, b, r, t + 1, r, bo - 1);
}

// Ellipses are rasterised here: a pixel is inside when its centre lies in
// the ellipse with half a pixel added to each radius, and the outline is
// every inside pixel with a neighbour outside, so both cover the same
// pixels and the shape is symmetric about its centre.
void platform_ellipse(QPainter &p, const PPen &pen, const PPattern &pat, double cx, double cy, double rx, double ry,
                      bool fill) {
  set_mode(p, pen);
  Fill b = brush_of(pen, pat);
  int x0 = px(cx), y0 = px(cy);
  int ax = (int)std::floor(std::fabs(rx) + 0.5), ay = (int)std::floor(std::fabs(ry) + 0.5);
  ax = std::min(ax, 1 << 20);
  ay = std::min(ay, 1 << 20);
  double ex = ax + 0.5, ey = ay + 0.5;
  // half-width of the row dy from the centre, or -1 outside
  auto half = [&](int dy) {
    if (dy < -ay || dy > ay) return -1;
    double t = 1 - (dy / ey) * (dy / ey);
    int h = (int)std::floor(ex * std::sqrt(t < 0 ? 0 : t) + 1e-9);
    return std::min(h, ax);
  };
  QRect vis = visible(p);
  int fromRow = std::max(-ay, vis.top() - y0), toRow = std::min(ay, vis.bottom() - y0);
  for (int dy = fromRow; dy <= toRow; dy++) {
    int h = half(dy);
    if (fill) {
      fill_pixels(p, b, x0 - h, y0 + dy, x0 + h, y0 + dy);
      continue;
    }
    // the row's outline: beyond the narrower of its neighbours' spans
    int inner = std::min(half(dy - 1), half(dy + 1));
    if (inner < 0) {
      fill_pixels(p, b, x0 - h, y0 + dy, x0 + h, y0 + dy);
      continue;
    }
    int from = std::min(inner + 1, h);
    fill_pixels(p, b, x0 - h, y0 + dy, x0 - from, y0 + dy);
    fill_pixels(p, b, x0 + from, y0 + dy, x0 + h, y0 + dy);
  }
}

// A curve is drawn as the polyline through points along it, enough of them
// that no segment spans more than a couple of pixels; a fill covers the
// polygon they enclose and its outline.
void platform_curve(QPainter &p, const PPen &pen, const PPattern &pat, const double *xy, bool fill) {
  set_mode(p, pen);
  Fill b = brush_of(pen, pat);
  double len = 0;
  for (int i = 0; i < 3; i++) len += std::hypot(xy[2 * i + 2] - xy[2 * i], xy[2 * i + 3] - xy[2 * i + 1]);
  int n = (int)std::clamp(len / 2, 8.0, 4096.0);
  std::vector<QPoint> pts;
  for (int i = 0; i <= n; i++) {
    double t = (double)i / n, u = 1 - t;
    double a = u * u * u, bb = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    QPoint q(px(a * xy[0] + bb * xy[2] + c * xy[4] + d * xy[6]), px(a * xy[1] + bb * xy[3] + c * xy[5] + d * xy[7]));
    if (pts.empty() || pts.back() != q) pts.push_back(q);
  }
  if (fill && pts.size() > 2) {
    QPolygonF poly;
    for (const QPoint &q : pts) poly << QPointF(q.x() + 0.5, q.y() + 0.5);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    p.fillPath(path, b.Brush());
    line_pixels(p, b, pts.back().x(), pts.back().y(), pts.front().x(), pts.front().y());
  }
  if (pts.size() == 1) fill_pixels(p, b, pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y());
  for (size_t i = 1; i < pts.size(); i++) line_pixels(p, b, pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y());
}

void platform_text(QPainter &p, const PPen &pen, double x, double y, const std::string &text) {
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setFont(pen.font.font);
  p.setPen(pen.high);
  QString t = QString::fromStdString(text);
  if (pen.font.Upright()) {
    p.drawText(QPointF(x, y), t);
    return;
  }
  p.save();
  p.translate(x, y);
  p.rotate(-pen.font.rotation);
  if (pen.font.shear != 90) p.shear(-1 / std::tan(pen.font.shear * M_PI / 180), 0);
  p.drawText(QPointF(0, 0), t);
  p.restore();
}

void platform_image(QPainter &p, const QImage &img, double x1, double y1, double x2, double y2, bool scaled,
                    bool copy) {
  p.setCompositionMode(copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
  if (!scaled) {
    p.drawImage(QPoint(px(x1), px(y1)), img);
    return;
  }
  int l = px(std::min(x1, x2)), t = px(std::min(y1, y2)), r = px(std::max(x1, x2)), b = px(std::max(y1, y2));
  p.drawImage(QRect(l, t, r - l + 1, b - t + 1), img);
}

QRect platform_bounds(double x1, double y1, double x2, double y2) {
  auto clampi = [](double v) { return (int)std::clamp(v, -1e7, 1e7); };
  int l = clampi(std::floor(std::min(x1, x2))) - 2, t = clampi(std::floor(std::min(y1, y2))) - 2;
  int r = clampi(std::ceil(std::max(x1, x2))) + 2, b = clampi(std::ceil(std::max(y1, y2))) + 2;
  return QRect(QPoint(l, t), QPoint(r, b));
}

QRect platform_pixels(double x1, double y1, double x2, double y2) {
  auto p = [](double v) { return px(std::clamp(v, -1e7, 1e7)); };
  return QRect(QPoint(p(std::min(x1, x2)), p(std::min(y1, y2))), QPoint(p(std::max(x1, x2)), p(std::max(y1, y2))));
}

QRect platform_ellipse_pixels(double cx, double cy, double rx, double ry) {
  // as platform_ellipse rasterises it
  int x0 = px(std::clamp(cx, -1e7, 1e7)), y0 = px(std::clamp(cy, -1e7, 1e7));
  int ax = std::min((int)std::floor(std::min(std::fabs(rx), 1e7) + 0.5), 1 << 20);
  int ay = std::min((int)std::floor(std::min(std::fabs(ry), 1e7) + 0.5), 1 << 20);
  return QRect(QPoint(x0 - ax, y0 - ay), QPoint(x0 + ax, y0 + ay));
}

QPoint platform_scroll_shift(const QPoint &o) {
  auto neg = [](int v) { return (int)std::clamp(-(long long)v, -(1LL << 30), 1LL << 30); };
  return QPoint(neg(o.x()), neg(o.y()));
}
