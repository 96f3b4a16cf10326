// The text editor family in the interpreter: the editor view, its text,
// options and colouring, and the textedit get queries.
#include "bridge.h"
#include "rows.h"

namespace {

const GuiStatementRow statements[] = {
    not_yet(TEXTEDIT, "nnnnsns", "textedit"),
    not_yet(TEXTADD, "ss", "textedit add"),
    not_yet(TEXTSET, "ss", "textedit set"),
    not_yet(TEXTSET2, "ssn", "textedit set"),
    not_yet(TEXTSET3, "sss", "textedit set"),
    not_yet(TEXTCOLOR1, "sss", "textedit colour"),
    not_yet(TEXTCOLOR2, "ssnnn", "textedit colour"),
    not_yet(TEXTCLEAR, "s", "textedit clear"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fTEXTEDITGET, "s", "textedit get$"),
    function_not_yet(fTEXTEDITGET2, "ss", "textedit get$"),
    function_not_yet(fTEXTEDITGET3, "sn", "textedit get$"),
    function_not_yet(fTEXTEDITGETNUM, "ss", "textedit get"),
    function_not_yet(fTEXTEDITGETNUM2, "ssn", "textedit get"),
    function_not_yet(fTEXTEDITGETNUM3, "sss", "textedit get"),
};

}  // namespace

const GuiFamilyRows textedit_rows = family_rows("textedit", statements, functions);
