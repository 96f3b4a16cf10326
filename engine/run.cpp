// The run loop: one handler per command type, the reasons a run ends, and
// the documentation listing that replaces the run with -doc.
#include "zub.h"
#include "engine.h"
#include "handlers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Runs the program as a walk along the command list: current names the command, its type indexes
// the handler table, and the handler works on the value stack or moves current itself. Handlers
// report back through shared globals: endreason stops the loop, skip_advance holds current where
// the handler put it. A documentation listing can replace the loop, and both paths finish with a
// closing message chosen by errorlevel.
handler_fn handlers[LAST_COMMAND + 1];
int endreason;
int exitcode;
int skip_advance;

// Types outside 1 to LAST_COMMAND - 1 are ignored; the loop tests the same range before it reads
// the table.
void set_handler(int type, handler_fn fn) {
  if (type > 0 && type < LAST_COMMAND) handlers[type] = fn;
}

void run::do_end(Command *) { endreason = ENDED_BY_END; }

void run::do_exit(Command *) {
  StackEntry *e = pop(stNUMBER);
  exitcode = to_int(e->value);
  endreason = ENDED_BY_EXIT;
}

void run::do_nothing(Command *) {}

void run::not_implemented(Command *c) {
  int t = c->type;
  const char *name = (t >= 0 && t <= LAST_COMMAND) ? explanation[t] : "???";
  const char *nextname = (t + 1 >= 0 && t + 1 <= LAST_COMMAND) ? explanation[t + 1] : "???";
  error(L_ERROR, strf("Command %s (%d, right before '%s') not implemented", name, t, nextname));
}

// Reads at most max characters, capped at 63; 19 gives fgets a size of 20 with the terminator.
// Clearing end of file lets later reads try again.
static void read_reply(size_t max) {
  flush_output();
  char buf[64];
  if (max >= sizeof buf) max = sizeof buf - 1;
  if (!fgets(buf, (int)max + 1, stdin)) clearerr(stdin);
}

static void list_documentation(void) {
  int lines = 0;
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (c->type == DOCU) {
      if (infolevel >= L_DEBUG) std_diag("executing", c->type, nullptr);
      const char *text = c->operand ? (const char *)c->operand : "";
      fputs(text, stdout);
      fputc('\n', stdout);
      lines++;
      if (hold_docu && lines % 24 == 0) {
        fputs("---Press RETURN to continue ", stdout);
        read_reply(19);
      }
    } else if (infolevel >= L_DEBUG) {
      std_diag("skipping", c->type, nullptr);
    }
  }
  if (!lines) fputs("---No embbeded documentation\n", stdout);
  if (hold_docu) {
    fputs("---End of embbedded documentation, press RETURN ", stdout);
    read_reply(19);
  }
  flush_output();
}

void run_it(ZubInterface *) {
  current = cmdroot;
  if (print_docu) {
    list_documentation();
  } else {
    tier_start();
    bool tier = tier_enabled();
    while (current != cmdhead && !endreason) {
      if (signal_arrived) act_on_signal();
      if (infolevel >= L_DEBUG) {
        std_diag("executing", current->type, nullptr);
      } else if (tier && tier_run()) {
        continue;
      }
      // Kept because the handler may change current or, as a first goto does, rewrite the type.
      Command *c = current;
      int t = c->type;
      handler_fn h = (t > 0 && t < LAST_COMMAND) ? handlers[t] : nullptr;
      if (!h) {
        run::not_implemented(c);
        break;
      }
      h(c);
      // A return leaves current on its calling command, so this step continues behind it;
      // skipper's chosen jump must itself run, hence the flag.
      if (skip_advance)
        skip_advance = 0;
      else if (!endreason || endreason == ENDED_BY_ERROR)
        current = current->next;
    }
  }
  program_state = STATE_FINISHED;
  if (errorlevel <= L_FATAL)
    error(L_FATAL, "Program terminated due to FATAL error");
  else if (errorlevel <= L_ERROR)
    error(L_ERROR, "Program stopped due to an error");
  else if (errorlevel == L_WARNING)
    error(L_WARNING, "Program ended with a warning");
  else if (errorlevel >= L_NOTE)
    error(L_NOTE, "Program ended normally.");
}
