// Input/output placeholders: stream set-up and the terminal hooks, until the
// stream table and the text terminal replace them.
#include "io.h"

int curinized;

void io_initialize(void) {}
void terminal_shell_mode(void) {}
void terminal_program_mode(void) {}
void terminal_end(void) {}
void terminal_emergency_restore(void) {}
void register_io_handlers(void) {}

void io_function(Command *cmd, int code, StackEntry **args, int nargs) {
  error(L_ERROR, strf("function %d not implemented", code));
  push_number(0);
}
