// Code generation for the graphical interface: the statements append their
// own command types after their arguments; opening a window has a routine
// of its own so the grammar names it.
#include "frontend.h"

void create_openwin(void) { add_command(OPENWIN, nullptr); }
