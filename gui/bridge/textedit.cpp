// The text editor family in the interpreter: the editor view, its text,
// options and colouring, and the textedit get queries.
#include "bridge.h"
#include "rows.h"

namespace {

// The handlers below all reach the editor through here, inside guarded. They add no checks or
// state of their own: the number and types of the arguments pick the overload of GuiTextEdit.
GuiTextEdit &ed(ZubGui *g) { return g->TextEdit(); }

// The four numbers are two corners, not a corner and a size: 10, 20, 200, 120 arrive as left 10,
// top 20, right 200 and bottom 120.
void zi_TextEdit(double x1, double y1, double x2, double y2, const char *id, int scrollbars, const char *view,
                 ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextEdit(x1, y1, x2, y2, id, scrollbars, view); });
}
void zi_TextAdd(const char *id, const char *text, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextAdd(id, text); });
}
void zi_TextSet(const char *id, const char *option, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextSet(id, option); });
}
// The int selects the numeric overload of TextSet; a change of this parameter's type could
// silently choose another one.
void zi_TextSet2(const char *id, const char *option, int n, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextSet(id, option, n); });
}
void zi_TextSet3(const char *id, const char *option, const char *value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextSet(id, option, value); });
}
// Takes the colouring target as a word, where zi_TextColor2 takes three colour components.
void zi_TextColor1(const char *id, const char *option, const char *word, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextColor(id, option, word); });
}
// The green part is called gr because g is the lambda's own parameter, which would hide it.
void zi_TextColor2(const char *id, const char *option, int r, int gr, int b, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextColor(id, option, r, gr, b); });
}
void zi_TextClear(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { ed(g).TextClear(id); });
}
std::string zi_TextGet(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet(id); });
}
// The int line selects the overload that returns a string; a string in its place would select the
// int query used by zi_TextGet2.
std::string zi_TextGet3(const char *id, int line, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet(id, line); });
}
// TextGet6 has a name of its own in the library because TextGet with the same two strings already
// returns an int, and overloads cannot differ in their result alone.
std::string zi_TextGet6(const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet6(id, option); });
}
int zi_TextGet2(const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet(id, option); });
}
int zi_TextGet4(const char *id, const char *option, int n, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet(id, option, n); });
}
int zi_TextGet5(const char *id, const char *option, const char *text, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return ed(g).TextGet(id, option, text); });
}

// Three tokens share the text "textedit set" and two share "textedit colour"; each stands for
// another argument list and must stay paired with the handler of that shape.
const GuiStatementRow statements[] = {
    built<zi_TextEdit>(TEXTEDIT, "textedit"),
    built<zi_TextAdd>(TEXTADD, "textedit add"),
    built<zi_TextSet>(TEXTSET, "textedit set"),
    built<zi_TextSet2>(TEXTSET2, "textedit set"),
    built<zi_TextSet3>(TEXTSET3, "textedit set"),
    built<zi_TextColor1>(TEXTCOLOR1, "textedit colour"),
    built<zi_TextColor2>(TEXTCOLOR2, "textedit colour"),
    built<zi_TextClear>(TEXTCLEAR, "textedit clear"),
};

// The numbers of tokens and handlers do not run in step: fTEXTEDITGET2 goes to zi_TextGet6 and
// fTEXTEDITGETNUM2 to zi_TextGet4. Pair them by arguments and result, not by number.
const GuiFunctionRow functions[] = {
    built_function<zi_TextGet>(fTEXTEDITGET, "textedit get$"),
    built_function<zi_TextGet6>(fTEXTEDITGET2, "textedit get$"),
    built_function<zi_TextGet3>(fTEXTEDITGET3, "textedit get$"),
    built_function<zi_TextGet2>(fTEXTEDITGETNUM, "textedit get"),
    built_function<zi_TextGet4>(fTEXTEDITGETNUM2, "textedit get"),
    built_function<zi_TextGet5>(fTEXTEDITGETNUM3, "textedit get"),
};

}  // namespace

// This family has no metrics for peek, so it passes two tables only.
const GuiFamilyRows textedit_rows = family_rows("textedit", statements, functions);
