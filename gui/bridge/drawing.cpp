// The drawing family in the interpreter: draw set, dot, line, circle,
// ellipse, curve, rect, text, flush and the draw get queries.
#include "bridge.h"
#include "rows.h"

namespace {

// Turns a program's drawing statements and queries into calls on the library's GuiDrawing. The zi_
// functions take the program's arguments in order, with the application object last, and go
// through guarded, whose lambda receives the ZubGui to draw with. The two tables at the end tie
// command codes to these functions, and drawing_rows hands both tables to the dispatcher in
// handlers.cpp. No drawing state is kept on this side.
GuiDrawing &drawing(ZubGui *g) { return g->Drawing(); }

void zi_DrawText(double x, double y, const char *text, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawText(x, y, text, target); });
}
void zi_DrawDot(double x, double y, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawDot(x, y, target); });
}
void zi_DrawLine(double x1, double y1, double x2, double y2, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawLine(x1, y1, x2, y2, target); });
}
void zi_DrawRect(double x1, double y1, double x2, double y2, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawRect(x1, y1, x2, y2, target); });
}
void zi_DrawCircle(double x, double y, double r, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawCircle(x, y, r, target); });
}
void zi_DrawEllipse(double x, double y, double rx, double ry, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawEllipse(x, y, rx, ry, target); });
}
void zi_DrawCurve(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                  const char *target, ZubInterface *app) {
  // Packs the points as x, y pairs, so the second point is xy[2] and xy[3]. The array lives in
  // this frame and the library gets only a pointer, valid until this function returns.
  const double xy[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  guarded(app, [&](ZubGui *g) { drawing(g).DrawCurve(xy, target); });
}
void zi_DrawClear(const char *view, ZubInterface *app) {
  // The false turns quiet off: a name that is no view is not passed over in silence.
  guarded(app, [&](ZubGui *g) { drawing(g).DrawClear(view, false); });
}
void zi_DrawSet1(const char *font, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawSet1(font, target); });
}
void zi_DrawSet2(int outline, const char *pattern, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawSet2(outline, pattern); });
}
void zi_DrawSet3(const char *option, int value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawSet3(option, value); });
}
// A draw set form that takes the colour as three numbers, where zi_DrawSet4 takes a colour name.
// The second number is called gr because g is the lambda's ZubGui.
void zi_WindowSet2(const char *option, int r, int gr, int b, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).WindowSet(option, r, gr, b, target); });
}
void zi_DrawSet4(const char *option, const char *colour, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { drawing(g).DrawSet(option, colour, target); });
}
double zi_DrawGet1(const char *option, const char *text, const char *target, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return drawing(g).DrawGet(option, text, target); });
}
// Shares the three-argument DrawGet with zi_DrawGet1; the program gives no text in this form, so
// the argument is filled in here.
double zi_DrawGet2(const char *option, const char *target, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return drawing(g).DrawGet(option, "", target); });
}
std::string zi_DrawGet3(const char *what, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return drawing(g).DrawGet(what); });
}
// The form with a point measures nothing.
double zi_DrawGet4(double, double, const char *, const char *, ZubInterface *app) {
  guarded(app, [&](ZubGui *) {});
  return 0;
}

// Five rows carry the text "draw set" and differ in their code, which is what the dispatcher looks
// up.
const GuiStatementRow statements[] = {
    built<zi_WindowSet2>(WINSET2, "draw set"),
    built<zi_DrawSet1>(DRAWSET1, "draw set"),
    built<zi_DrawSet2>(DRAWSET2, "draw set"),
    built<zi_DrawSet3>(DRAWSET3, "draw set"),
    built<zi_DrawSet4>(DRAWSET4, "draw set"),
    built<zi_DrawDot>(DOT, "draw dot"),
    built<zi_DrawLine>(LINE, "draw line"),
    built<zi_DrawCircle>(CIRCLE, "draw circle"),
    built<zi_DrawText>(DRAWTEXT, "draw text"),
    built<zi_DrawRect>(DRAWRECT, "draw rect"),
    built<zi_DrawClear>(DRAWCLEAR, "draw flush"),
    built<zi_DrawEllipse>(DRAWELLIPSE, "draw ellipse"),
    built<zi_DrawCurve>(DRAWCURVE, "draw curve"),
};

const GuiFunctionRow functions[] = {
    built_function<zi_DrawGet3>(fDRAWGET, "draw get$"),
    built_function<zi_DrawGet2>(fDRAWGETNUM, "draw get"),
    built_function<zi_DrawGet1>(fDRAWGETNUM2, "draw get"),
    built_function<zi_DrawGet4>(fDRAWGETNUM3, "draw get"),
};

}  // namespace

// The dispatcher keeps pointers to single rows, so the tables must live as long as the program; as
// namespace-scope arrays they do.
const GuiFamilyRows drawing_rows = family_rows("drawing", statements, functions);
