// Built-in function placeholder: the dispatcher's table entry, until the
// function codes and their implementations replace it.
#include "builtins.h"

void register_builtin_handlers(void) {}
