// The lists family in the interpreter: list boxes, drop boxes, tree boxes
// and the column boxes this system does not offer.
#include "bridge.h"
#include "rows.h"

namespace {

void zi_TreeSort(const char *, ZubInterface *app) { app->ErrorGen("Sorry, this command is not working yet"); }

const GuiStatementRow statements[] = {
    not_yet(CREATELISTBOX, "nnnnsns", "listbox"),
    not_yet(LISTBOXADD1, "ss", "listbox add"),
    not_yet(LISTBOXADD2, "sns", "listbox add"),
    not_yet(REMOVEITEM, "ss", "listbox remove"),
    not_yet(LISTBOXREMOVE, "sn", "listbox remove"),
    not_yet(CLEARITEMS, "s", "listbox clear"),
    not_yet(LISTBOXSELECT, "sn", "listbox select"),
    not_yet(LISTSORT, "s", "listbox sort"),
    not_yet(CREATEDROPBOX, "nnnnsss", "dropbox"),
    not_yet(CREATEITEM, "ss", "dropbox add"),
    not_yet(DROPBOXSELECT, "sn", "dropbox select"),
    not_yet(DROPBOXREMOVE, "sn", "dropbox remove"),
    not_yet(DROPBOXCLEAR, "s", "dropbox clear"),
    not_yet(TREEBOX1, "nnnnsns", "treebox"),
    not_yet(TREEBOX2, "ss", "treebox add"),
    not_yet(TREEBOX3, "sssn", "treebox add"),
    not_yet(TREEBOX12, "ssn", "treebox add"),
    does_nothing(TREEBOX13, "ssnnn", "treebox add"),
    not_yet(TREEBOX4, "s", "treebox clear"),
    not_yet(TREEBOX5, "ss", "treebox remove"),
    not_yet(TREEBOX8, "sn", "treebox remove"),
    not_yet(TREEBOX9, "sss", "treebox remove"),
    not_yet(TREEBOX7, "sn", "treebox select"),
    not_yet(TREEBOX10, "ss", "treebox expand"),
    not_yet(TREEBOX11, "ss", "treebox collapse"),
    built<zi_TreeSort>(TREESORT, "treebox sort"),
    unavailable(FILEBOX, "nnnnsnss", "columnbox"),
    unavailable(FILEBOXADD2, "ssnnnns", "columnbox column"),
    unavailable(FILEBOXCLEAR, "s", "columnbox clear"),
    unavailable(COLUMNBOXREMOVE, "sn", "columnbox remove"),
    unavailable(COLUMNBOXSELECT, "sn", "columnbox select"),
    unavailable(COLUMNBOXADD, "snnns", "columnbox add"),
    unavailable(COLUMNBOXCOLOR, "ssnnn", "columnbox colour"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fLISTBOXCOUNT, "s", "listbox count"),
    function_not_yet(fLISTBOXGETNUM, "s", "listbox get"),
    function_not_yet(fLISTBOXGET, "sn", "listbox get$"),
    function_not_yet(fDROPBOXCOUNT, "s", "dropbox count"),
    function_not_yet(fDROPBOXGETNUM, "s", "dropbox get"),
    function_not_yet(fDROPBOXGET, "sn", "dropbox get$"),
    function_not_yet(fTREEBOXCOUNT, "s", "treebox count"),
    function_not_yet(fTREEBOXGETNUM, "s", "treebox get"),
    function_does_nothing(fTREEBOXGETNUM2, "ssn", "treebox get"),
    function_not_yet(fTREEBOXGET, "sn", "treebox get$"),
    function_unavailable(fCOLUMNBOXCOUNT, "s", "columnbox count"),
    function_unavailable(fCOLUMNBOXGETNUM, "s", "columnbox get"),
    function_unavailable(fCOLUMNBOXGET, "snn", "columnbox get$"),
};

}  // namespace

const GuiFamilyRows lists_rows = family_rows("lists", statements, functions);
