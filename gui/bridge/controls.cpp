// The controls family in the interpreter: buttons, check boxes, radio
// buttons, text controls, text labels, sliders, options, colour controls,
// status bars, tooltips and the controls this system does not offer.
#include "bridge.h"
#include "rows.h"

namespace {

// Connects the interpreter's control statements and functions to the GuiControls object of the
// running GUI. A table row ties a code to a handler, which passes guarded a lambda that reaches
// the family object through this helper and forwards the arguments in order. Handlers that only
// act return nothing, while the get handlers return what the GUI reports. Numbered handler names
// keep apart forms that often end in overloads of one GUI method, so the parameter types and
// counts decide which one runs. Controls without support appear only as table rows.
GuiControls &controls(ZubGui *g) { return g->Controls(); }

// The lambda captures the parameters by reference, so it must run before this handler returns; the
// same holds for the handlers below. Those that create a control take view as their last argument
// before app.
void zi_CreateButton(double l, double t, double r, double b, const char *id, const char *label, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CreateButton(l, t, r, b, id, label, view); });
}

// The three pictures go in the order pressed, normal, disabled. They are all strings, so the
// compiler would not notice a changed order.
void zi_ButtonImage(double x, double y, const char *id, const char *pressed, const char *normal, const char *disabled, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).ButtonImage(x, y, id, pressed, normal, disabled, view); });
}

void zi_CreateCheckBox(double x, double y, const char *id, const char *label, GuiWhole state, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CreateCheckBox(x, y, id, label, state, view); });
}

// The enabled pair of pictures comes first, then the disabled pair, with the on picture leading in
// both.
void zi_CheckboxImage(double x, double y, const char *id, const char *onImage, const char *offImage, const char *disabledOn, const char *disabledOff, GuiWhole state, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CheckboxImage(x, y, id, onImage, offImage, disabledOn, disabledOff, state, view); });
}

void zi_CreateRadioButton(double x, double y, const char *id, const char *label, GuiWhole state, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CreateRadioButton(x, y, id, label, state, view); });
}

// Takes no view, unlike the creating handlers: the id alone names the control to change.
void zi_CheckboxSet(const char *id, GuiWhole value, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CheckboxSet(id, value); });
}

void zi_RadioSet(const char *id, GuiWhole value, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).RadioSet(id, value); });
}

void zi_CreateTextControl(double l, double t, double r, double b, const char *id, const char *label, const char *text, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CreateTextControl(l, t, r, b, id, label, text, view); });
}

// Shares the two-argument TextControl call with zi_TextControl3; the string type of text is what
// selects the overload that sets the contents.
void zi_TextControl2(const char *id, const char *text, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).TextControl(id, text); });
}

// Here the GuiWhole argument selects the other two-argument overload, so changing the type of hide
// could send the call elsewhere.
void zi_TextControl3(const char *id, GuiWhole hide, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).TextControl(id, hide); });
}

// With the id alone, this reaches the overload behind "textcontrol clear".
void zi_TextControl4(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).TextControl(id); });
}

// Returns a std::string by value, so the caller holds its own text and does not depend on the
// control staying open.
std::string zi_TextControlGet(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return controls(gui).TextControlGet(id); });
}

void zi_CreateText(double x, double y, const char *id, const char *text, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).CreateText(x, y, id, text, view); });
}

// Places the text in an area given by four numbers, where zi_CreateText gives a single point.
void zi_Text2(double l, double t, double r, double b, const char *id, const char *text, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).Text2(l, t, r, b, id, text, view); });
}

void zi_TextAlign(const char *id, const char *align, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).TextAlign(id, align); });
}

void zi_Slider1(double l, double t, double r, double b, const char *id, const char *label, GuiWhole min, GuiWhole max, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).Slider(l, t, r, b, id, label, min, max, view); });
}

// The option sits between max and view, which makes ten arguments against nine in zi_Slider1 and
// so selects the other Slider overload.
void zi_Slider2(double l, double t, double r, double b, const char *id, const char *label, GuiWhole min, GuiWhole max, const char *option, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).Slider(l, t, r, b, id, label, min, max, option, view); });
}

// The SetSlider handlers are numbered from 1, but their codes continue after the two creating
// forms: this one serves SLIDER3, and zi_SetSlider4 serves SLIDER6.
void zi_SetSlider1(const char *id, const char *minLabel, const char *maxLabel, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetSlider(id, minLabel, maxLabel); });
}

// The string location before the count separates this call from the label form above, which also
// passes three arguments.
void zi_SetSlider2(const char *id, const char *location, GuiWhole count, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetSlider(id, location, count); });
}

// The lambda's parameter is called gui in this file because g is already a parameter here; reusing
// g would hide the value to be forwarded.
void zi_SetSlider3(const char *id, const char *option, int r, int g, int b, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetSlider(id, option, r, g, b); });
}

void zi_SetSlider4(const char *id, GuiWhole value, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetSlider(id, value); });
}

// The int from the GUI goes back unchanged as the result of "slider get".
int zi_SliderGet(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return controls(gui).SliderGet(id); });
}

void zi_ColorControl1(double x, double y, const char *id, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).ColorControl(x, y, id, view); });
}

// Changes an existing control by id; the creating form starts with two coordinates instead, so the
// first argument's type separates the two overloads.
void zi_ColorControl2(const char *id, int r, int g, int b, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).ColorControl(id, r, g, b); });
}

