// Front-end entry points used by the driver and the engine: opening the
// main program, compiling it, and the qualification of names.
#pragma once

#include <cstdio>

#include "../engine/zub.h"

void open_main(FILE *stream, const char *text, const char *name);
int compile_program(void);  // runs the parser once; 0 when accepted
const char *dotify(const char *name, int with_function);
