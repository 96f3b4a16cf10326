// Command types of the compiled program, numbered as commands.def lists
// them, and what a command does to the program's state.
#pragma once

enum CommandType {
#define CMD(name, number, diagnostic, handler, family, effect) name = number,
#include "commands.def"
#undef CMD
  LAST_COMMAND  // one past the last type; 0 and >= this are not implemented
};

// A command's effect (the last column of commands.def): whether it only
// computes a value from the stack and the variables, and how many entries
// it pops then.
enum CommandEffect { CHANGES = -1, BY_CODE = -2, READS0 = 0, READS1 = 1, READS2 = 2 };

namespace command_table {
constexpr int numbers[] = {
#define CMD(name, number, diagnostic, handler, family, effect) number,
#include "commands.def"
#undef CMD
};
constexpr bool in_order() {
  for (int i = 0; i < (int)(sizeof numbers / sizeof numbers[0]); i++)
    if (numbers[i] != i) return false;
  return true;
}
static_assert(in_order(), "commands.def numbers its rows from 0 without gaps");
}  // namespace command_table

// The effect column for `type`; CHANGES outside the table.
CommandEffect command_effect(int type);
