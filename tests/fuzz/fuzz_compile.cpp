// Fuzz target for the compiler alone: arbitrary bytes are compiled as a
// program with -check semantics (nothing runs), and every way out returns here.
//
// A fatal error ends the interpreter through end_it(). The fuzz build links
// with --wrap on end_it, so that call lands in the wrapper below, which jumps
// back to the start of the current input. The compiler's state is then reset
// before the next input, so each input starts from a freshly initialised
// interpreter.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/zub.h"
#include "frontend/frontend.h"

static jmp_buf back_to_input;
static bool armed = false;

// end_it() of the driver, as renamed by the linker
extern "C" void __wrap__Z6end_itv(void) {
  if (armed) longjmp(back_to_input, 1);
  _Exit(exitcode);
}

static bool owns_text(int kind) {
  return kind == stSTRING || kind == stSTRINGARRAYREF || kind == stNUMBERARRAYREF || kind == stLABEL ||
         kind == stGOTO || kind == stSWITCH_STRING;
}

static void free_commands(void) {
  Command *c = cmdroot;
  while (c) {
    Command *n = c->next;
    my_free(c->name);
    my_free(c->operand);
    my_free(c);
    c = n;
  }
  cmdroot = cmdhead = lastcmd = nullptr;
  firstref = lastref = nullptr;
}

static void free_stack(void) {
  StackEntry *e = stackroot;
  while (e) {
    StackEntry *up = e->prev;
    if (owns_text(e->kind)) my_free(e->text);
    my_free(e);
    e = up;
  }
  stackroot = stackhead = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  string = (char *)calloc(STRING_SIZE, 1);
  errorstring = (char *)calloc(STRING_SIZE, 1);
  infolevel = L_FATAL;  // compile quietly; fatal messages still show
  initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  free_commands();
  free_stack();
  init_command_list();
  init_stack();
  reset_frontend();
  errorlevel = L_DEBUG;
  endreason = 0;
  exitcode = 0;
  check_compat = 1;
  interactive = 0;
  program_state = 2;
  open_main_bytes((const char *)data, size, "fuzz input");
  if (!setjmp(back_to_input)) {
    armed = true;
    compile_program();
    add_command(END, nullptr);
  }
  armed = false;
  program_state = 4;
  return 0;
}
