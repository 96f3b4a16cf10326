// Units of the built-in command handlers: arguments pushed as the compiled
// program would, the handler run, the result and the stack checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "builtins/builtins.h"
#include "engine/engine.h"
#include "running.h"

namespace {

// One argument of a built-in call. The implicit constructors let a braced list mix numbers and
// strings, as in {"hello", 2, 3}; is_string decides which of the two value fields push_args reads.
struct Arg {
  bool is_string;
  double num;
  const char *str;
  Arg(double d) : is_string(false), num(d), str(nullptr) {}
  // The exact match for int is needed: a literal 0 converts equally well to double and to a null
  // const char pointer, so str(fCHR, {0}) would be ambiguous without it.
  Arg(int i) : is_string(false), num(i), str(nullptr) {}
  Arg(const char *s) : is_string(true), num(0), str(s) {}
};

// The helpers all work on the interpreter's one global stack: push_args lays down operands, run
// calls a handler on them, and num or str pops the result. start_running() comes before each test.
struct Builtins : ::testing::Test {
  void SetUp() override { start_running(); }
  // Calls the handler straight from the table with a zeroed command. iarg1 carries the function
  // code for FUNCTION and CHANGESTRING, iarg2 the type letter of the value for POKE.
  void run(int type, int iarg1 = 0, int iarg2 = 0) {
    Command c{};
    c.type = type;
    c.iarg1 = iarg1;
    c.iarg2 = iarg2;
    handlers[type](&c);
  }
  // Pushes in list order, so the last argument ends on top, where a handler pops it first.
  void push_args(std::initializer_list<Arg> args) {
    for (const Arg &a : args) {
      if (a.is_string)
        push_string_copy(a.str);
      else
        push_number(a.num);
    }
  }
  // Pops exactly one entry, so a handler that left an argument behind is noticed by a later
  // stack_empty().
  double num(int code, std::initializer_list<Arg> args) {
    push_args(args);
    run(FUNCTION, code);
    return pop(stNUMBER)->value;
  }
  // A null text counts as empty. The result is copied into a std::string at once, so it does not
  // depend on what later pushes do with the entry.
  std::string str(int code, std::initializer_list<Arg> args) {
    push_args(args);
    run(FUNCTION, code);
    StackEntry *e = pop(stSTRING);
    return e->text ? (const char *)e->text : "";
  }
  // The root entry marks the bottom of the stack; meeting it right next to the head means nothing
  // is left.
  bool stack_empty() { return stackhead->next->kind == stROOT; }
};

TEST_F(Builtins, ArgumentCounts) {
  // Pairs of function code and expected argument count, mostly taken where the count changes: 65
  // takes one argument and 66 two, 112 takes three and 113 four. Codes outside the table give -1.
  int want[][2] = {{0, 0}, {7, 0}, {9, 1}, {65, 1}, {66, 2}, {99, 2}, {100, 3}, {112, 3},
                   {113, 4}, {119, 4}, {120, 5}, {121, 5}, {122, 6}, {123, 6}, {124, -1}, {-1, -1}};
  for (auto &w : want) EXPECT_EQ(function_arg_count(w[0]), w[1]) << w[0];
  // Having an argument count does not mean that a function exists: 65, 99, 112, 119 and 121 have
  // counts above but are unassigned.
  for (int c : {8, 65, 99, 112, 119, 121, 124, 500, -3}) EXPECT_FALSE(function_code_assigned(c)) << c;
}

TEST_F(Builtins, NumericFunctions) {
  // For one-argument functions b is only a filler. fMOD keeps the sign of its first operand (-7
  // mod 3 is -1, 7 mod -3 is 1) and returns that operand when the divisor is 0. The bit functions
  // drop fractions first, so 12.9 and 10 become 12 and 10, giving 8. Operands such as 5e9 catch a
  // detour through 32-bit integers.
  struct Case {
    int code;
    double a, b, want;
  } cases[] = {
      {fINT, 2.7, 0, 2},     {fINT, -2.7, 0, -2},    {fINT, 5e12 + 0.5, 0, 5e12},
      {fFRAC, -2.5, 0, -0.5}, {fFRAC, 2.5, 0, 0.5},  {fMOD, 7, 3, 1},
      {fMOD, -7, 3, -1},     {fMOD, 7, -3, 1},       {fMOD, 7.5, 2, 1.5},
      {fMOD, 7, 0, 7},       {fMOD, 5e9, 2, 0},      {fMOD, 5e9 + 1, 2, 1},
      {fMOD, 1e20, 3, 1},    {fMOD, 3e9, 7e8, 2e8},  {fAND, 12.9, 10, 8},
      {fOR, 1, 2, 3},        {fEOR, 5, 1, 4},        {fAND, -1, 255, 255},
      {fSIG, 0, 0, 0},       {fSIG, -0.001, 0, -1},  {fSIG, 3, 0, 1},
      {fSIG, NAN, 0, 0},     {fMIN, 2, 2, 2},        {fMAX, 2, 2, 2},
      {fMIN, 1, 2, 1},       {fMAX, 1, 2, 2},        {fLOG2, 8, 2, 3},
      {fSQR, -3, 0, 9},      {fABS, -4, 0, 4},       {fSQRT, 16, 0, 4},
      {fEXP, 0, 0, 1},       {fLOG, 1, 0, 0},        {fSIN, 0, 0, 0},
      {fCOS, 0, 0, 1},       {fTAN, 0, 0, 0},        {fASIN, 0, 0, 0},
      {fACOS, 1, 0, 0},      {fATAN, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // The table of argument counts decides how many operands are pushed; pushing b for a
    // one-argument function would leave a stray entry on the stack.
    double got = function_arg_count(c.code) == 2 ? num(c.code, {c.a, c.b}) : num(c.code, {c.a});
    EXPECT_DOUBLE_EQ(got, c.want) << "code " << c.code << " a " << c.a << " b " << c.b;
  }
  EXPECT_DOUBLE_EQ(num(fATAN2, {1, 1}), M_PI / 4);
  EXPECT_TRUE(std::isnan(num(fSQRT, {-1})));
  EXPECT_TRUE(std::isinf(num(fLOG, {0})));
  // EXPECT_DOUBLE_EQ takes -0 and 0 as equal, so the sign bit is tested on its own.
  EXPECT_FALSE(std::signbit(num(fMOD, {-4, 2})));  // no "-0"
  EXPECT_TRUE(stack_empty());
}

TEST_F(Builtins, RandomNumbersStayInRange) {
  // Both ends of the range are allowed. ASSERT stops at the first bad value instead of reporting
  // thousands.
  for (int i = 0; i < 2000; i++) {
    double r = num(fRAN, {});
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 1);
    double r10 = num(fRAN2, {10});
    ASSERT_GE(r10, 0);
    ASSERT_LE(r10, 10);
  }
}

TEST_F(Builtins, StringFunctionsInSourceOrder) {
  EXPECT_EQ(str(fLEFT, {"hello", 2}), "he");
  EXPECT_EQ(str(fRIGHT, {"hello", 2}), "lo");
  // Positions count from 1, so starting at 2 drops only the "h".
  EXPECT_EQ(str(fMID, {"hello", 2}), "ello");
  EXPECT_EQ(str(fMID2, {"hello", 2, 3}), "ell");
  EXPECT_EQ(num(fINSTR, {"hello", "l"}), 3);
  // The start position itself is searched: from 4 the second "l" is found at 4. Backwards from 3,
  // fRINSTR2 likewise finds the first "l" at 3.
  EXPECT_EQ(num(fINSTR2, {"hello", "l", 4}), 4);
  EXPECT_EQ(num(fRINSTR, {"hello", "l"}), 4);
  EXPECT_EQ(num(fRINSTR2, {"hello", "l", 3}), 3);
  EXPECT_EQ(num(fLEN, {"hello"}), 5);
  EXPECT_EQ(num(fASC, {""}), 0);
  // The byte must be read as unsigned; a signed char would give -1.
  EXPECT_EQ(num(fASC, {"\xff"}), 255);
  EXPECT_EQ(str(fCHR, {65.9}), "A");
  EXPECT_EQ(str(fCHR, {0}), "");
  EXPECT_EQ(str(fTRIM, {"  a b  "}), "a b");
  EXPECT_EQ(str(fUPPER, {"abc"}), "ABC");
  // Without a format a number has six significant digits, so 1234567 is rounded into exponent
  // form.
  EXPECT_EQ(str(fSTR, {1234567}), "1.23457e+06");
  EXPECT_EQ(str(fSTR2, {3.14159, "##.##"}), " 3.14");
  // The first separator replaces the commas and the second the decimal point.
  EXPECT_EQ(str(fSTR3, {1234.5, "#,###.##", ".,"}), "1.234,50");
  EXPECT_EQ(str(fHEX, {255}), "ff");
  EXPECT_EQ(str(fBIN, {5}), "101");
  EXPECT_EQ(num(fDEC, {"ff"}), 255);
  EXPECT_EQ(num(fDEC2, {"101", 2}), 5);
  EXPECT_TRUE(stack_empty());
}

// A failing function must still take its arguments and push a result of the expected type, or the
// following commands of a program would find the stack shifted. Here that is an empty string or 0.
TEST_F(Builtins, ErrorsStillLeaveOneResult) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(str(fCHR, {256}), "");
  EXPECT_EQ(str(fCHR, {-1}), "");
  EXPECT_EQ(str(fSTR2, {1, "%5d"}), "");
  EXPECT_EQ(num(8, {}), 0);
  EXPECT_EQ(num(65, {"x"}), 0);
  EXPECT_EQ(num(500, {}), 0);
  // The whole text is compared, so number and order of messages count too. The byte \xb4 is a
  // Latin-1 accent, not UTF-8.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Error: can\xb4t convert 256 to character\n"
            "---Error: can\xb4t convert -1 to character\n"
            "---Error: '%5d' is not a valid format\n"
            "---Error: function called but not implemented\n"
            "---Error: function called but not implemented\n"
            "---Error: function called but not implemented\n");
  EXPECT_TRUE(stack_empty());
}

