// The bitmaps family in the interpreter: named bitmaps, canvases, screenshots,
// images and SVG files, and the desktop's size for peek.
#include "bridge.h"
#include "rows.h"

namespace {

// Connects the interpreter's bitmap statements and functions to the GuiBitmaps object of the
// running GUI. A table row ties a code to a handler; the handler hands guarded a lambda, and the
// lambda fetches the family object through this helper and forwards the arguments. The SVG handler
// alone skips that path and answers with a constant. The tables and the desktop metrics are
// gathered at the end into the one object that stands for the family.
GuiBitmaps &bitmaps(ZubGui *g) { return g->Bitmaps(); }

// SVG images are not drawn: the answer says so.
int zi_Svg(double, double, double, double, const char *, const char *, ZubInterface *) { return 2; }

void zi_Bitmap(double w, double h, const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).Bitmap(w, h, id); });
}
// Draws unscaled: the false flag tells BitmapDraw to use only the first point, so the zeros merely
// fill the second. Drawing at 10, 20 passes 10, 20, 0, 0, false.
void zi_BitmapDraw(double x, double y, const char *bitmap, const char *mode, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapDraw(x, y, 0, 0, false, bitmap, mode, target); });
}
void zi_BitmapDraw2(double x1, double y1, double x2, double y2, const char *bitmap, const char *mode,
                    const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapDraw(x1, y1, x2, y2, true, bitmap, mode, target); });
}
void zi_BitmapGet(double x1, double y1, double x2, double y2, const char *id, const char *source, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapGet(x1, y1, x2, y2, id, source); });
}
// The leading single number selects the three-argument BitmapGet overload; the rectangle form
// above has six arguments.
void zi_BitmapGet2(double size, const char *id, const char *path, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapGet(size, id, path); });
}
void zi_BitmapGetIcon(const char *id, const char *option, const char *file, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapGetIcon(id, option, file); });
}
void zi_BitmapRemove(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).BitmapRemove(id); });
}
void zi_Canvas(double x1, double y1, double x2, double y2, const char *id, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).Canvas(x1, y1, x2, y2, id, view); });
}
void zi_Screenshot(double x1, double y1, double x2, double y2, const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { bitmaps(g).Screenshot(x1, y1, x2, y2, id); });
}
// Two strings select the BitmapGet overload that returns an int, which is passed back as the
// function's result.
int zi_BitmapGetNum(const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).BitmapGet(id, option); });
}
// The file comes before the id here, but after it in zi_BitmapSave. Both are plain strings, so a
// swap would still compile.
int zi_BitmapLoad(const char *file, const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).BitmapLoad(file, id); });
}
int zi_BitmapSave(const char *id, const char *file, const char *format, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).BitmapSave(id, file, format); });
}
// As with drawing a bitmap, false marks the second point as unused; zi_CreateImage2 passes a real
// one with true.
int zi_CreateImage(double x, double y, const char *file, const char *target, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).CreateImage(x, y, 0, 0, false, file, target); });
}
int zi_CreateImage2(double x1, double y1, double x2, double y2, const char *file, const char *target,
                    ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).CreateImage(x1, y1, x2, y2, true, file, target); });
}
int zi_BitmapColor(double x, double y, const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).BitmapColor(x, y, id, option); });
}

// Several rows share a name, such as the three "bitmap get" forms, so the code is what tells them
// apart. The does_nothing row has no handler and therefore spells out its argument string.
const GuiStatementRow statements[] = {
    built<zi_Bitmap>(BITMAP, "bitmap"),
    built<zi_BitmapDraw>(BITMAPDRAW, "draw bitmap"),
    built<zi_BitmapDraw2>(BITMAPDRAW2, "draw bitmap"),
    built<zi_BitmapGet>(BITMAPGET, "bitmap get"),
    built<zi_BitmapGet2>(BITMAPGET2, "bitmap get"),
    built<zi_BitmapGetIcon>(BITMAPGETICON, "bitmap get"),
    does_nothing(BITMAPDRAG, "s", "bitmap drag"),
    built<zi_BitmapRemove>(BITMAPREMOVE, "bitmap remove"),
    built<zi_Canvas>(CANVAS, "canvas"),
    built<zi_Screenshot>(SCREENSHOT, "screenshot"),
};

const GuiFunctionRow functions[] = {
    built_function<zi_BitmapGetNum>(fBITMAPGETNUM, "bitmap get"),
    built_function<zi_BitmapLoad>(fBITMAPIMAGE, "bitmap image"),
    built_function<zi_BitmapSave>(fBITMAPSAVE, "bitmap save"),
    built_function<zi_BitmapColor>(fBITMAPCOLOUR, "bitmap colour"),
    built_function<zi_CreateImage>(fDRAWIMAGE, "draw image"),
    built_function<zi_CreateImage2>(fDRAWIMAGE2, "draw image"),
    built_function<zi_Svg>(fSVG, "svg"),
};

// Both metric handlers share DesktopParam, where true asks for the width and false for the height.
int zi_DesktopWidth(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).DesktopParam(true); });
}
int zi_DesktopHeight(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return bitmaps(g).DesktopParam(false); });
}

const GuiMetric metrics[] = {
    {"desktopwidth", zi_DesktopWidth},
    {"desktopheight", zi_DesktopHeight},
};

}  // namespace

// Defined after the three tables because it is built from them.
const GuiFamilyRows bitmaps_rows = family_rows("bitmaps", statements, functions, metrics);