// Returns one component per call, so a program that wants the whole colour has to call it once for
// each.
int zi_ColorControlGet(const char *id, const char *component, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return controls(gui).ColorControlGet(id, component); });
}

void zi_StatusBar(double l, double t, double r, double b, const char *id, const char *label, const char *trailing, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).StatusBar(l, t, r, b, id, label, trailing, view); });
}

// This call and zi_StatusBarSet3 both pass four arguments to StatusBarSet. Strings in the second
// and third place select this overload, and ints select the colour one.
void zi_StatusBarSet(const char *id, const char *label, const char *trailing, double value, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).StatusBarSet(id, label, trailing, value); });
}

void zi_StatusBarSet3(const char *id, int r, int g, int b, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).StatusBarSet(id, r, g, b); });
}

// The five SetOption handlers reach overloads of one method. This form and zi_SetOption5 both pass
// three arguments and differ only in the last, a string here and an int there.
void zi_SetOption1(const char *id, const char *option, const char *text, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetOption(id, option, text); });
}

void zi_SetOption2(const char *id, const char *option, int r, int g, int b, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetOption(id, option, r, g, b); });
}

// Two doubles after the option make this the only four-argument form.
void zi_SetOption3(const char *id, const char *option, double x, double y, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetOption(id, option, x, y); });
}

void zi_SetOption4(const char *id, const char *option, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetOption(id, option); });
}

void zi_SetOption5(const char *id, const char *option, int value, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { controls(gui).SetOption(id, option, value); });
}


// The code identifies a row, since names repeat: "option set" stands in four rows. Rows made with
// built name their handler, while does_nothing and unavailable rows have none and give their
// argument string by hand. Such a string has one letter per argument, as in "snnn" for the four of
// the tooltip colour statement.
const GuiStatementRow statements[] = {
    built<zi_CreateButton>(CREATEBUTTON, "button"),
    built<zi_ButtonImage>(BUTTONIMAGE, "button image"),
    built<zi_CreateCheckBox>(CREATECHECKBOX, "checkbox"),
    built<zi_CheckboxImage>(CHECKBOXIMAGE, "checkbox image"),
    built<zi_CheckboxSet>(CHECKBOXSET, "checkbox set"),
    built<zi_CreateRadioButton>(CREATERADIOBUTTON, "radiobutton"),
    built<zi_RadioSet>(RADIOSET, "radiobutton set"),
    built<zi_CreateTextControl>(CREATETEXTCONTROL, "textcontrol"),
    built<zi_TextControl2>(TEXTCONTROL2, "textcontrol set"),
    built<zi_TextControl3>(TEXTCONTROL3, "textcontrol set"),
    built<zi_TextControl4>(TEXTCONTROL4, "textcontrol clear"),
    built<zi_CreateText>(TEXT, "text"),
    built<zi_Text2>(TEXT2, "text"),
    built<zi_TextAlign>(TEXTALIGN, "text set"),
    built<zi_Slider1>(SLIDER1, "slider"),
    built<zi_Slider2>(SLIDER2, "slider"),
    built<zi_SetSlider1>(SLIDER3, "slider label"),
    built<zi_SetSlider2>(SLIDER4, "slider set"),
    built<zi_SetSlider3>(SLIDER5, "slider colour"),
    built<zi_SetSlider4>(SLIDER6, "slider set"),
    built<zi_SetOption1>(OPTION1, "option set"),
    built<zi_SetOption2>(OPTION2, "option colour"),
    built<zi_SetOption3>(OPTION3, "option set"),
    built<zi_SetOption4>(OPTION4, "option set"),
    built<zi_SetOption5>(OPTION5, "option set"),
    built<zi_ColorControl1>(COLORCONTROL1, "colorcontrol"),
    built<zi_ColorControl2>(COLORCONTROL2, "colorcontrol set"),
    built<zi_StatusBar>(STATUSBAR, "statusbar"),
    built<zi_StatusBarSet>(STATUSBARSET, "statusbar set"),
    does_nothing(STATUSBARSET2, "nnnnss", "statusbar set"),
    built<zi_StatusBarSet3>(STATUSBARSET3, "statusbar set"),
    unavailable(TOOLTIP, "ss", "tooltip"),
    unavailable(TOOLTIPCOLOR, "snnn", "tooltip colour"),
    unavailable(CALENDAR1, "nnssss", "calendar"),
    unavailable(CALENDAR3, "ss", "calendar set"),
    unavailable(SPINCONTROL1, "nnssnnns", "spincontrol"),
    unavailable(SPINCONTROL2, "sn", "spincontrol set"),
    unavailable(TEXTURL1, "nnssss", "texturl"),
    unavailable(TEXTURL2, "ssnnn", "texturl colour"),
};

// Names ending in "$" belong to functions with a text result, such as zi_TextControlGet; the other
// two handlers return an int.
const GuiFunctionRow functions[] = {
    built_function<zi_TextControlGet>(fTEXTCONTROLGET, "textcontrol get$"),
    built_function<zi_SliderGet>(fSLIDERGETNUM, "slider get"),
    built_function<zi_ColorControlGet>(fCOLORCONTROLGETNUM, "colorcontrol get"),
    function_unavailable(fCALENDARGET, "s", "calendar get$"),
    function_unavailable(fSPINCONTROLGETNUM, "s", "spincontrol get"),
};

}  // namespace

// Passes no metrics table, since this family has no handlers for peek. The tables can share their
// names with those of other families because the unnamed namespace keeps them local.
const GuiFamilyRows controls_rows = family_rows("controls", statements, functions);
