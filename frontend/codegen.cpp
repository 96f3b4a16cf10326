// Code generation at compile time: the routines the grammar actions call to
// append commands, the hidden labels on the value stack and the block counters.
#include <cstring>
#include <string>
#include <vector>

#include "../builtins/fcodes.h"
#include "../engine/engine.h"
#include "frontend.h"

// Number the next hidden label will take. It goes back to zero together with the label chain in
// reset_codegen; restarting it while old labels were still chained would hand out names such as
// ***0 twice.
int labelcount = 0;
Command *docuhead = nullptr, *docutail = nullptr;
int docucount = 0;

int function_type = 0;
// Heap string owned here: reset_codegen releases it, and create_endfunction copies it into its
// command.
char *current_function = nullptr;
int exported = 0;
int in_loop = 0;
int missing_endif, missing_next, missing_wend, missing_until, missing_loop, missing_endsub;
int missing_endif_line, missing_next_line, missing_wend_line, missing_until_line, missing_loop_line,
    missing_endsub_line;
int tileol = 0;

// Counts the ids handed out and is not lowered when a switch closes, so a later switch cannot
// share an id with an earlier one.
static int switch_count = 0;
static std::vector<int> switch_ids;

// Compile-time check for a LABEL, cSUBLINK or USER_FUNCTION command of
// exactly this name, through the label chain's index.
static bool label_defined(const char *name) {
  // All three kinds are searched at once, so a label and a subroutine cannot share one qualified
  // name.
  return search_label(name, slFUNCTION | slSUBLINK | slLABEL) != nullptr;
}

Command *create_named(int type, const char *name) { return add_command(type, name); }

void report_missing(int level, const char *message) {
  // Silent when no block is open. Otherwise one detail line follows the message, chosen in the
  // fixed order if, for, while, repeat, do and not by nesting: with an open if and an open for,
  // just the if is named. An open subroutine is not considered.
  if (missing_endif <= 0 && missing_next <= 0 && missing_wend <= 0 && missing_until <= 0 && missing_loop <= 0)
    return;
  error(level, message);
  if (missing_endif > 0)
    error(level, strf("if statement starting at line %d has seen no 'endif' yet", missing_endif_line));
  else if (missing_next > 0)
    error(level, strf("for-loop starting at line %d has seen no 'next' yet", missing_next_line));
  else if (missing_wend > 0)
    error(level, strf("while-loop starting at line %d has seen no 'wend' yet", missing_wend_line));
  else if (missing_until > 0)
    error(level, strf("repeat-loop starting at line %d has seen no 'until' yet", missing_until_line));
  else if (missing_loop > 0)
    error(level, strf("do-loop starting at line %d has seen no 'loop' yet", missing_loop_line));
}

// ---------------------------------------------------------------- hidden labels

static std::string new_label_name(void) { return strf("***%d", labelcount++); }

// The jump stores its destination as text and leaves the command's target unset, which is why it
// can be appended before the label exists.
static void append_jump(int type, const char *label) {
  Command *c = add_command(type, nullptr);
  c->operand = my_strdup(label);
}

static void append_label(const char *label) {
  Command *c = add_command(LABEL, label);
  c->operand = my_strdup(label);
  link_label(c);
}

// The entry gets its own copy of the name, separate from the copy held by the jump or label
// command.
static void push_label_entry(int kind, const std::string &name) {
  StackEntry *e = push();
  e->kind = kind;
  e->text = my_strdup(name.c_str());
}

// Opens a forward jump: the GOTO is appended now, and its label is placed later by poplabel. With
// labelcount at 7 this appends a GOTO to ***7 and leaves ***7 on the value stack. Pushes and pops
// must nest like the blocks they serve.
void pushlabel(void) {
  std::string n = new_label_name();
  append_jump(GOTO, n.c_str());
  push_label_entry(stLABEL, n);
}

void poplabel(void) {
  StackEntry *e = pop(stLABEL);
  append_label(e->text ? (const char *)e->text : "");
}

// Opens a backward jump, the reverse of pushlabel: the label is placed now, at the point to return
// to, and popgoto later appends the GOTO that leads back to it.
void pushgoto(void) {
  std::string n = new_label_name();
  append_label(n.c_str());
  push_label_entry(stGOTO, n);
}

void popgoto(void) {
  StackEntry *e = pop(stGOTO);
  append_jump(GOTO, e->text ? (const char *)e->text : "");
}

// Reserves a name without appending a command. matchgoto can then append jumps to it, and poplabel
// finally places the label.
void storelabel(void) { push_label_entry(stLABEL, new_label_name()); }

void matchgoto(void) {
  // The entry is read but not popped, so several jumps can share one label and poplabel still
  // finds it. Its kind is not tested: the caller must have the label's entry at this place.
  StackEntry *e = stackhead->next;
  append_jump(GOTO, (e && e->text) ? (const char *)e->text : "");
}

