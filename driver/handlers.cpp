// The handler table: every command type's handler from commands.def, the
// GUI bridge's rows for the GUI types, and the upper subsystems the lower
// ones call: who computes the IO and GUI function codes, who compiles at
// run time.
#include "../builtins/builtins.h"
#include "../engine/engine.h"
#include "../engine/handlers.h"
#include "../frontend/frontend.h"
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
  set_compiler(compile_text);
}
