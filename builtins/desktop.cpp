// The bell and the desktop metrics of the peek keys, as far as they are
// known without asking the window system.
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

// Desktop metrics that the window system is not asked for: zero.
int zi_DeskbarPosition(ZubInterface *) { return 0; }
int zi_DeskbarExpanded(ZubInterface *) { return 0; }
int zi_DeskbarWidth(ZubInterface *) { return 0; }
int zi_DeskbarHeight(ZubInterface *) { return 0; }
int zi_DeskbarX(ZubInterface *) { return 0; }
int zi_DeskbarY(ZubInterface *) { return 0; }
int zi_DesktopWidth(ZubInterface *) { return 0; }
int zi_DesktopHeight(ZubInterface *) { return 0; }
int zi_MenuHeight(ZubInterface *) { return 0; }