// ---------------------------------------------------------------- values

void create_pushdbl(double value) {
  Command *c = add_command(PUSHDBL, nullptr);
  // The operand is a pointer, so the number needs a heap cell of its own that lives as long as the
  // command.
  double *d = (double *)my_malloc(sizeof(double));
  *d = value;
  c->operand = d;
}

void create_pushstr(const char *text) {
  Command *c = add_command(PUSHSTR, nullptr);
  c->operand = my_strdup(text ? text : "");
}

// ---------------------------------------------------------------- jumps and subroutines

// Inside a subroutine jump targets are local to it.
static const char *jump_target(const char *label) { return function_type ? dotify(label, 1) : label; }

void create_goto(const char *label) { append_jump(GOTO, jump_target(label)); }

void create_gosub(const char *label) { append_jump(GOSUB, jump_target(label)); }

// Unlike goto and gosub, the name is used as given and not made local to the enclosing subroutine.
void create_call(const char *name) { append_jump(CALL, name); }

void create_label(const char *name, int type) {
  // A duplicate is reported and no command is appended, so the first definition stays the one in
  // the chain.
  if (label_defined(name)) {
    error(L_ERROR, strf("duplicate %s '%s'", type == USER_FUNCTION ? "subroutine" : "label", strip(name)));
    return;
  }
  Command *c = add_command(type, name);
  c->operand = my_strdup(name);
  link_label(c);
}

void create_sublink(const char *name) {
  if (!inlib) return;
  const char *dot = strchr(name, '.');
  // Everything before the first dot is replaced by main: both lib.foo and plain foo become
  // main.foo, while a.b.c becomes main.b.c.
  std::string link = std::string("main") + (dot ? dot : std::string(".") + name);
  if (label_defined(link.c_str())) {
    error(L_ERROR, strf("duplicate subroutine '%s'", strip(link.c_str())));
    return;
  }
  Command *c = add_command(cSUBLINK, link.c_str());
  c->operand = my_strdup(link.c_str());
  link_label(c);
}

void create_makelocal(const char *name, int type) { add_command(MAKELOCAL, name)->iarg1 = type; }

void create_makestatic(const char *name, int type) { add_command(MAKESTATIC, name)->iarg1 = type; }

void create_numparam(void) { add_command(NUMPARAM, dotify("numparams", 0)); }

void create_require(int kind) { add_command(REQUIRE, nullptr)->iarg1 = kind; }

void create_retval(int supplied, int returns) {
  Command *c = add_command(RETVAL, nullptr);
  c->iarg1 = supplied;
  c->iarg2 = returns;
}

// Must run while current_function is still set, since its name becomes the operand; with none set
// the operand is an empty string.
void create_endfunction(void) {
  Command *c = add_command(END_FUNCTION, nullptr);
  c->operand = my_strdup(current_function ? current_function : "");
  link_label(c);
}

// ---------------------------------------------------------------- arrays

void create_dim(const char *name, int kind) {
  // The kind goes into iarg2 here, whereas ARRAYLINK and PUSHARRAYREF carry theirs in iarg1.
  Command *c = add_command(DIM, name);
  c->iarg1 = -1;
  c->iarg2 = kind;
}

void create_doarray(const char *name, int mode) {
  Command *c = add_command(DOARRAY, name);
  c->iarg1 = -1;
  c->iarg2 = mode;
}

void create_arraylink(const char *name, int kind) { add_command(ARRAYLINK, name)->iarg1 = kind; }

void create_pusharrayref(const char *name, int kind) { add_command(PUSHARRAYREF, name)->iarg1 = kind; }

// ---------------------------------------------------------------- functions and operators

void create_function(int code) { add_command(FUNCTION, nullptr)->iarg1 = code; }

void create_dblrelop(int op) {
  // Two-character operators arrive as one: '{' is less-or-equal and '}' is greater-or-equal. An
  // operator not listed leaves the test for equality.
  int t = EQ;
  switch (op) {
    case '<': t = LT; break;
    case '>': t = GT; break;
    case '{': t = LE; break;
    case '}': t = GE; break;
    case '=': t = EQ; break;
    case '!': t = NE; break;
  }
  add_command(t, nullptr);
}

void create_strrelop(int op) {
  int t = STREQ;
  switch (op) {
    case '<': t = STRLT; break;
    case '>': t = STRGT; break;
    case '{': t = STRLE; break;
    case '}': t = STRGE; break;
    case '=': t = STREQ; break;
    case '!': t = STRNE; break;
  }
  add_command(t, nullptr);
}

// Whatever is neither '&' nor '|' becomes NOT.
void create_boole(int op) { add_command(op == '&' ? AND : op == '|' ? OR : NOT, nullptr); }

void create_changestring(int code) { add_command(CHANGESTRING, nullptr)->iarg1 = code; }

