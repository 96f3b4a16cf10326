// The drawing family's Qt pieces: pens, patterns, system colours, fonts and
// the shape painters, with inclusive edges and pixel centres on whole numbers.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <string>

#include "platform.h"

// An 8x8 pattern: byte i is row i, its high bit the leftmost pixel; set
// bits take the high colour, clear bits the low colour.
struct PPattern {
  uint8_t rows[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  bool SolidHigh() const;
  bool SolidLow() const;
  bool operator==(const PPattern &o) const;
};
extern const PPattern PATTERN_SOLID_HIGH, PATTERN_SOLID_LOW, PATTERN_MIXED;

// A font with what QFont lacks: rotation and shear in degrees (shear 90 is
// upright).
struct PFont {
  QFont font;
  double rotation = 0, shear = 90;
  bool Upright() const { return rotation == 0 && shear == 90; }
};

// The system fonts: plain, bold and fixed, in pixels.
PFont platform_font_plain();
PFont platform_font_bold();
PFont platform_font_fixed();
// The font a description "family, style, size, face, rotation, shear" gives
// or a system font word, starting from the plain font.
void platform_font_apply(PFont &f, const std::string &spec);
double platform_text_width(const PFont &f, const std::string &text);
double platform_text_height(const PFont &f);  // ascent + descent
int platform_font_ascent(const PFont &f);
int platform_font_descent(const PFont &f);
std::string platform_font_families();                           // each name followed by "|"
std::string platform_font_styles(const std::string &family);    // the same for its styles

// The system colours. Stable across themes so that programs and tests see
// the same values everywhere.
enum SystemColour {
  COLOUR_PANEL_BACKGROUND,
  COLOUR_MENU_BACKGROUND,
  COLOUR_MENU_SELECTION_BACKGROUND,
  COLOUR_MENU_ITEM_TEXT,
  COLOUR_MENU_SELECTED_ITEM_TEXT,
  COLOUR_KEYBOARD_NAVIGATION,
};
QColor platform_system_colour(SystemColour c);
// Factor below 1 lightens (0 white), above 1 darkens (2 black).
QColor platform_tint(const QColor &c, double factor);

// What a drawing view holds between commands.
struct PPen {
  QColor high{0, 0, 0, 255}, low{255, 255, 255, 255};
  bool copyMode = true;  // copy, else alpha blending
  bool screen = false;   // paints a view, whose pixels are opaque
  PFont font = platform_font_plain();
};

// Painters. The painter must be fresh from platform_begin (it shifts by half
// a pixel so that whole coordinates hit pixel centres). Filled and stroked
// shapes cover the same pixels; strokes are one pixel wide.
void platform_begin(QPainter &p);
void platform_dot(QPainter &p, const PPen &pen, const PPattern &pat, double x, double y);
void platform_line(QPainter &p, const PPen &pen, const PPattern &pat, double x1, double y1, double x2, double y2);
void platform_rect(QPainter &p, const PPen &pen, const PPattern &pat, double x1, double y1, double x2, double y2,
                   bool fill);
void platform_ellipse(QPainter &p, const PPen &pen, const PPattern &pat, double cx, double cy, double rx, double ry,
                      bool fill);
void platform_curve(QPainter &p, const PPen &pen, const PPattern &pat, const double *xy, bool fill);
void platform_text(QPainter &p, const PPen &pen, double x, double y, const std::string &text);
// Draws `img` with its top-left at (x, y), or scaled into the inclusive
// rectangle x1,y1 to x2,y2, blending by its alpha or copying its bytes.
void platform_image(QPainter &p, const QImage &img, double x1, double y1, double x2, double y2, bool scaled,
                    bool copy);

// The shift from content to widget coordinates for a scroll offset, held
// within reach so that extreme scroll values cannot overflow.
QPoint platform_scroll_shift(const QPoint &origin);

// The rectangle a shape's pixels lie in, with a margin, for invalidation.
QRect platform_bounds(double x1, double y1, double x2, double y2);
// The pixels a line, rectangle, curve (by its control points) or picture
// between those corners paints, exactly; those of an ellipse.
QRect platform_pixels(double x1, double y1, double x2, double y2);
QRect platform_ellipse_pixels(double cx, double cy, double rx, double ry);
