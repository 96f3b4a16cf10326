// The GUI families' tables: every row's argument kinds agree with what
// the dispatcher pops for it, and no command type or function code has
// two rows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "builtins/builtins.h"
#include "gui/bridge/rows.h"

namespace {

std::map<int, std::string> statement_owner, function_owner;
std::string faults;

void check_kinds(const char *what, const char *form, const char *args) {
  for (const char *p = args; *p; p++)
    if (*p != 's' && *p != 'n') faults += std::string(what) + " \"" + form + "\": kind '" + *p + "'\n";
}

void statement(const GuiStatementRow &r, const char *family) {
  check_kinds("statement", r.form, r.args);
  if (strlen(r.args) > 10) faults += std::string("statement \"") + r.form + "\": more than 10 arguments\n";
  if ((r.status == GuiStatus::built) != (r.run != nullptr))
    faults += std::string("statement \"") + r.form + "\": status and function disagree\n";
  auto [it, fresh] = statement_owner.emplace(r.type, family);
  if (!fresh) faults += "command type " + std::to_string(r.type) + " in " + it->second + " and " + family + "\n";
}

void function(const GuiFunctionRow &r, const char *family) {
  check_kinds("function", r.form, r.args);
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
  EXPECT_EQ(faults, "");
  EXPECT_GT(statement_owner.size(), 100u);  // the tables were read at all
  EXPECT_GT(function_owner.size(), 50u);
}

}  // namespace
