// The diagnostic name of each command type, from commands.def; the types
// without a name of their own show as "???".
#include "zub.h"

const char *explanation[LAST_COMMAND + 1] = {
#define CMD(name, number, diagnostic, handler, family, effect) diagnostic,
#include "commands.def"
#undef CMD
    "???",
};

CommandEffect command_effect(int type) {
  static const CommandEffect effects[] = {
#define CMD(name, number, diagnostic, handler, family, effect) effect,
#include "commands.def"
#undef CMD
  };
  return (type >= 0 && type < LAST_COMMAND) ? effects[type] : CHANGES;
}
