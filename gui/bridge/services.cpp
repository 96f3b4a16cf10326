// The services family in the interpreter: alerts, the clipboard, printing,
// launching, file panels, sound, the mouse pointer, localisation, threads
// and the desktop and deskbar metrics for peek.
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "bridge.h"
#include "rows.h"
#include "services.h"

namespace {

// Marks this interpreter's environment before any thread or child exists:
// its pid and the time it started, unique while it runs.
struct ProcessMark {
  // Runs ahead of main, as part of constructing the namespace-scope object process_mark, so
  // nothing has to call it.
  ProcessMark() {
    // Zeroed first, so that a failing clock_gettime leaves zeros after the pid instead of stray
    // values.
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // The pid separates interpreters running at once, the time those that get the same pid later.
    // The parts are not padded: pid 4242 at 1700000000 s and 5000 ns gives "4242.1700000000.5000".
    std::string v = std::to_string(getpid()) + "." + std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    // The last argument makes setenv overwrite: an interpreter started by another one inherits its
    // mark and would otherwise share it. setenv copies the value, so v may go out of scope.
    setenv(ZUB_PROCESS_MARK, v.c_str(), 1);
  }
} process_mark;

std::string localize_catalogue;

void zi_SetLocalize(ZubInterface *) {}

// A null catalogue is stored as the empty string, since a std::string must not be assigned from a
// null pointer.
void zi_SetLocalize2(const char *catalogue, ZubInterface *) { localize_catalogue = catalogue ? catalogue : ""; }

// Hands the text back unchanged; null gives an empty string, as a std::string cannot be built from
// null.
std::string zi_Translate(const char *text, ZubInterface *) { return text ? text : ""; }

// A constant answer that does not go through guarded, so the GUI library is not asked.
int zi_IsComputerOn(ZubInterface *) { return 1; }

GuiServices &services(ZubGui *g) { return g->Services(); }

void zi_CreateAlert(const char *text, const char *button, const char *type, ZubInterface *app) {
  // The lambda holds the arguments by reference, so guarded has to run it before this function
  // returns. The same holds for the other handlers here.
  guarded(app, [&](ZubGui *g) { services(g).CreateAlert(text, button, type); });
}
// Unlike zi_CreateAlert this passes the user's choice on: the second button, b2, gives 2.
int zi_NewAlert(const char *text, const char *b1, const char *b2, const char *b3, const char *type,
                ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return services(g).NewAlert(text, b1, b2, b3, type); });
}
void zi_ClipboardCopy(const char *text, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { services(g).ClipboardCopy(text); });
}
std::string zi_ClipboardPaste(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return services(g).ClipboardPaste(); });
}
void zi_PrinterConfig(const char *file, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { services(g).PrinterConfig(file); });
}
int zi_Printer(const char *title, const char *file, const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return services(g).Printer(title, file, view); });
}
void zi_Launch(const char *path, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { services(g).Launch(path); });
}
void zi_MouseSet(const char *option, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { services(g).MouseSet(option); });
}
// Depends on the mark set by process_mark, by which the library recognises the interpreter's own
// children.
int zi_ThreadKill(const char *option, int id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return services(g).ThreadKill(option, id); });
}
int zi_ThreadGet(const char *option, const char *name, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return services(g).ThreadGet(option, name); });
}

// The token picks the handler, not the text: "localize" appears twice, once without an argument
// and once with a catalogue. Rows without a handler carry an argument string instead.
const GuiStatementRow statements[] = {
    built<zi_CreateAlert>(CREATEALERT, "alert"),
    built<zi_ClipboardCopy>(CLIPBOARDCOPY, "clipboard copy"),
    built<zi_PrinterConfig>(PRINTERCONFIG, "printer setup"),
    built<zi_Launch>(LAUNCH, "launch"),
    built<zi_MouseSet>(MOUSESET, "mouse set"),
    built<zi_SetLocalize>(LOCALIZE, "localize"),
    built<zi_SetLocalize2>(LOCALIZE2, "localize"),
    unavailable(SOUNDSTOP, "n", "sound stop"),
    unavailable(SOUNDWAIT, "n", "sound wait"),
};

// Of the rows with a handler, those whose text ends in $ return a std::string and the others an
// int; keep the two in step when adding one.
const GuiFunctionRow functions[] = {
    built_function<zi_NewAlert>(fALERT, "alert"),
    built_function<zi_ClipboardPaste>(fCLIPBOARDPASTE, "clipboard paste$"),
    built_function<zi_Printer>(fPRINTER, "printer"),
    function_unavailable(fFILEPANEL, "sss", "filepanel"),
    function_unavailable(fFILEPANEL2, "ssss", "filepanel"),
    built_function<zi_ThreadKill>(fTHREADREMOVE, "thread remove"),
    built_function<zi_ThreadGet>(fTHREADGETNUM, "thread get"),
    function_unavailable(fSOUNDPLAY, "s", "sound play"),
    built_function<zi_Translate>(fTRANSLATE, "translate$"),
    built_function<zi_IsComputerOn>(fISCOMPUTERON, "iscomputeron"),
};

// The task-bar metrics of peek, from the window system.
int deskbar(const char *key, ZubInterface *app) {
  // The key reaches the library as it is, so its spelling must match what DeskbarParam expects.
  return guarded(app, [&](ZubGui *g) { return services(g).DeskbarParam(key); });
}
// A metric's function takes the application and nothing else, so each key needs a small function
// of its own to bind it.
int zi_DeskbarPosition(ZubInterface *app) { return deskbar("position", app); }
int zi_DeskbarExpanded(ZubInterface *app) { return deskbar("expanded", app); }
int zi_DeskbarWidth(ZubInterface *app) { return deskbar("width", app); }
int zi_DeskbarHeight(ZubInterface *app) { return deskbar("height", app); }
int zi_DeskbarX(ZubInterface *app) { return deskbar("x", app); }
int zi_DeskbarY(ZubInterface *app) { return deskbar("y", app); }

// The names peek uses differ from the library's keys: "deskbar-x" leads to zi_DeskbarX, which asks
// for "x". Only the x and y names have a hyphen.
const GuiMetric metrics[] = {
    {"deskbarposition", zi_DeskbarPosition}, {"deskbarexpanded", zi_DeskbarExpanded},
    {"deskbarwidth", zi_DeskbarWidth},       {"deskbarheight", zi_DeskbarHeight},
    {"deskbar-x", zi_DeskbarX},              {"deskbar-y", zi_DeskbarY},
};

}  // namespace

const GuiFamilyRows services_rows = family_rows("services", statements, functions, metrics);
