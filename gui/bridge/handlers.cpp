// The GUI command handler and the GUI function dispatcher: each reads its
// family's row, pops the arguments by the row's kinds, records the current
// line and file and runs the row. Forms whose widgets are not built yet,
// and those this system does not offer, end the program with a GUI error.
#include <cstring>
#include <string>
#include <vector>

#include "../../builtins/builtins.h"
#include "../../engine/handlers.h"
#include "../../engine/zub.h"
#include "bridge.h"
#include "rows.h"
#include "zubinterface.h"

namespace {

// Looks up the row for a GUI command or function code and acts on its status.
// register_gui_handlers must run first: it fills statement_of and function_of from the ten family
// tables listed here, and a family left out of the list stays unknown to the dispatcher.
// Statements pop their arguments from the stack themselves, while functions receive theirs ready
// in args. Both record the source position before running the row, so an error names the right
// line.
const GuiFamilyRows *const families[] = {&windows_rows,  &views_rows, &drawing_rows,  &bitmaps_rows,
                                         &controls_rows, &lists_rows, &menus_rows,    &textedit_rows,
                                         &services_rows, &messages_rows};

// "main" is a marker, not a path: SetCurrentLineNumber replaces it with the main file name. A
// library is named by its path, or by its short name when it has no path.
const char *file_of(Command *c) {
  if (!c->lib || !c->lib->short_name || !strcmp(c->lib->short_name, "main")) return "main";
  return c->lib->path ? c->lib->path : c->lib->short_name;
}

ZubInterface *app_at(Command *c) {
  zi_SetCurrentLineNumber(c->line, file_of(c), zub);
  if (!zub) error(L_FATAL, "no application object for the graphical interface");
  return zub;
}

// An empty slot means that no family has a row for the command.
const GuiStatementRow *statement_of[LAST_COMMAND + 1];
std::vector<const GuiFunctionRow *> function_of;

}  // namespace

void run::gui_statement(Command *cmd) {
  const GuiStatementRow *row = statement_of[cmd->type];
  if (!row) {
    run::not_implemented(cmd);
    return;
  }
  // A row's kinds string may hold at most ten letters; draw curve uses nine, for eight numbers and
  // a target.
  GuiArg a[10];
  int n = (int)strlen(row->args);
  // The last argument is on top of the stack, so "sn" pops the number first and then the string.
  for (int i = n - 1; i >= 0; i--) {
    StackEntry *e = pop(row->args[i] == 's' ? stSTRING : stNUMBER);
    a[i].n = e->value;
    a[i].s = (row->args[i] == 's' && e->text) ? (const char *)e->text : "";
  }
  if (endreason == ENDED_BY_ERROR) return;  // a wrong kind was reported
  ZubInterface *app = app_at(cmd);
  switch (row->status) {
    case GuiStatus::built: row->run(a, app); break;
    // No break is needed here or in the next case: ErrorGen ends in ExitRequested, which never
    // returns.
    case GuiStatus::not_yet: app->ErrorGen(strf("The statement \"%s\" is not implemented yet", row->form));
    case GuiStatus::unavailable: app->ErrorGen("zub was not compiled with this command!");
    case GuiStatus::does_nothing: break;
  }
}

void register_gui_handlers(void) {
  for (const GuiFamilyRows *f : families) {
    for (size_t i = 0; i < f->nstatements; i++) {
      const GuiStatementRow &s = f->statements[i];
      statement_of[s.type] = &s;
    }
    for (size_t i = 0; i < f->nfunctions; i++) {
      const GuiFunctionRow &r = f->functions[i];
      // Grows to fit the code: code 40 in an empty table gives 41 slots, the new ones null until a
      // row is entered.
      if ((size_t)r.code >= function_of.size()) function_of.resize((size_t)r.code + 1);
      function_of[(size_t)r.code] = &r;
    }
    for (size_t i = 0; i < f->nmetrics; i++) set_peek_metric(f->metrics[i].key, f->metrics[i].fn);
  }
  set_peek_text("refsreceived", [] { return std::string(refsRec ? refsRec : ""); });
}

void gui_function(Command *cmd, int code, StackEntry **args, int nargs) {
  const GuiFunctionRow *row = (code >= 0 && (size_t)code < function_of.size()) ? function_of[(size_t)code] : nullptr;
  if (!row) {
    error(L_ERROR, "zub was not compiled with this command!");
    push_number(0);
    return;
  }
  ZubInterface *app = app_at(cmd);
  switch (row->status) {
    case GuiStatus::built: row->run(args, nargs, app); break;
    case GuiStatus::not_yet: app->ErrorGen(strf("The function \"%s\" is not implemented yet", row->form));
    case GuiStatus::unavailable: app->ErrorGen("zub was not compiled with this command!");
    // The expression around a function needs a value, so a row that does nothing still pushes 0.
    case GuiStatus::does_nothing: push_number(0); break;
  }
}

void gui_each_row(void (*statement)(const GuiStatementRow &, const char *family),
                  void (*function)(const GuiFunctionRow &, const char *family)) {
  for (const GuiFamilyRows *f : families) {
    for (size_t i = 0; i < f->nstatements && statement; i++) statement(f->statements[i], f->family);
    for (size_t i = 0; i < f->nfunctions && function; i++) function(f->functions[i], f->family);
  }
}