TEST_F(Builtins, ConcatAndGlob) {
  push_args({"ab", "cd"});
  run(CONCAT);
  EXPECT_STREQ((const char *)pop(stSTRING)->text, "abcd");
  push_args({"abc", "?b?"});
  run(GLOB);
  // The pattern has to cover the whole text: "?b?" fits "abc", while "*b" fails below because of
  // the final "c".
  EXPECT_EQ(pop(stNUMBER)->value, 1);
  push_args({"abc", "*b"});
  run(GLOB);
  EXPECT_EQ(pop(stNUMBER)->value, 0);
}

// A string variable with its own text, pushed as a reference the way the
// compiled program does for in-place changes.
Symbol *string_var(const char *name, const char *text) {
  Symbol *s = get_sym(name, sySTRING, 3);
  sym_set_string(s, text);
  return s;
}
// Unlike push_args, this hands over the variable itself, so that a handler can write its result
// back.
void push_ref(Symbol *s) { push_string_target(s, -1, nullptr); }

TEST_F(Builtins, ChangeStringEditsTheVariableInPlace) {
  Symbol *a = string_var("main.a$", "hello");
  // Remembered to show below that the edit reuses the variable's buffer instead of allocating a
  // new one.
  char *own = (char *)a->payload;
  push_ref(a);
  // Two characters from position 2 are replaced, so only "XY" of "XYZ" is used and the length
  // stays five.
  push_args({2, 2, "XYZ"});
  run(CHANGESTRING, fMID2);
  EXPECT_STREQ(sym_string(a), "hXYlo");
  EXPECT_EQ(a->payload, own);
  push_ref(a);
  push_args({2, "XYZ"});
  run(CHANGESTRING, fRIGHT);
  EXPECT_STREQ(sym_string(a), "hXYXY");
  push_ref(a);
  // The new text is shorter than the requested three characters, so only one is overwritten:
  // "hXYXY" becomes "AXYXY".
  push_args({3, "A"});
  run(CHANGESTRING, fLEFT);
  push_number(1);  // a later push must not release the variable's text
  pop(stNUMBER);
  EXPECT_STREQ(sym_string(a), "AXYXY");
  EXPECT_TRUE(stack_empty());
}

