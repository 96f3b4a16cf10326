// The bitmaps family in the interpreter: named bitmaps, canvases,
// screenshots, images and SVG files drawn on views.
#include "bridge.h"
#include "rows.h"

namespace {

// SVG images are not drawn: the answer says so.
int zi_Svg(double, double, double, double, const char *, const char *, ZubInterface *) { return 2; }

const GuiStatementRow statements[] = {
    not_yet(BITMAP, "nns", "bitmap"),
    not_yet(BITMAPDRAW, "nnsss", "draw bitmap"),
    not_yet(BITMAPDRAW2, "nnnnsss", "draw bitmap"),
    not_yet(BITMAPGET, "nnnnss", "bitmap get"),
    not_yet(BITMAPGET2, "nss", "bitmap get"),
    not_yet(BITMAPGETICON, "sss", "bitmap get"),
    does_nothing(BITMAPDRAG, "s", "bitmap drag"),
    not_yet(BITMAPREMOVE, "s", "bitmap remove"),
    not_yet(CANVAS, "nnnnss", "canvas"),
    not_yet(SCREENSHOT, "nnnns", "screenshot"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fBITMAPGETNUM, "ss", "bitmap get"),
    function_not_yet(fBITMAPIMAGE, "ss", "bitmap image"),
    function_not_yet(fBITMAPSAVE, "sss", "bitmap save"),
    function_not_yet(fBITMAPCOLOUR, "nnss", "bitmap colour"),
    function_not_yet(fDRAWIMAGE, "nnss", "draw image"),
    function_not_yet(fDRAWIMAGE2, "nnnnss", "draw image"),
    built_function<zi_Svg>(fSVG, "svg"),
};

}  // namespace

const GuiFamilyRows bitmaps_rows = family_rows("bitmaps", statements, functions);
