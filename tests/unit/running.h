// The state the units of handlers start from: an initialised interpreter
// that is running, with no error and warnings shown.
#pragma once

#include <cstdlib>

#include "engine/zub.h"

inline void start_running(void) {
  if (!string) string = (char *)calloc(STRING_SIZE, 1);
  if (!errorstring) errorstring = (char *)calloc(STRING_SIZE, 1);
  infolevel = L_WARNING;
  initialize();
  program_state = STATE_RUNNING;
  endreason = ENDED_NOT;
  exitcode = 0;
}