// Kinds 's' and 'd' select POKE and all others POKEFILE; either way the kind is passed on in
// iarg2.
void create_poke(int kind) { add_command((kind == 's' || kind == 'd') ? POKE : POKEFILE, nullptr)->iarg2 = kind; }

// ---------------------------------------------------------------- control structures

void create_break_mark(int switch_levels, int loop_levels) {
  // A negative loop_levels lowers the count again when a loop closes.
  in_loop += loop_levels;
  // Packs both changes into one number, each raised by 2 (34 is 2 * 16 + 2) so that small negative
  // values fit. Levels 0 and 1 give 50, which is 3 * 16 + 2; levels -1 and 0 give 33, which is 2 *
  // 16 + 1. The switch part must stay between -2 and 13, or it spills into the loop part.
  add_command(BREAK_MARK, nullptr)->iarg2 = switch_levels + 16 * loop_levels + 34;
}

void create_clean_switch_mark(int keep, int to_return) {
  Command *c = add_command(CLEAN_SWITCH_MARK, nullptr);
  c->iarg1 = keep;
  c->iarg2 = to_return;
}

void push_switch_id(void) {
  switch_ids.push_back(current_switch_id);
  // Ids start at 1, leaving 0 for code outside a switch. If switch 1 contains switch 2, closing
  // the inner one restores 1, and the next switch opened gets 3.
  current_switch_id = ++switch_count;
}

void pop_switch_id(void) {
  if (switch_ids.empty()) {
    current_switch_id = 0;
    return;
  }
  current_switch_id = switch_ids.back();
  switch_ids.pop_back();
}

// ---------------------------------------------------------------- data, execute, interrupts

void create_readdata(int kind) { add_command(READDATA, nullptr)->iarg2 = kind; }

void create_dbldata(double value) {
  Command *c = add_command(DATA, nullptr);
  double *d = (double *)my_malloc(sizeof(double));
  *d = value;
  c->operand = d;
  // The tag tells what the untyped operand points to: 'd' for a double, 's' for a string as in
  // create_strdata.
  c->iarg2 = 'd';
  link_data(c);
}

void create_strdata(const char *text) {
  Command *c = add_command(DATA, nullptr);
  c->operand = my_strdup(text ? text : "");
  c->iarg2 = 's';
  link_data(c);
}

void create_restore(const char *label) {
  Command *c = add_command(RESTORE, nullptr);
  c->operand = my_strdup(label ? label : "");
}

void create_execute(int is_string) {
  Command *c = add_command(is_string ? EXECUTE2 : EXECUTE, nullptr);
  // The operand is the current library's short name plus a dot, or "main." when there is no
  // library or it has no short name.
  std::string prefix = std::string(currlib && currlib->short_name ? currlib->short_name : "main") + ".";
  c->operand = my_strdup(prefix.c_str());
}

void create_exception(int flag) { add_command(EXCEPTION, nullptr)->iarg1 = flag; }

// ---------------------------------------------------------------- input, output, terminal

void create_myopen(int flags) { add_command(OPEN, nullptr)->iarg2 = flags; }

void create_myread(int kind, int eol) {
  Command *c = add_command(READ, nullptr);
  c->iarg2 = kind;
  c->iarg1 = eol;
}

void create_colour(int kind) { add_command(COLOUR, nullptr)->iarg1 = kind; }

void create_pps(int type, int input) {
  Command *c = add_command(type, nullptr);
  // For other command types the input argument is ignored.
  if (type == cPUSHSTREAM) c->iarg1 = input;
}

void create_print(int kind) { add_command(PRINT, nullptr)->iarg2 = kind; }

void create_docu(const char *text) {
  // Documentation lines inside a library are dropped; those of the main program are chained in
  // source order.
  if (inlib) return;
  Command *c = add_command(DOCU, nullptr);
  c->operand = my_strdup(text ? text : "");
  if (docutail)
    docutail->next_link = c;
  else
    docuhead = c;
  docutail = c;
  docucount++;
}

// ---------------------------------------------------------------- reset

void reset_codegen(void) {
  // Only the chain pointers are cleared; the commands they led to are not released here.
  labelroot = labelhead = lastdata = nullptr;
  labelcount = 0;
  docuhead = docutail = nullptr;
  docucount = 0;
  function_type = 0;
  my_free(current_function);
  current_function = nullptr;
  exported = in_loop = 0;
  missing_endif = missing_next = missing_wend = missing_until = missing_loop = missing_endsub = 0;
  missing_endif_line = missing_next_line = missing_wend_line = missing_until_line = missing_loop_line =
      missing_endsub_line = 0;
  tileol = 0;
  switch_count = 0;
  // Cleared along with the current id, so that the next compilation starts outside any switch.
  switch_ids.clear();
  current_switch_id = 0;
}
