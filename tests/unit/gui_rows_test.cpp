// The GUI families' tables: every row's argument kinds agree with what
// the dispatcher pops for it, every GUI command type and function code has
// exactly one row, and no other has one.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "builtins/builtins.h"
#include "gui/bridge/rows.h"

namespace {

// Walks the GUI rows once and then checks them against the two definition tables. The callbacks
// statement and function examine one row at a time, append complaints to faults and note the row's
// family in the owner maps. The test then expands the command and function tables against those
// maps, so the walk has to come first. Complaints pile up as text instead of stopping the run, and
// one run therefore lists them together.
std::map<int, std::string> statement_owner, function_owner;
std::string faults;

void check_kinds(const char *what, const char *form, const char *args) {
  for (const char *p = args; *p; p++)
    if (*p != 's' && *p != 'n') faults += std::string(what) + " \"" + form + "\": kind '" + *p + "'\n";
}

void statement(const GuiStatementRow &r, const char *family) {
  check_kinds("statement", r.form, r.args);
  if (strlen(r.args) > 10) faults += std::string("statement \"") + r.form + "\": more than 10 arguments\n";
  // Holds both ways: a built row needs a function to run, and a row of another status must have a
  // null one.
  if ((r.status == GuiStatus::built) != (r.run != nullptr))
    faults += std::string("statement \"") + r.form + "\": status and function disagree\n";
  // emplace keeps the first entry for a type, so on a duplicate it->second still names the earlier
  // family and the message can give both.
  auto [it, fresh] = statement_owner.emplace(r.type, family);
  if (!fresh) faults += "command type " + std::to_string(r.type) + " in " + it->second + " and " + family + "\n";
}

void function(const GuiFunctionRow &r, const char *family) {
  check_kinds("function", r.form, r.args);
  // Functions must match the popped count exactly, while statements above only have an upper
  // limit.
  if ((int)strlen(r.args) != function_arg_count(r.code))
    faults += std::string("function \"") + r.form + "\": " + std::to_string(strlen(r.args)) +
              " arguments, the dispatcher pops " + std::to_string(function_arg_count(r.code)) + "\n";
  if (!function_code_assigned(r.code)) faults += std::string("function \"") + r.form + "\": unassigned code\n";
  if ((r.status == GuiStatus::built) != (r.run != nullptr))
    faults += std::string("function \"") + r.form + "\": status and function disagree\n";
  auto [it, fresh] = function_owner.emplace(r.code, family);
  if (!fresh) faults += "function code " + std::to_string(r.code) + " in " + it->second + " and " + family + "\n";
}

TEST(GuiRows, AgreeWithTheDispatcher) {
  gui_each_row(statement, function);
  std::string gui_types, other_types;
// Expanded once per command: name serves as the map key and, through #name, as the text reported.
// The first test finds GUI commands without a row, the second rows that belong to another family.
#define CMD(name, number, diagnostic, handler, family, effect)       \
  if (std::string(#family) == "gui" && !statement_owner.count(name)) \
    gui_types += #name " ";                                          \
  if (std::string(#family) != "gui" && statement_owner.count(name)) other_types += #name " ";
#include "engine/commands.def"
#undef CMD
// Pasting FN_ and the family gives the constant to compare. A fault is noted when just one side is
// true: a GUI function without a row, or a row for a function of another family.
#define FN(name, number, arguments, family, effect)           \
  if ((FN_##family == FN_GUI) != (function_owner.count(name) == 1)) \
    faults += "function code " #name ": GUI family and rows disagree\n";
#define FN_GAP(number, arguments)
#include "builtins/functions.def"
#undef FN
#undef FN_GAP
  EXPECT_EQ(faults, "");
  EXPECT_EQ(gui_types, "") << "GUI command types without a row";
  EXPECT_EQ(other_types, "") << "rows for command types of other families";
}

}  // namespace
