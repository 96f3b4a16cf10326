// The controls family in the interpreter: buttons, check boxes, radio
// buttons, text controls, text labels, sliders, options, colour controls,
// status bars, tooltips and the controls this system does not offer.
#include "bridge.h"
#include "rows.h"

namespace {

const GuiStatementRow statements[] = {
    not_yet(CREATEBUTTON, "nnnnsss", "button"),
    not_yet(BUTTONIMAGE, "nnsssss", "button image"),
    not_yet(CREATECHECKBOX, "nnssns", "checkbox"),
    not_yet(CHECKBOXIMAGE, "nnsssssns", "checkbox image"),
    not_yet(CHECKBOXSET, "sn", "checkbox set"),
    not_yet(CREATERADIOBUTTON, "nnssns", "radiobutton"),
    not_yet(RADIOSET, "sn", "radiobutton set"),
    not_yet(CREATETEXTCONTROL, "nnnnssss", "textcontrol"),
    not_yet(TEXTCONTROL2, "ss", "textcontrol set"),
    not_yet(TEXTCONTROL3, "sn", "textcontrol set"),
    not_yet(TEXTCONTROL4, "s", "textcontrol clear"),
    not_yet(TEXT, "nnsss", "text"),
    not_yet(TEXT2, "nnnnsss", "text"),
    not_yet(TEXTALIGN, "ss", "text set"),
    not_yet(SLIDER1, "nnnnssnns", "slider"),
    not_yet(SLIDER2, "nnnnssnnss", "slider"),
    not_yet(SLIDER3, "sss", "slider label"),
    not_yet(SLIDER4, "ssn", "slider set"),
    not_yet(SLIDER5, "ssnnn", "slider colour"),
    not_yet(SLIDER6, "sn", "slider set"),
    not_yet(OPTION1, "sss", "option set"),
    not_yet(OPTION2, "ssnnn", "option colour"),
    not_yet(OPTION3, "ssnn", "option set"),
    not_yet(OPTION4, "ss", "option set"),
    not_yet(OPTION5, "ssn", "option set"),
    not_yet(COLORCONTROL1, "nnss", "colorcontrol"),
    not_yet(COLORCONTROL2, "snnn", "colorcontrol set"),
    not_yet(STATUSBAR, "nnnnssss", "statusbar"),
    not_yet(STATUSBARSET, "sssn", "statusbar set"),
    does_nothing(STATUSBARSET2, "nnnnss", "statusbar set"),
    not_yet(STATUSBARSET3, "snnn", "statusbar set"),
    unavailable(TOOLTIP, "ss", "tooltip"),
    unavailable(TOOLTIPCOLOR, "snnn", "tooltip colour"),
    unavailable(CALENDAR1, "nnssss", "calendar"),
    unavailable(CALENDAR3, "ss", "calendar set"),
    unavailable(SPINCONTROL1, "nnssnnns", "spincontrol"),
    unavailable(SPINCONTROL2, "sn", "spincontrol set"),
    unavailable(TEXTURL1, "nnssss", "texturl"),
    unavailable(TEXTURL2, "ssnnn", "texturl colour"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fTEXTCONTROLGET, "s", "textcontrol get$"),
    function_not_yet(fSLIDERGETNUM, "s", "slider get"),
    function_not_yet(fCOLORCONTROLGETNUM, "ss", "colorcontrol get"),
    function_unavailable(fCALENDARGET, "s", "calendar get$"),
    function_unavailable(fSPINCONTROLGETNUM, "s", "spincontrol get"),
};

}  // namespace

const GuiFamilyRows controls_rows = family_rows("controls", statements, functions);
