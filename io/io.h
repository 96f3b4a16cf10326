// Input/output declarations shared with the driver: stream table set-up and
// the terminal state that diagnostics and the exit path consult.
#pragma once

#include "../engine/zub.h"

void io_initialize(void);  // streams and the key-name table

// Function codes computed by the I/O subsystem (stream queries, inkey$,
// terminal queries): pops nothing itself; `args` are the popped arguments in
// source order; pushes the one result.
void io_function(Command *cmd, int code, StackEntry **args, int nargs);
