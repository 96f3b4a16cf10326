// Input/output declarations shared with the driver: stream table set-up and
// the terminal state that diagnostics and the exit path consult.
#pragma once

#include "../engine/zub.h"

void io_initialize(void);  // streams and the key-name table