// Both commands return the first piece and leave the rest in the variable. Token skips leading
// blanks; split keeps empty fields, so "a,,b" leaves ",b" with its empty second field.
TEST_F(Builtins, TokenAltTakesTheFirstToken) {
  Symbol *a = string_var("main.a$", "  one two");
  push_ref(a);
  run(TOKENALT);
  EXPECT_STREQ((const char *)pop(stSTRING)->text, "one");
  EXPECT_STREQ(sym_string(a), "two");
  Symbol *b = string_var("main.b$", "a,,b");
  push_ref(b);
  push_args({","});
  run(SPLITALT2);
  EXPECT_STREQ((const char *)pop(stSTRING)->text, "a");
  EXPECT_STREQ(sym_string(b), ",b");
  // Reuses the stack after the pop, to show that the variable's text was not released with the
  // entry.
  push_number(0);
  pop(stNUMBER);
  EXPECT_STREQ(sym_string(b), ",b");
  // A variable that was never assigned must act as an empty string.
  Symbol *never = get_sym("main.never$", sySTRING, 3);
  push_ref(never);
  run(TOKENALT);
  EXPECT_STREQ((const char *)pop(stSTRING)->text, "");
  EXPECT_STREQ(sym_string(never), "");
}

// bounds[0] is the number of elements, so indexes run from 0 to size - 1. Each element gets its
// own allocated text, so one can be replaced or released without touching another.
ArrayRecord *string_array(const char *name, int size) {
  Symbol *s = get_sym(name, syARRAY, 3);
  ArrayRecord *ar = (ArrayRecord *)calloc(1, sizeof(ArrayRecord));
  ar->kind = 's';
  ar->dims = 1;
  ar->bounds[0] = size;
  char **el = (char **)my_malloc(size * sizeof(char *));
  for (int i = 0; i < size; i++) el[i] = my_strdup("old");
  ar->elements = el;
  s->payload = ar;
  return ar;
}
// The array is passed by name and looked up by the handler, which is how TokenErrors can name one
// that does not exist.
void push_array_ref(const char *name) {
  StackEntry *e = push();
  e->kind = stSTRINGARRAYREF;
  e->text = my_strdup(name);
}
std::string element(ArrayRecord *ar, int i) { return ((char **)ar->elements)[i]; }

