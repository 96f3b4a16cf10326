// Units of the core that no program text reaches directly: the checked pop,
// swap, the division and power rules, the trace line and the lookup modes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/zub.h"

namespace {

// Exercises the engine's stack, arithmetic handlers, symbol lookup and error reporting without
// compiling a program. SetUp puts the engine's global state back before each test, since the
// stack, the message level and the error results are shared by the whole process. Tests push
// entries or build a command by hand, call the engine, then check the popped values and the
// captured standard error. Cases that end the process run through EXPECT_EXIT, which executes them
// in a child process.
struct Core : ::testing::Test {
  void SetUp() override {
    // The buffer is allocated once and kept for the later tests of the process.
    if (!string) string = (char *)calloc(STRING_SIZE, 1);
    infolevel = L_WARNING;
    initialize();
    program_state = 3;
    // Cleared here because tests check these globals for exact values after an error.
    endreason = 0;
    exitcode = 0;
  }
  // runs one arithmetic command on two numbers and returns the result
  double arith(int type, double a, double b) {
    // The left operand goes first, so b is on top when the handler runs: arith(DBLDIV, 7, 2) is 7
    // / 2 = 3.5.
    push_number(a);
    push_number(b);
    Command c{};
    c.type = type;
    handlers[type](&c);
    return pop(stNUMBER)->value;
  }
};

TEST_F(Core, WrongKindGivesDefaultAndError) {
  // Popping the wrong kind does not hand out the string: the caller gets an entry of the kind it
  // asked for, with value 0, and the error is recorded in endreason and exitcode.
  push_string_copy("abc");
  testing::internal::CaptureStderr();
  StackEntry *e = pop(stNUMBER);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(e->kind, stNUMBER);
  EXPECT_EQ(e->value, 0);
  EXPECT_EQ(err, "---Error: expected a number but found a string\n");
  EXPECT_EQ(endreason, 1);
  EXPECT_EQ(exitcode, 1);
}

TEST_F(Core, PoppingTheRootThenPoppedTooMuch) {
  testing::internal::CaptureStderr();
  // Nothing has been pushed, so this pop meets the root itself. That is an ordinary error; the
  // next pop goes below the root and is fatal.
  pop(stNUMBER);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "---Error: expected a number but found the root of the stack\n");
  EXPECT_EXIT(pop(stNUMBER), ::testing::ExitedWithCode(1), "---Fatal: Popped too much.");
}

TEST_F(Core, PoppedStringsStayValidUntilTheNextPush) {
  push_string_copy("left");
  push_string_copy("right");
  // The right operand comes off first. Both texts are read after both pops, so the second pop must
  // not release the first text.
  StackEntry *r = pop(stSTRING);
  StackEntry *l = pop(stSTRING);
  EXPECT_STREQ((char *)l->text, "left");
  EXPECT_STREQ((char *)r->text, "right");
}

TEST_F(Core, SwapNeedsTwoEntries) {
  push_number(1);
  testing::internal::CaptureStderr();
  // The failed swap must leave the single 1 in place, as the pops at the end rely on it.
  swap();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "---Error: Nothing to swap on stack !\n");
  push_number(2);
  swap();
  EXPECT_EQ(pop(stNUMBER)->value, 1);
  EXPECT_EQ(pop(stNUMBER)->value, 2);
}

TEST_F(Core, DivisionByZeroGivesLargestDouble) {
  // Division by zero is reported as a note, which the level set in SetUp would hide.
  infolevel = L_NOTE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(arith(DBLDIV, 1, 0), DBL_MAX);
  // The sign of the dividend is not carried over: -1 / 0 is also the positive limit.
  EXPECT_EQ(arith(DBLDIV, -1, 0), DBL_MAX);
  // The divisor is not zero, but the quotient 1e310 exceeds the largest double.
  EXPECT_EQ(arith(DBLDIV, 1, 1e-310), DBL_MAX);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("---Note: Division by zero, set to 1.79769e+308\n"), std::string::npos);
  EXPECT_EQ(arith(DBLDIV, 7, 2), 3.5);
  EXPECT_EQ(endreason, 0);
}

TEST_F(Core, PowerRules) {
  EXPECT_EQ(arith(DBLPOW, -2, 3), -8);
  EXPECT_EQ(arith(DBLPOW, 2, 0.5), sqrt(2.0));
  struct {
    double a, b;
  } bad[] = {{0, 0}, {0, -1}, {-8, 1.0 / 3}};
  for (auto &c : bad) {
    // Reset in each round, otherwise the error of an earlier pair would satisfy the check below.
    endreason = 0;
    testing::internal::CaptureStderr();
    arith(DBLPOW, c.a, c.b);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("result is not a real number"), std::string::npos)
        << c.a << "^" << c.b;
    EXPECT_EQ(endreason, 1);
  }
}

