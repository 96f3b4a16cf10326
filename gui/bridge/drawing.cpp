// The drawing family in the interpreter: draw set, dot, line, circle,
// ellipse, curve, rect, text, flush and the draw get queries.
#include "bridge.h"
#include "rows.h"

namespace {

const GuiStatementRow statements[] = {
    not_yet(WINSET2, "snnns", "draw set"),
    not_yet(DRAWSET1, "ss", "draw set"),
    not_yet(DRAWSET2, "ns", "draw set"),
    not_yet(DRAWSET3, "sn", "draw set"),
    not_yet(DRAWSET4, "sss", "draw set"),
    not_yet(DOT, "nns", "draw dot"),
    not_yet(LINE, "nnnns", "draw line"),
    not_yet(CIRCLE, "nnns", "draw circle"),
    not_yet(DRAWTEXT, "nnss", "draw text"),
    not_yet(DRAWRECT, "nnnns", "draw rect"),
    not_yet(DRAWCLEAR, "s", "draw flush"),
    not_yet(DRAWELLIPSE, "nnnns", "draw ellipse"),
    not_yet(DRAWCURVE, "nnnnnnnns", "draw curve"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fDRAWGET, "s", "draw get$"),
    function_not_yet(fDRAWGETNUM, "ss", "draw get"),
    function_not_yet(fDRAWGETNUM2, "sss", "draw get"),
    function_not_yet(fDRAWGETNUM3, "nnss", "draw get"),
};

}  // namespace

const GuiFamilyRows drawing_rows = family_rows("drawing", statements, functions);
