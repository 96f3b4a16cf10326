// The command handlers, one per row of commands.def, each defined by the
// file of its family; driver/handlers.cpp registers them all.
#pragma once

#include "zub.h"

namespace run {
#define CMD(name, number, diagnostic, handler, family, effect) void handler(Command *c);
#include "commands.def"
#undef CMD
}  // namespace run
