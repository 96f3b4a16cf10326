// Driver declarations shared with the rest of the interpreter: the option
// matcher, help texts, binding hooks and the end-of-run flags.
#pragma once

#include "../engine/zub.h"

int equal(const char *name, const char *word, int min);
void do_help(const char *word);
void parse_arguments(int argc, char **argv);

// binding and the embedded program
char *find_interpreter(const char *argv0);
int isbound(void);
int mybind(const char *target);
void create_docu_array(void);

// set by the GUI once a window was opened (end_it then waits for RETURN)
extern int window_opened;
// set in a forked keyboard-reader child: end_it leaves at once
extern int in_keyboard_child;
