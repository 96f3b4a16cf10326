// The bell: the terminal's when the terminal is taken over, else the
// bell character on standard output.
#include "builtins.h"

#include <curses.h>
#include <unistd.h>

// The system beep: the terminal's bell.
void zi_beep(void) {
  if (curinized) {
    beep();
    return;
  }
  fputc('\a', stdout);
  fflush(stdout);
}
