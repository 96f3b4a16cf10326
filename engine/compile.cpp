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

// The names an execute command called last with their subroutines (kept in
// its reference, which no CLEARREFS reaches: the command has no name): a
// subroutine, once found, is the one its name finds for the rest of the run
// (a second one of that name is refused), so a name seen again is not
// looked up again.
namespace {
struct ExecuteCache {
  std::string names[4];
  Command *targets[4] = {nullptr, nullptr, nullptr, nullptr};
  int next = 0;
};
}  // namespace

Command *execute_target(Command *c) {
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
    return nullptr;
  }
  const char *n = name->text ? (const char *)name->text : "";
  size_t len = strlen(n);
  bool is_string = len && n[len - 1] == '$';
  if (c->type == EXECUTE && is_string) {
    error(L_ERROR, strf("expecting the name of a numeric function (not '%s')", n));
    return nullptr;
  }
  if (c->type == EXECUTE2 && !is_string) {
    error(L_ERROR, strf("expecting the name of a string function (not '%s')", n));
    return nullptr;
  }
  ExecuteCache *cache = (ExecuteCache *)c->ref;
  Command *target = nullptr;
  if (cache) {
    for (int i = 0; i < 4 && !target; i++)
      if (cache->targets[i] && cache->names[i].size() == len && !memcmp(cache->names[i].data(), n, len))
        target = cache->targets[i];
  }
  if (!target) {
    std::string full = std::string(c->operand ? (const char *)c->operand : "") + n;
    target = search_label(full.c_str(), slFUNCTION);
    if (!target) {
      name->kind = stFREE;  // now the marker of the call's arguments
      my_free(name->text);
      name->text = nullptr;
      error(L_ERROR, strf("subroutine '%s' not defined", full.c_str()));
      return nullptr;
    }
    if (!cache) c->ref = cache = new ExecuteCache();
    cache->names[cache->next].assign(n, len);
    cache->targets[cache->next] = target;
    cache->next = (cache->next + 1) % 4;
  }
  my_free(name->text);
  name->text = nullptr;
  name->kind = stFREE;  // now the marker of the call's arguments
  return target;
}

void execute_jump(Command *c, Command *target) {
  StackEntry *r = push();
  r->kind = stRETADDCALL;
  r->text = c;
  reshufflestack();
  current = target;
}

void run::execute(Command *c) {
  Command *target = execute_target(c);
  if (target) execute_jump(c, target);
}
