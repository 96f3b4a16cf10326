// The handler table: every command type's handler from commands.def, the
// GUI bridge's rows for the GUI types, and the subsystems that compute the
// IO and GUI function codes.
#include "../builtins/builtins.h"
#include "../engine/handlers.h"
#include "../gui/bridge/bridge.h"
#include "../io/io.h"
#include "driver.h"

void register_handlers(void) {
#define CMD(name, number, diagnostic, handler, family, effect) set_handler(name, run::handler);
#include "../engine/commands.def"
#undef CMD
  register_gui_handlers();
  set_function_family(FN_IO, io_function);
  set_function_family(FN_GUI, gui_function);
}
