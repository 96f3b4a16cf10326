// Driver declarations shared with the rest of the interpreter: the option
// matcher, help texts, binding hooks and the end-of-run flags.
#pragma once

#include "../engine/zub.h"

// Runs the interpreter on its own thread and the GUI event loop on this
// one; returns the process's exit status.
int zub_start(int argc, char **argv);

// Fills the handler table from commands.def, lets the GUI bridge index its
// families' rows, and registers what lower folders call in upper ones.
void register_handlers(void);

int equal(const char *name, const char *word, int min);
void do_help(const char *word);
void parse_arguments(int argc, char **argv);

// binding and the embedded program
char *find_interpreter(const char *argv0);
int isbound(void);
int mybind(const char *target);
void create_docu_array(void);
// the compiled-in program (zlib stream and one blank), or null when none
const char *embedded_program(size_t *len);
// Text of a bound program: the main program the scanner compiles, and the
// libraries that travel with it (null when `name` is not carried). Both
// stay valid for the whole run.
const char *bound_program_text(size_t *len);
const char *bound_library_text(const char *name, size_t *len);
// The scanner's input for a bound program: the length of its text, and the
// text itself copied once into `buffer` (0 from then on).
int zread_length(void);
int zread(char *buffer, int room);
extern int isparsed;

// set by the GUI once a window was opened (end_it then waits for RETURN)
extern int window_opened;
// set in a forked keyboard-reader child: end_it leaves at once
extern int in_keyboard_child;
