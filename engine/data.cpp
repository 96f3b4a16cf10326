// DATA items and their per-library read position: READ's data source,
// RESTORE with and without a label, and the on-interrupt statement.
#include <csignal>
#include <cstring>

#include "engine.h"
#include "handlers.h"

Command *lastdata;

void link_data(Command *c) {
  c->next_link = nullptr;
  if (lastdata) lastdata->next_link = c;
  lastdata = c;
}

// The first DATA command of `lib` at or after `pos`: DATA commands are
// followed along the DATA chain, anything else along the command list.
static Command *data_of_lib(Command *pos, libfile *lib) {
  while (pos && pos != cmdhead && !(pos->type == DATA && pos->lib == lib))
    pos = pos->type == DATA ? pos->next_link : pos->next;
  return pos == cmdhead ? nullptr : pos;
}

void run::readdata(Command *c) {
  libfile *lib = c->lib;
  if (!lib) {
    error(L_ERROR, "run out of data items");
    return;
  }
  Command *pos = data_of_lib(lib->data_pos, lib);
  lib->data_pos = pos;
  if (!pos) {
    error(L_ERROR, "run out of data items");
    return;
  }
  if (pos->iarg2 != c->iarg2) {
    error(L_ERROR, "type of READ and DATA don't match");
    return;
  }
  if (pos->iarg2 == 'd')
    push_number(pos->operand ? *(double *)pos->operand : 0);
  else
    push_string_copy(pos->operand ? (const char *)pos->operand : "");
  lib->data_pos = pos->next_link;
}

void run::restore(Command *c) {
  libfile *lib = c->lib;
  if (c->type == QRESTORE) {
    if (lib) lib->data_pos = (Command *)c->operand;
    return;
  }
  const char *name = c->operand ? (const char *)c->operand : "";
  Command *pos;
  if (*name) {
    pos = search_label(name, slLABEL | slNOSUB);
    if (!pos) {
      error(L_ERROR, strf("can't find label '%s'", strip(name)));
      return;
    }
    if (lastdata) {
      while (pos && pos != cmdhead && pos->type != DATA) pos = pos->next;
      if (pos == cmdhead) pos = nullptr;
    }
  } else {
    pos = lib ? lib->first_data : nullptr;
  }
  if (lib) lib->data_pos = pos;
  my_free(c->operand);
  c->operand = pos;
  c->type = QRESTORE;
}

// on interrupt break / continue
void run::exception(Command *c) {
  const int sigs[] = {SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGTERM};
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  // no SA_RESTART: a blocking read returns so the signal is acted on
  sa.sa_handler = c->iarg1 ? signal_handler : SIG_IGN;
  for (int s : sigs) sigaction(s, &sa, nullptr);
}
