// The services family in the interpreter: alerts, the clipboard, printing,
// launching, file panels, sound, the mouse pointer, localisation, threads
// and the desktop and deskbar metrics for peek.
#include <string>

#include "bridge.h"
#include "rows.h"

namespace {

std::string localize_catalogue;

void zi_SetLocalize(ZubInterface *) {}

void zi_SetLocalize2(const char *catalogue, ZubInterface *) { localize_catalogue = catalogue ? catalogue : ""; }

std::string zi_Translate(const char *text, ZubInterface *) { return text ? text : ""; }

int zi_IsComputerOn(ZubInterface *) { return 1; }

const GuiStatementRow statements[] = {
    not_yet(CREATEALERT, "sss", "alert"),
    not_yet(CLIPBOARDCOPY, "s", "clipboard copy"),
    not_yet(PRINTERCONFIG, "s", "printer setup"),
    not_yet(LAUNCH, "s", "launch"),
    not_yet(MOUSESET, "s", "mouse set"),
    built<zi_SetLocalize>(LOCALIZE, "localize"),
    built<zi_SetLocalize2>(LOCALIZE2, "localize"),
    unavailable(SOUNDSTOP, "n", "sound stop"),
    unavailable(SOUNDWAIT, "n", "sound wait"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fALERT, "sssss", "alert"),
    function_not_yet(fCLIPBOARDPASTE, "", "clipboard paste$"),
    function_not_yet(fPRINTER, "sss", "printer"),
    function_unavailable(fFILEPANEL, "sss", "filepanel"),
    function_unavailable(fFILEPANEL2, "ssss", "filepanel"),
    function_not_yet(fTHREADREMOVE, "sn", "thread remove"),
    function_not_yet(fTHREADGETNUM, "ss", "thread get"),
    function_unavailable(fSOUNDPLAY, "s", "sound play"),
    built_function<zi_Translate>(fTRANSLATE, "translate$"),
    built_function<zi_IsComputerOn>(fISCOMPUTERON, "iscomputeron"),
};

}  // namespace

const GuiFamilyRows services_rows = family_rows("services", statements, functions);

// Desktop metrics that the window system is not asked for: zero.
int zi_DeskbarPosition(ZubInterface *) { return 0; }
int zi_DeskbarExpanded(ZubInterface *) { return 0; }
int zi_DeskbarWidth(ZubInterface *) { return 0; }
int zi_DeskbarHeight(ZubInterface *) { return 0; }
int zi_DeskbarX(ZubInterface *) { return 0; }
int zi_DeskbarY(ZubInterface *) { return 0; }
