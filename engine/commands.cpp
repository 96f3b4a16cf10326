// The command list: creation of commands through add_command, the sentinel
// that always ends the list, and the chain of named commands.
#include "zub.h"

#include <cstring>

// Builds the doubly linked command list, whose end, cmdhead, is an empty sentinel after the last
// real command. add_command fills that sentinel in place and hangs a fresh one behind it, so a
// pointer taken to the end becomes a pointer to the next command added. init_command_list must run
// first to supply the initial sentinel.
Command *cmdroot, *cmdhead, *lastcmd, *current;
Command *firstref, *lastref;
int commandcount;
int current_switch_id;

static Command *new_sentinel(Command *prev) {
  Command *c = (Command *)my_malloc(sizeof(Command));
  memset(c, 0, sizeof(Command));
  c->prev = prev;
  return c;
}

void init_command_list(void) {
  forget_command_names();
  cmdroot = cmdhead = new_sentinel(nullptr);
  lastcmd = current = nullptr;
  firstref = lastref = nullptr;
  commandcount = 0;
}

Command *add_command(int type, const char *name) {
  if (infolevel >= L_DEBUG) std_diag("creating", type, name);
  Command *c = cmdhead;
  c->type = type;
  c->line = yylineno;
  c->lib = currlib;
  c->name = (name && *name) ? my_strdup(name) : nullptr;
  key_command_name(c);
  c->operand = nullptr;
  c->target = nullptr;
  c->next_link = nullptr;
  c->switch_id = current_switch_id;
  commandcount++;
  if (type == DATA && currlib && !currlib->first_data) {
    currlib->first_data = c;
    currlib->data_pos = c;
  }
  // The test is on the argument, so an empty name, stored as null above, still joins the chain.
  if (name) {
    if (lastref) lastref->next_named = c;
    lastref = c;
  }
  Command *s = new_sentinel(c);
  c->next = s;
  lastcmd = c;
  cmdhead = s;
  return c;
}
