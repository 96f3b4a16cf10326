// Units of the engine run on hand-built command lists: leaving switches with
// break levels and continue, returns inside switches, in-place string
// targets and the label index.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

#include "engine/engine.h"

namespace {

struct Engine : ::testing::Test {
  libfile lib{};
  void SetUp() override {
    if (!string) string = (char *)calloc(STRING_SIZE, 1);
    infolevel = L_WARNING;
    initialize();
    labelroot = labelhead = nullptr;
    lastdata = nullptr;
    lib.path = (char *)"t.zub";
    lib.short_name = (char *)"main";
    currlib = &lib;
    current_switch_id = 0;
    yylineno = 1;
    program_state = 3;
    endreason = 0;
    exitcode = 0;
    errorlevel = L_DEBUG;
  }
  Command *c(int type, const char *name = nullptr) { return add_command(type, name); }
  Command *label(const char *n, int type = LABEL) {
    Command *l = add_command(type, nullptr);
    l->operand = my_strdup(n);
    link_label(l);
    return l;
  }
  Command *jump(int type, const char *n) {
    Command *j = c(type);
    j->operand = my_strdup(n);
    return j;
  }
  void num(double v) { c(PUSHDBL)->operand = new double(v); }
  void str(const char *s) { c(PUSHSTR)->operand = my_strdup(s); }
  void mark(int s, int l) { c(BREAK_MARK)->iarg2 = s + 16 * l + 34; }
  void set(const char *var, double v) {
    num(v);
    c(POPDBLSYM, var);
  }
  // n := n + 1
  void increment(const char *var) {
    c(PUSHDBLSYM, var);
    num(1);
    c(DBLADD);
    c(POPDBLSYM, var);
  }
  // the head of a switch on a number, with its identity
  void switch_head(double value, int id) {
    c(PUSH_SWITCH_MARK);
    mark(0, 1);
    c(CONTINUE_CORRECTION);
    current_switch_id = id;
    num(value);
  }
  void case_head(double value) {
    mark(-1, 0);
    c(BREAK_HERE);
    num(value);
    c(SWITCH_COMPARE);
    c(DECIDE);
    c(MINOR_BREAK);
    mark(1, 0);
  }
  void switch_end(int outer_id) {
    mark(-1, 0);
    c(BREAK_HERE);
    mark(0, -1);
    c(BREAK_HERE);
    c(CLEAN_SWITCH_MARK);
    current_switch_id = outer_id;
  }
  std::string run() {
    c(END);
    testing::internal::CaptureStderr();
    run_it(nullptr);
    return testing::internal::GetCapturedStderr();
  }
  double var(const char *n) {
    Symbol *s = get_sym(n, syNUMBER, 0);
    return s ? s->value : 0;  // never assigned
  }
  int depth() {
    int n = 0;
    for (StackEntry *e = stackhead->next; e && e->kind != stROOT; e = e->next) n++;
    return n;
  }
};

// A break with a level count leaves that many loops or switches; every
// switch it leaves gives up its mark and value. The loop runs three times, so
// the cached form is exercised too.
void break_program(Engine &t, int levels) {
  t.label("main.top");
  t.switch_head(1, 1);
  t.case_head(1);
  t.switch_head(2, 2);
  t.case_head(2);
  t.c(BREAK)->iarg1 = levels;
  t.set("main.bad", 99);
  t.c(NEXT_CASE);
  t.switch_end(1);
  t.increment("main.inner_done");
  t.c(NEXT_CASE);
  t.switch_end(0);
  t.increment("main.n");
  t.c(PUSHDBLSYM, "main.n");
  t.num(3);
  t.c(LT);
  t.c(DECIDE);
  t.jump(GOTO, "main.out");
  t.jump(GOTO, "main.top");
  t.label("main.out");
  EXPECT_EQ(t.run(), "");
  EXPECT_EQ(t.var("main.n"), 3);
  EXPECT_EQ(t.var("main.bad"), 0);
  EXPECT_EQ(t.depth(), 0);
}

TEST_F(Engine, BreakLeavesTheInnerSwitch) {
  break_program(*this, 1);
  EXPECT_EQ(var("main.inner_done"), 3);
}

TEST_F(Engine, BreakTwoLeavesBothSwitches) {
  break_program(*this, 2);
  EXPECT_EQ(var("main.inner_done"), 0);
}

// continue inside a switch drops the switch's entries, so a loop that
// continues a thousand times leaves the stack as it found it and the gosub
// around it still returns.
TEST_F(Engine, ContinueInSwitchKeepsTheStackFlat) {
  jump(GOSUB, "main.sub");
  set("main.back", 1);
  c(END);
  label("main.sub");
  c(CONTINUE_HERE);
  mark(0, 1);
  label("main.top");
  increment("main.n");
  c(PUSHDBLSYM, "main.n");
  num(1000);
  c(GT);
  c(DECIDE);
  jump(GOTO, "main.go");
  c(BREAK);
  label("main.go");
  switch_head(5, 1);
  mark(-1, 0);  // default
  c(BREAK_HERE);
  c(CONTINUE);
  switch_end(0);
  jump(GOTO, "main.top");
  mark(0, -1);
  c(BREAK_HERE);
  c(RETURN);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(var("main.n"), 1001);
  EXPECT_EQ(var("main.back"), 1);
  EXPECT_EQ(depth(), 0);
}

// continue after a complete switch in the same loop body still finds its loop.
TEST_F(Engine, ContinueAfterAClosedSwitch) {
  c(CONTINUE_HERE);
  mark(0, 1);
  label("main.top");
  increment("main.n");
  c(PUSHDBLSYM, "main.n");
  num(5);
  c(GT);
  c(DECIDE);
  jump(GOTO, "main.go");
  c(BREAK);
  label("main.go");
  switch_head(1, 1);
  case_head(1);
  increment("main.cases");
  c(NEXT_CASE);
  switch_end(0);
  c(CONTINUE);
  set("main.bad", 1);
  jump(GOTO, "main.top");
  mark(0, -1);
  c(BREAK_HERE);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(var("main.n"), 6);
  EXPECT_EQ(var("main.cases"), 5);
  EXPECT_EQ(var("main.bad"), 0);
  EXPECT_EQ(depth(), 0);
}

// A gosub's return inside a switch cleans that switch only: the return
// address stays, also when the gosub itself was called from inside a switch.
TEST_F(Engine, GosubReturnInsideSwitchKeepsItsAddress) {
  switch_head(7, 1);
  mark(-1, 0);
  c(BREAK_HERE);
  jump(GOSUB, "main.sub");
  set("main.back", 1);
  switch_end(0);
  c(END);
  label("main.sub");
  switch_head(1, 2);
  case_head(1);
  Command *clean = c(CLEAN_SWITCH_MARK);
  clean->iarg2 = 1;
  c(RETURN);
  c(NEXT_CASE);
  switch_end(0);
  c(RETURN);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(var("main.back"), 1);
  EXPECT_EQ(depth(), 0);
}

// The target of a substring assignment is resolved when it is popped: a
// reassignment of the variable or an enlargement of the array in between
// cannot leave it pointing at released memory.
TEST_F(Engine, StringTargetFollowsItsVariable) {
  Symbol *s = get_sym("main.a$", sySTRING, 3);
  sym_set_string(s, "hello");
  push_string_target(s, -1, nullptr);
  sym_set_string(s, "xy");  // releases "hello"
  StackEntry *e = pop(stSTRING);
  EXPECT_EQ(e->text, s->payload);
  EXPECT_STREQ((char *)e->text, "xy");
  push_number(1);  // reusing the node must not release the variable's text
  EXPECT_STREQ(sym_string(s), "xy");

  // a never-assigned variable gets its own empty text
  Symbol *t = get_sym("main.t$", sySTRING, 3);
  push_string_target(t, -1, nullptr);
  e = pop(stSTRING);
  EXPECT_EQ(e->text, t->payload);
  EXPECT_STREQ((char *)e->text, "");
}

TEST_F(Engine, ElementTargetSurvivesEnlarging) {
  c(PUSHFREE);
  num(2);
  Command *d = c(DIM, "main.b$");
  d->iarg1 = -1;
  d->iarg2 = 'S';
  c(PUSHFREE);
  num(1);
  str("abc");
  Command *w = c(DOARRAY, "main.b$");
  w->iarg1 = -1;
  w->iarg2 = 3;
  c(PUSHFREE);
  num(1);
  Command *p = c(DOARRAY, "main.b$");
  p->iarg1 = -1;
  p->iarg2 = 4;
  c(PUSHFREE);
  num(2000);
  Command *d2 = c(DIM, "main.b$");
  d2->iarg1 = -1;
  d2->iarg2 = 'S';
  EXPECT_EQ(run(), "");
  ASSERT_EQ(depth(), 1);
  ArrayRecord *a = (ArrayRecord *)get_sym("main.b$", syARRAY, 0)->payload;
  ASSERT_EQ(a->bounds[0], 2001);
  StackEntry *e = pop(stSTRING);
  EXPECT_EQ(e->text, ((char **)a->elements)[1]);
  EXPECT_STREQ((char *)e->text, "abc");
}

TEST_F(Engine, LabelIndexKeepsChainOrderAndKinds) {
  for (int i = 0; i < 5000; i++) label(strf("main.l%d", i).c_str());
  Command *l = label("main.x");
  Command *f = label("main.x", USER_FUNCTION);
  c(PUSHSYMLIST);
  EXPECT_STREQ((char *)search_label("main.l4321", slLABEL)->operand, "main.l4321");
  EXPECT_EQ(search_label("main.x", slFUNCTION | slLABEL), l);  // the first created wins
  EXPECT_EQ(search_label("main.x", slFUNCTION), f);
  EXPECT_EQ(search_label("main.x", slSUBLINK), nullptr);
  // a link is resolved to the subroutine that follows it
  Command *link = label("main.g", cSUBLINK);
  Command *g = label("lib.g", USER_FUNCTION);
  EXPECT_EQ(search_label("main.g", slFUNCTION | slSUBLINK), g);
  EXPECT_EQ(link->next, g);
  // the part from '@' on may be ignored; labels linked later are found
  EXPECT_EQ(search_label("main.x@main.f", slLABEL), nullptr);
  EXPECT_EQ(search_label("main.x@main.f", slLABEL | slNOSUB), l);
  Command *late = label("main.late");
  EXPECT_EQ(search_label("main.late", slLABEL), late);
}

// on interrupt continue ignores the interrupt; on interrupt break makes the
// run stop with the interrupt's message at the next command.
TEST_F(Engine, OnInterruptContinueAndBreak) {
  Command *ignore = c(EXCEPTION);
  ignore->iarg1 = 0;
  handlers[EXCEPTION](ignore);
  raise(SIGINT);
  EXPECT_EQ(signal_arrived, 0);
  Command *stop = c(EXCEPTION);
  stop->iarg1 = 1;
  EXPECT_EXIT(
      {
        handlers[EXCEPTION](stop);
        raise(SIGINT);
        set("main.x", 1);
        c(END);
        run_it(nullptr);
      },
      ::testing::ExitedWithCode(1), "---Fatal in t.zub, line 1: keyboard interrupt, cannot proceed.");
  signal(SIGINT, SIG_DFL);
}

// Every library reads only its own DATA items, whatever their order in the
// command list; restore rewinds only the library it stands in.
TEST_F(Engine, DataIsReadPerLibrary) {
  libfile other{};
  other.path = (char *)"lib.zub";
  other.short_name = (char *)"lib";
  auto data = [&](double v) {
    Command *d = c(DATA);
    d->iarg2 = 'd';
    d->operand = new double(v);
    link_data(d);
  };
  auto read = [&](const char *var) {
    c(READDATA)->iarg2 = 'd';
    c(POPDBLSYM, var);
  };
  data(1);
  currlib = &other;
  data(2);
  read("lib.x");
  currlib = &lib;
  data(3);
  read("main.a");
  read("main.b");
  c(RESTORE)->operand = my_strdup("");
  read("main.c");
  currlib = &other;
  read("lib.y");
  EXPECT_EQ(run(), "---Error in lib.zub, line 1: run out of data items\n---Error: Program stopped due to an error\n");
  EXPECT_EQ(var("lib.x"), 2);
  EXPECT_EQ(var("main.a"), 1);
  EXPECT_EQ(var("main.b"), 3);
  EXPECT_EQ(var("main.c"), 1);
}

}  // namespace
