// Run-time compilation of program text, and calls of subroutines whose name
// is computed at run time (execute, execute$).
#include <cstring>
#include <string>

#include "engine.h"
#include "handlers.h"

int compiling_at_runtime;
static compile_text_fn compiler;

void set_compiler(compile_text_fn fn) { compiler = fn; }

void run::compile(Command *c) {
  StackEntry *e = pop(stSTRING);
  std::string text = e->text ? (const char *)e->text : "";  // the parser pushes: keep a copy
  Command *self = current;
  compiling_at_runtime = 1;
  int failed = compiler(text.c_str());
  compiling_at_runtime = 0;
  current = self;
  // the new commands follow the program's END and end with their own
  add_command(END, nullptr);
  if (failed && errorlevel > L_ERROR) error(L_ERROR, "Couldn't parse program");
}

void run::execute(Command *c) {
  // the name lies just above the argument marker nearest to the top
  StackEntry *name = nullptr;
  for (StackEntry *e = stackhead->next; e && e->kind != stROOT; e = e->next) {
    if (e->kind == stFREE) {
      name = e->prev != stackhead ? e->prev : nullptr;
      break;
    }
  }
  if (!name || name->kind != stSTRING) {
    error(L_ERROR, "need a string as a function name");
    return;
  }
  const char *n = name->text ? (const char *)name->text : "";
  size_t len = strlen(n);
  bool is_string = len && n[len - 1] == '$';
  if (c->type == EXECUTE && is_string) {
    error(L_ERROR, strf("expecting the name of a numeric function (not '%s')", n));
    return;
  }
  if (c->type == EXECUTE2 && !is_string) {
    error(L_ERROR, strf("expecting the name of a string function (not '%s')", n));
    return;
  }
  std::string full = std::string(c->operand ? (const char *)c->operand : "") + n;
  my_free(name->text);
  name->text = nullptr;
  name->kind = stFREE;  // now the marker of the call's arguments
  Command *target = search_label(full.c_str(), slFUNCTION);
  if (!target) {
    error(L_ERROR, strf("subroutine '%s' not defined", full.c_str()));
    return;
  }
  StackEntry *r = push();
  r->kind = stRETADDCALL;
  r->text = c;
  reshufflestack();
  current = target;
}
