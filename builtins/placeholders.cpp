// Stand-ins for facts owned by the terminal, input and GUI code, used by the
// peek keys and bell until those subsystems define the real ones.
//
// Every definition here is weak: a strong definition elsewhere replaces it
// at link time, with no change to the callers.
#include "builtins.h"

#include <curses.h>
#include <unistd.h>

// Screen size of the full-screen terminal; 0 before it is started.
__attribute__((weak)) int terminal_lines(void) { return curinized ? LINES : 0; }
__attribute__((weak)) int terminal_columns(void) { return curinized ? COLS : 0; }

// Input keeps control characters when set (poke "read_controls").
__attribute__((weak)) int read_controls = 0;

// Path of the last file handed to the application; none without a GUI.
__attribute__((weak)) char *refsRec = nullptr;

// The system beep; without a window system, the terminal's bell.
__attribute__((weak)) void zi_beep(void) {
  if (curinized) {
    beep();
    return;
  }
  fputc('\a', stdout);
  fflush(stdout);
}

// Desktop metrics: zero without a window system, except the fixed
// scrollbar width.
__attribute__((weak)) int zi_DeskbarPosition(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DeskbarExpanded(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DeskbarWidth(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DeskbarHeight(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DeskbarX(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DeskbarY(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DesktopWidth(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_DesktopHeight(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_ScrollbarWidth(ZubInterface *) { return 14; }
__attribute__((weak)) int zi_MenuHeight(ZubInterface *) { return 0; }
__attribute__((weak)) int zi_TabHeight(ZubInterface *) { return 0; }