TEST_F(Builtins, TokenAndSplitRefillTheArray) {
  ArrayRecord *ar = string_array("main.t$", 20);
  push_args({"  a  b  "});
  push_array_ref("main.t$");
  run(TOKEN);
  EXPECT_EQ(pop(stNUMBER)->value, 2);
  // Pieces are stored from index 1 and element 0 is emptied, so two tokens need a bound of 3. The
  // record stays the same one while its elements are replaced, so ar remains usable.
  ASSERT_EQ(ar->bounds[0], 3);
  EXPECT_EQ(element(ar, 0), "");
  EXPECT_EQ(element(ar, 1), "a");
  EXPECT_EQ(element(ar, 2), "b");

  push_args({"  a  b  "});
  push_array_ref("main.t$");
  push_args({" "});
  run(SPLIT2);
  // Each single blank separates: six blanks make seven fields, most of them empty.
  EXPECT_EQ(pop(stNUMBER)->value, 7);
  EXPECT_EQ(ar->bounds[0], 8);

  push_args({"a,b,"});
  push_array_ref("main.t$");
  push_args({","});
  run(SPLIT2);
  EXPECT_EQ(pop(stNUMBER)->value, 3);
  // A trailing separator yields a last, empty field, which is counted.
  EXPECT_EQ(element(ar, 3), "");

  push_args({""});
  push_array_ref("main.t$");
  run(SPLIT);
  // An empty text has no fields at all, rather than one empty field.
  EXPECT_EQ(pop(stNUMBER)->value, 0);
  EXPECT_EQ(ar->bounds[0], 1);
  EXPECT_EQ(element(ar, 0), "");
  EXPECT_TRUE(stack_empty());
}

