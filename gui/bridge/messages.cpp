// The messages family in the interpreter: message$ with the application's
// queue, the keyboard and mouse polls, and message send to another program.
#include <string>

#include "bridge.h"
#include "rows.h"

namespace {

// Serves the message functions along two paths. The polls go through guarded to the GuiMessages
// object, two of them by way of ZubInterface members defined below, while message$ reads the text
// that the application object itself gathers.
GuiMessages &messages(ZubGui *g) { return g->Messages(); }

std::string zi_CheckMessages(ZubInterface *app) {
  // The returned object is dropped; the call is made for its effect, before the message text is
  // read.
  app->Gui();
  return app->GetMessageString();
}

std::string zi_KeyboardMessages(const char *view, ZubInterface *app) { return app->KeyboardMessages(view); }

std::string zi_GetMouseMessages(const char *view, ZubInterface *app) { return app->GetMouseMessages(view); }

std::string zi_GetMouseIn(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return messages(g).GetMouseIn(); });
}

int zi_IsMouseIn(const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return messages(g).IsMouseIn(view); });
}

// The two mouse message$ forms share their text but not their code or arguments: the first takes
// none, the second one string.
const GuiFunctionRow functions[] = {
    built_function<zi_CheckMessages>(fMESSAGE, "message$"),
    built_function<zi_GetMouseIn>(fMOUSEMESSAGE, "mouse message$"),
    built_function<zi_GetMouseMessages>(fMOUSEMESSAGE2, "mouse message$"),
    built_function<zi_IsMouseIn>(fISMOUSEIN, "ismousein"),
    built_function<zi_KeyboardMessages>(fKEYBOARDMESSAGE, "keyboard message$"),
    built_function<zi_MessageSend>(fMESSAGESEND, "message send"),
};

}  // namespace

std::string ZubInterface::KeyboardMessages(const char *view) {
  return guarded(this, [&](ZubGui *g) { return messages(g).KeyboardMessages(view); });
}

std::string ZubInterface::GetMouseMessages(const char *view) {
  return guarded(this, [&](ZubGui *g) { return messages(g).GetMouseMessages(view); });
}

// The nullptr selects the overload for a family without statements, which sets their count to 0.
const GuiFamilyRows messages_rows = family_rows("messages", nullptr, functions);