TEST_F(Core, TraceShowsFiveEntriesAndTheRest) {
  infolevel = L_DEBUG;
  testing::internal::CaptureStderr();
  std_diag("executing", PUSHDBL, nullptr);
  // Six entries make the trace list the top five, newest first, and count the remaining one as +1.
  // The earlier trace, on an empty stack, has no list.
  for (int i = 1; i <= 6; i++) push_number(i);
  std_diag("executing", DBLADD, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "---Debug: executing 'PUSHDBL' \n"
            "---Debug: executing 'DBLADD' t[6,5,4,3,2;+1]b\n");
}

TEST_F(Core, LookupModesAndTheirTraces) {
  infolevel = L_DEBUG;
  testing::internal::CaptureStderr();
  // Mode 3 creates a missing symbol in the global list; mode 0 finds it again without creating.
  Symbol *g = get_sym("main.x", syNUMBER, 3);
  EXPECT_EQ(get_sym("main.x", syNUMBER, 0), g);
  pushsymlist();
  // Mode 4 looks in the innermost list alone, so the global main.x stays unseen until mode 2
  // creates a local one that hides it.
  EXPECT_EQ(get_sym("main.x", syNUMBER, 4), nullptr);
  Symbol *l = get_sym("main.x", syNUMBER, 2);
  EXPECT_NE(l, g);
  EXPECT_EQ(get_sym("main.x", syNUMBER, 1), g);  // the caller's scope is global here
  get_sym("main.a", syARRAY, 3);
  // Removes one symbol, the local main.x; main.a was created as a global and is not in this list.
  popsymlist();
  EXPECT_EQ(get_sym("main.x", syNUMBER, 0), g);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("---Debug: created global symbol main.x\n"), std::string::npos);
  EXPECT_NE(err.find("---Debug: found symbol 'main.x' after searching 2 symbol(s) in 1 stack(s)\n"),
            std::string::npos);
  EXPECT_NE(err.find("---Debug: created local symbol main.x\n"), std::string::npos);
  EXPECT_NE(err.find("---Debug: created global symbol main.a()\n"), std::string::npos);
  EXPECT_NE(err.find("---Debug: removed symbol list with 1 symbols\n"), std::string::npos);
}

// A name is looked up by its text wherever it lives: a buffer released and
// taken again for another name, or the text of a command's own name.
TEST_F(Core, LookupsGoByTheTextNotTheBuffer) {
  char *name = my_strdup("main.p");
  Symbol *p = get_sym(name, syNUMBER, 3);
  strcpy(name, "main.q");  // the same buffer, another text
  Symbol *q = get_sym(name, syNUMBER, 3);
  EXPECT_NE(p, q);
  EXPECT_STREQ(q->name, "main.q");
  // The buffer no longer holds this text, so finding p shows that the symbol kept its own copy of
  // the name.
  EXPECT_EQ(get_sym("main.p", syNUMBER, 0), p);
  strcpy(name, "main.r");
  EXPECT_EQ(get_sym(name, syNUMBER, 0), nullptr);
  my_free(name);
  Command *c = add_command(PUSHDBLSYM, "main.q");
  EXPECT_EQ(get_sym(c->name, syNUMBER, 0), q);
  EXPECT_EQ(command_sym(c, syNUMBER, 0), q);
  EXPECT_EQ(get_sym(c->name, sySTRING, 0), nullptr);  // same name, other type
}

TEST_F(Core, AnErrorNamesItsLineOnce) {
  libfile lib{};
  lib.path = (char *)"prog.zub";
  Command c{};
  c.line = 7;
  c.lib = &lib;
  current = &c;
  testing::internal::CaptureStderr();
  error(L_WARNING, "first");
  error(L_WARNING, "second");
  c.line = 8;
  error(L_WARNING, "third");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Warning in prog.zub, line 7: first\n"
            "---Warning: second\n"
            "---Warning in prog.zub, line 8: third\n");
  EXPECT_EQ(warning_count, 3);
  EXPECT_EQ(errorlevel, L_WARNING);
}

TEST_F(Core, MessagesBelowTheLevelAreNotCounted) {
  testing::internal::CaptureStderr();
  error(L_NOTE, "hidden");
  error(L_DEBUG, "hidden");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(note_count + debug_count, 0);
  // The later L_DEBUG message does not lower the level that L_NOTE had set.
  EXPECT_EQ(errorlevel, L_NOTE);  // reported, though not shown
}

TEST_F(Core, FatalAlwaysShowsAndExits) {
  infolevel = L_FATAL;
  EXPECT_EXIT(error(L_FATAL, "boom"), ::testing::ExitedWithCode(1),
              "---Fatal: boom\n---Immediate exit to system, due to a fatal error.");
}

}  // namespace