TEST_F(Builtins, TokenErrors) {
  Symbol *m = get_sym("main.m$", syARRAY, 3);
  ArrayRecord *ar = (ArrayRecord *)calloc(1, sizeof(ArrayRecord));
  ar->kind = 's';
  // Two dimensions of one element each: a valid array, but of a shape that token refuses.
  ar->dims = 2;
  ar->bounds[0] = ar->bounds[1] = 1;
  ar->elements = my_malloc(sizeof(char *));
  ((char **)ar->elements)[0] = my_strdup("");
  m->payload = ar;
  testing::internal::CaptureStderr();
  push_args({"a b"});
  push_array_ref("main.nothere$");
  run(TOKEN);
  // The error path still pushes a count of 0. The message names the array without its "main."
  // prefix.
  EXPECT_EQ(pop(stNUMBER)->value, 0);
  push_args({"a b"});
  push_array_ref("main.m$");
  run(TOKEN);
  EXPECT_EQ(pop(stNUMBER)->value, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Error: array 'nothere$()' is not defined\n"
            "---Error: only one dimensional arrays allowed\n");
}

TEST_F(Builtins, SystemOutputAndStatus) {
  EXPECT_EQ(str(fSYSTEM, {"printf '%0250d' 0"}).size(), 250u);
  EXPECT_EQ(str(fSYSTEM, {"true"}), "");
  EXPECT_EQ(str(fSYSTEM, {"echo hi"}), "hi\n");
  // More output than a pipe usually holds, so it must be read while the command runs. The zero
  // bytes are turned into x because str() stops at a zero byte.
  EXPECT_EQ(str(fSYSTEM, {"head -c 300000 /dev/zero | tr '\\0' x"}).size(), 300000u);
  EXPECT_EQ(num(fSYSTEM2, {"exit 3"}), 3);
  EXPECT_EQ(num(fSYSTEM2, {"true"}), 0);
  // A command killed by a signal reports 128 plus the signal number, as shells do: 128 + 9 = 137.
  EXPECT_EQ(num(fSYSTEM2, {"kill -9 $$"}), 137);
}

TEST_F(Builtins, PeekAndPoke) {
  // Names are matched without regard to case, here and for the values of infolevel, which may also
  // be shortened: "e" stands for error.
  EXPECT_EQ(num(fPEEK, {"VERSION"}), 1.5);
  EXPECT_EQ(num(fPEEK, {"ScreenWidth"}), 0);
  EXPECT_EQ(num(fPEEK, {"scrollbarwidth"}), 14);
  EXPECT_EQ(str(fPEEK2, {"os"}), "BeOS");
  EXPECT_EQ(str(fPEEK2, {"library"}), "main");
  push_args({"infolevel", "Warn"});
  run(POKE, 0, 's');
  EXPECT_EQ(infolevel, L_WARNING);
  push_args({"infolevel", "e"});
  run(POKE, 0, 's');
  EXPECT_EQ(infolevel, L_ERROR);
  EXPECT_EQ(str(fPEEK2, {"infolevel"}), "error");
  push_args({"read_controls", 2});
  run(POKE, 0, 'd');
  // The 2 poked above reads back as 1: the setting is kept as a truth value.
  EXPECT_EQ(num(fPEEK, {"read_controls"}), 1);
  // A level other than the one just set, so that the last check can show that the invalid poke
  // left it alone.
  infolevel = L_WARNING;
  testing::internal::CaptureStderr();
  push_args({"infolevel", "x"});
  run(POKE, 0, 's');
  push_args({"read_controls", "1"});
  run(POKE, 0, 's');
  push_args({"#1", "1"});
  run(POKE, 0, 's');
  EXPECT_EQ(num(fPEEK, {"nothing"}), 0);
  EXPECT_EQ(num(fPEEK, {"#1"}), 0);
  EXPECT_EQ(str(fPEEK2, {"nothing"}), "");
  EXPECT_EQ(str(fPEEK3, {"nothing", "HOME"}), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Error: invalid infolevel\n"
            "---Error: invalid poke\n"
            "---Error: don't use quotes when poking into file\n"
            "---Error: invalid peek\n"
            "---Error: don't use quotes when peeking into a file\n"
            "---Error: invalid peek\n"
            "---Error: invalid peek\n");
  EXPECT_EQ(infolevel, L_WARNING);
  EXPECT_TRUE(stack_empty());
}

}  // namespace
