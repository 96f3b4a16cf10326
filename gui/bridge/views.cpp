// The views family in the interpreter: view, boxview, view remove, layout,
// drop zones, scroll bars, view get and the views' metrics for peek.
#include "bridge.h"
#include "rows.h"

namespace {

// The way to the library's views for the handlers below, used inside guarded. Apart from the fixed
// scroll bar width, what this family answers comes from the library; no view is recorded on this
// side.
GuiViews &views(ZubGui *g) { return g->Views(); }

// The coordinates are opposite corners: 10, 10, 110, 60 describes a view 100 wide and 50 high, and
// no conversion happens on the way.
void zi_View(double x1, double y1, double x2, double y2, const char *id, const char *parent, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).View(x1, y1, x2, y2, id, parent); });
}

// The border and label sit between id and parent, in the order BoxView takes them.
void zi_BoxView(double x1, double y1, double x2, double y2, const char *id, const char *label, int border,
                const char *parent, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).BoxView(x1, y1, x2, y2, id, label, border, parent); });
}

// Serves the statement "view remove", in spite of its name; the id goes to the library unchanged.
void zi_WindowClear(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).WindowClear(id); });
}

// The layout comes first and the window second, unlike the handlers that start with an id. Both
// are strings, so swapping them would still compile.
void zi_SetLayout(const char *layout, const char *window, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).SetLayout(layout, window); });
}

void zi_DropZone(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).DropZone(id); });
}

int zi_ViewGet(const char *id, const char *key, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return views(g).ViewGet(id, key); });
}

void zi_Scrollbar(const char *id, int kind, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).Scrollbar(id, kind, target); });
}

// One number after the option selects the three-argument overload of ScrollbarSet;
// zi_ScrollbarSet2 passes two numbers and selects the four-argument one.
void zi_ScrollbarSet1(const char *id, const char *option, double value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).ScrollbarSet(id, option, value); });
}

void zi_ScrollbarSet2(const char *id, const char *option, double a, double b, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).ScrollbarSet(id, option, a, b); });
}

// The second string is the border itself and not an option: the overload with two strings has no
// separate value.
void zi_ScrollbarSet3(const char *id, const char *border, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { views(g).ScrollbarSet(id, border); });
}

// Returns a double, so fractions survive, whereas zi_ViewGet returns an int.
double zi_ScrollbarGet(const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return views(g).ScrollbarGet(id, option); });
}

// The tabview, splitview and stackview statements keep rows without a handler. Their argument
// strings tell apart forms that share a text, such as "ssn" and "ssnn" for "splitview set".
const GuiStatementRow statements[] = {
    built<zi_SetLayout>(SETLAYOUT, "layout"),
    built<zi_WindowClear>(WINCLEAR, "view remove"),
    built<zi_View>(VIEW, "view"),
    built<zi_BoxView>(BOXVIEW, "boxview"),
    built<zi_DropZone>(DROPZONE, "view dropzone"),
    built<zi_Scrollbar>(SCROLLBAR, "scrollbar"),
    built<zi_ScrollbarSet1>(SCROLLBARSET1, "scrollbar set"),
    built<zi_ScrollbarSet2>(SCROLLBARSET2, "scrollbar set"),
    built<zi_ScrollbarSet3>(SCROLLBARSET3, "scrollbar set"),
    unavailable(TAB, "nnnnsss", "tabview"),
    unavailable(TABSET, "sn", "tabview set"),
    unavailable(TABDEL, "sn", "tabview remove"),
    unavailable(TABADD, "ss", "tabview add"),
    unavailable(SPLITVIEW1, "nnnnsnns", "splitview"),
    unavailable(SPLITVIEW2, "ssn", "splitview set"),
    unavailable(SPLITVIEW3, "ssnn", "splitview set"),
    unavailable(STACKVIEW1, "nnnnsns", "stackview"),
    unavailable(STACKVIEW2, "sn", "stackview set"),
};

const GuiFunctionRow functions[] = {
    built_function<zi_ViewGet>(fVIEWGETNUM, "view get"),
    built_function<zi_ScrollbarGet>(fSCROLLBARGETNUM, "scrollbar get"),
    function_unavailable(fTABVIEWGETNUM, "s", "tabview get"),
    function_unavailable(fSPLITVIEWGETNUM, "ss", "splitview get"),
    function_unavailable(fSTACKVIEWGETNUM, "s", "stackview get"),
};

// A fixed width, answered without guarded, so peek can have it without asking the library.
int zi_ScrollbarWidth(ZubInterface *) { return 14; }

// Unlike the scroll bar width, the height of a tab is asked of the library each time.
int zi_TabHeight(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return views(g).TabHeight(); });
}

// Both functions take the application alone, the shape a metric needs, even where it goes unused.
const GuiMetric metrics[] = {
    {"scrollbarwidth", zi_ScrollbarWidth},
    {"tabheight", zi_TabHeight},
};

}  // namespace

// The third table adds the metrics; the handlers themselves stay local to this file and are
// reached through these rows.
const GuiFamilyRows views_rows = family_rows("views", statements, functions, metrics);
