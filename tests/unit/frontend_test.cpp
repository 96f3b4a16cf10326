// The commands the compiler appends for each language form: program text in,
// the command list out, written as a compact listing per program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builtins/fcodes.h"
#include "engine/zub.h"
#include "frontend/frontend.h"

namespace {

// Compiles short program texts and compares the resulting command list with an expected one-line
// listing. compile resets the engine and the front end, feeds the text in, runs the compiler, and
// walks the command list while describe turns each command into words. check_table does this for
// each row of a table, so a test is mostly pairs of program and listing. Command names come from
// the explanation table, apart from five types that are spelled out here. The last two tests leave
// the table scheme: one exhausts the parser, the other parses more text on top of a finished
// compilation.
const char *type_name(int t) {
  switch (t) {
    case STRLT: return "STRLT";
    case STRLE: return "STRLE";
    case STRGT: return "STRGT";
    case STRGE: return "STRGE";
    case CHKPROMPT: return "CHKPROMPT";
    default: return explanation[t];
  }
}

// One command: its type, then name, operand and small arguments where set.
std::string describe(Command *c) {
  std::string s = type_name(c->type);
  if (c->name) s += std::string(" ") + c->name;
  // The operand is an untyped pointer, so the command type has to decide how it is read. A type
  // missing here is listed without its operand.
  switch (c->type) {
    // %g keeps six significant digits, which is why pi appears as 3.14159 in the tables.
    case PUSHDBL: s += strf(" %g", *(double *)c->operand); break;
    case DATA:
      // DATA holds either a number or a text; iarg2 tells which, and reading the other kind would
      // misinterpret the memory.
      if (c->iarg2 == 'd') s += strf(" %g", *(double *)c->operand);
      else s += strf(" '%s'", (const char *)c->operand);
      break;
    case PUSHSTR: case RESTORE: case EXECUTE: case EXECUTE2: case DOCU:
      s += strf(" '%s'", (const char *)c->operand);
      break;
    case GOTO: case GOSUB: case CALL:
      s += strf(" >%s", (const char *)c->operand);
      break;
    default: break;
  }
  // For DATA, iarg2 has already chosen the format above; going on would append it a second time as
  // a letter.
  if (c->type == DATA) return s;
  // Both 0 and -1 count as not set and are left out, so a command whose real argument is 0 is
  // listed bare, as in "EXCEPTION" for on interrupt continue.
  if (c->iarg1 && c->iarg1 != -1) s += strf(" i1=%d", c->iarg1);
  if (c->iarg2) {
    // Values from 65 to 122 are shown as letters, others as numbers: 100 prints as d, 50 prints as
    // i2=50.
    if (c->iarg2 >= 'A' && c->iarg2 <= 'z')
      s += strf(" %c", c->iarg2);
    else
      s += strf(" i2=%d", c->iarg2);
  }
  return s;
}

// Outcome of one compilation: the compiler's return code, 0 on success, the commands joined by ";
// ", and what was written to standard error.
struct Compiled {
  int result;
  std::string listing;
  std::string err;
};

// Runs one compilation from a fresh state. The resets come before the text is opened, so that
// commands, labels and symbols of an earlier row cannot appear in this listing; generated labels
// therefore start at ***0 in each row.
Compiled compile(const std::string &text) {
  if (!string) string = (char *)calloc(STRING_SIZE, 1);
  infolevel = L_WARNING;
  initialize();
  reset_frontend();
  check_compat = 0;
  interactive = 0;
  errorlevel = L_DEBUG;
  endreason = 0;
  program_state = 2;
  open_main_bytes(text.data(), text.size(), "t.zub");
  // Capturing starts just before the compiler runs, so r.err holds its messages, which the checks
  // print when a row fails.
  testing::internal::CaptureStderr();
  Compiled r;
  r.result = compile_program();
  r.err = testing::internal::GetCapturedStderr();
  // cmdhead is the place after the last appended command, so the walk stops before it. The list is
  // also read after a failed compilation and then holds what was appended until the failure.
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (!r.listing.empty()) r.listing += "; ";
    r.listing += describe(c);
  }
  program_state = 4;
  return r;
}

struct Case {
  const char *text;
  const char *listing;
};

// Goes on after a mismatch, so one run reports all differing rows, each with its program text.
void check_table(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    Compiled r = compile(cases[i].text);
    EXPECT_EQ(r.result, 0) << cases[i].text << "\n" << r.err;
    EXPECT_EQ(r.listing, cases[i].listing) << "program: " << cases[i].text;
  }
}

// The order of the commands is the order of evaluation, so it shows the grouping. In -2^2 NEGATE
// comes before DBLPOW, which means (-2)^2 = 4, and 2^3^2 is (2^3)^2 = 64. Not binds looser than =
// but tighter than and.
TEST(Frontend, OperatorPrecedenceAndAssociativity) {
  // Equality binds tighter than the other comparisons: a < b = c compares a with the result of b =
  // c. The others group from the right, so a <> b >= c <= d ends with NE. For and and or, the GOTO
  // after ANDSHORT or ORSHORT leads past the right operand to the label just before the combining
  // command.
  const Case cases[] = {
      {"x = 1 + 2 * 3", "PUSHDBL 1; PUSHDBL 2; PUSHDBL 3; DBLMUL; DBLADD; POPDBLSYM main.x"},
      {"x = -2^2", "PUSHDBL 2; NEGATE; PUSHDBL 2; DBLPOW; POPDBLSYM main.x"},
      {"x = 2^3^2", "PUSHDBL 2; PUSHDBL 3; DBLPOW; PUSHDBL 2; DBLPOW; POPDBLSYM main.x"},
      {"x = 2**3", "PUSHDBL 2; PUSHDBL 3; DBLPOW; POPDBLSYM main.x"},
      {"x = 8 - 2 - 1", "PUSHDBL 8; PUSHDBL 2; DBLMIN; PUSHDBL 1; DBLMIN; POPDBLSYM main.x"},
      {"x = not a = b", "PUSHDBLSYM main.a; PUSHDBLSYM main.b; EQ; NOT; POPDBLSYM main.x"},
      {"x = not a and b",
       "PUSHDBLSYM main.a; NOT; ANDSHORT; GOTO >***0; PUSHDBLSYM main.b; LABEL ***0; AND; POPDBLSYM main.x"},
      {"x = a or b and c",
       "PUSHDBLSYM main.a; ORSHORT; GOTO >***0; PUSHDBLSYM main.b; ANDSHORT; GOTO >***1; PUSHDBLSYM main.c; "
       "LABEL ***1; AND; LABEL ***0; OR; POPDBLSYM main.x"},
      {"x = a < b = c", "PUSHDBLSYM main.a; PUSHDBLSYM main.b; PUSHDBLSYM main.c; EQ; LT; POPDBLSYM main.x"},
      {"x = a = b < c", "PUSHDBLSYM main.a; PUSHDBLSYM main.b; EQ; PUSHDBLSYM main.c; LT; POPDBLSYM main.x"},
      {"x = a <> b >= c <= d",
       "PUSHDBLSYM main.a; PUSHDBLSYM main.b; PUSHDBLSYM main.c; PUSHDBLSYM main.d; LE; GE; NE; POPDBLSYM main.x"},
      {"x = a > b", "PUSHDBLSYM main.a; PUSHDBLSYM main.b; GT; POPDBLSYM main.x"},
      {"x = a$ + b$ = c$", "PUSHSTRSYM main.a$; PUSHSTRSYM main.b$; CONCAT; PUSHSTRSYM main.c$; STREQ; POPDBLSYM main.x"},
      {"x = \"a\" < \"b\"", "PUSHSTR 'a'; PUSHSTR 'b'; STRLT; POPDBLSYM main.x"},
      {"x = -(1+2)/4", "PUSHDBL 1; PUSHDBL 2; DBLADD; NEGATE; PUSHDBL 4; DBLDIV; POPDBLSYM main.x"},
  };
  // The row count has to be taken here, where cases is still an array; inside check_table it is a
  // pointer without a length.
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// Keywords ignore case but names do not, so X and x are two variables. A name that merely begins
// with a keyword, such as print1, stays a name, and mid or len$ are variables because their ending
// differs from the function's. Names without a dot get the prefix main., while a.b is kept as
// written. The spellings of numparam all lead to main.numparams.
TEST(Frontend, KeywordsCaseAndNames) {
  const Case cases[] = {
      {"X = 1: x = 2", "PUSHDBL 1; POPDBLSYM main.X; PUSHDBL 2; POPDBLSYM main.x"},
      {"LeT a = 1", "PUSHDBL 1; POPDBLSYM main.a"},
      {"EXIT", "PUSHDBL 0; EXIT"},
      {"eXiT 3", "PUSHDBL 3; EXIT"},
      {"print1 = 2: endsub = 3: remark = 4",
       "PUSHDBL 2; POPDBLSYM main.print1; PUSHDBL 3; POPDBLSYM main.endsub; PUSHDBL 4; POPDBLSYM main.remark"},
      {"a.b = 1: s$ = lib.t$", "PUSHDBL 1; POPDBLSYM a.b; PUSHSTRSYM lib.t$; POPSTRSYM main.s$"},
      {"x = pi + euler + TRUE + false",
       "PUSHDBL 3.14159; PUSHDBL 2.71828; DBLADD; PUSHDBL 1; DBLADD; PUSHDBL 0; DBLADD; POPDBLSYM main.x"},
      {"mid = 1: len$ = \"\"", "PUSHDBL 1; POPDBLSYM main.mid; PUSHSTR ''; POPSTRSYM main.len$"},
      {"n = numparam + numparams + NumParams ( ) + numparam()",
       "PUSHDBLSYM main.numparams; PUSHDBLSYM main.numparams; DBLADD; PUSHDBLSYM main.numparams; DBLADD; "
       "PUSHDBLSYM main.numparams; DBLADD; POPDBLSYM main.n"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// Leading zeros do not mean octal: 007 is 7. In a data line the sign becomes part of the constant,
// so -2 needs no NEGATE.
TEST(Frontend, Numbers) {
  const Case cases[] = {
      {"x = 1.5 + .5 + 5. + 1e5 + 1.5e-3 + 2E+2",
       "PUSHDBL 1.5; PUSHDBL 0.5; DBLADD; PUSHDBL 5; DBLADD; PUSHDBL 100000; DBLADD; PUSHDBL 0.0015; DBLADD; "
       "PUSHDBL 200; DBLADD; POPDBLSYM main.x"},
      {"x = 007", "PUSHDBL 7; POPDBLSYM main.x"},
      {"data 1, -2, +3.5, \"s\", 1e2", "DATA 1; DATA -2; DATA 3.5; DATA 's'; DATA 100"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// Escapes are undone twice, first by C++ and then by the tested language, so "\\x41" here reaches
// the compiler as \x41 and becomes A. A hex escape takes one or two digits: \x4Bz is K followed by
// z, and \x7 is the bell character. An unknown escape such as \q keeps its backslash. With \x and
// no digit, the listed text ends at that point.
TEST(Frontend, StringEscapes) {
  const Case cases[] = {
      {"a$ = \"a\\\"b\"", "PUSHSTR 'a\"b'; POPSTRSYM main.a$"},
      {"a$ = \"a\\\\\"", "PUSHSTR 'a\\'; POPSTRSYM main.a$"},
      {"a$ = \"\\x41\\x4a\\x4Bz\\x7\"", "PUSHSTR 'AJKz\a'; POPSTRSYM main.a$"},
      {"a$ = \"\\q\\'\\?\"", "PUSHSTR '\\q'?'; POPSTRSYM main.a$"},
      {"a$ = \"\\t\\n\\r\\a\\b\\f\\v\"", "PUSHSTR '\t\n\r\a\b\f\v'; POPSTRSYM main.a$"},
      {"a$ = \"ab\\xgh\"", "PUSHSTR 'ab'; POPSTRSYM main.a$"},
      {"a$ = \"x\\\"\\\"y\"", "PUSHSTR 'x\"\"y'; POPSTRSYM main.a$"},
      {"a$ = \"two\nlines\"", "PUSHSTR 'two\nlines'; POPSTRSYM main.a$"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// Comments and empty statements append no command, but documentation lines do, even an empty one.
// One blank after the keyword is dropped and further blanks belong to the text, hence ' indented'
// with a single leading space.
TEST(Frontend, CommentsAndSeparators) {
  const Case cases[] = {
      {"# comment\n' another\nrem more\nREM\nx = 1 // trailing\ny = 2 rem trailing too",
       "PUSHDBL 1; POPDBLSYM main.x; PUSHDBL 2; POPDBLSYM main.y"},
      {"#!/usr/bin/zub\nx=1", "PUSHDBL 1; POPDBLSYM main.x"},
      {"x=1::\n\n\n:y=2", "PUSHDBL 1; POPDBLSYM main.x; PUSHDBL 2; POPDBLSYM main.y"},
      {"doc first line\ndocu\ndocumentation  indented", "DOCU 'first line'; DOCU ''; DOCU ' indented'"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// A number at the start of a line is a label, also after blanks. In on ... goto each jump is
// followed by FINDNOP and the list is closed by NOP. A plain restore carries an empty name, which
// differs from restore with a label.
TEST(Frontend, LabelsAndJumps) {
  const Case cases[] = {
      {"10 x = 1\n  20 goto 10\ngosub 20: label here: goto here",
       "LABEL main.10; PUSHDBL 1; POPDBLSYM main.x; LABEL main.20; GOTO >main.10; GOSUB >main.20; "
       "LABEL main.here; GOTO >main.here"},
      {"on x goto a, b", "PUSHDBLSYM main.x; SKIPPER; GOTO >main.a; FINDNOP; GOTO >main.b; FINDNOP; NOP"},
      {"on interrupt break: on interrupt continue", "EXCEPTION i1=1; EXCEPTION"},
      {"restore: restore here", "RESTORE ''; RESTORE 'main.here'"},
      {"return", "RETURN"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// Without then, the line end closes the if, so statements after a colon still belong to it and two
// nested ifs close together, inner label first. DECIDE skips the next command when the condition
// holds, so the GOTO behind it is the path for false. In the long form ***0 is reserved first as
// the common end, and each condition gets its own label for moving on to the next branch.
TEST(Frontend, IfForms) {
  const Case cases[] = {
      {"if a x = 1 : y = 2\nz = 3",
       "PUSHDBLSYM main.a; DECIDE; GOTO >***0; PUSHDBL 1; POPDBLSYM main.x; PUSHDBL 2; POPDBLSYM main.y; "
       "LABEL ***0; PUSHDBL 3; POPDBLSYM main.z"},
      {"if a if b x = 1\n",
       "PUSHDBLSYM main.a; DECIDE; GOTO >***0; PUSHDBLSYM main.b; DECIDE; GOTO >***1; PUSHDBL 1; "
       "POPDBLSYM main.x; LABEL ***1; LABEL ***0"},
      {"if a then x = 1 elsif b y = 2 else z = 3 endif",
       "PUSHDBLSYM main.a; DECIDE; GOTO >***1; PUSHDBL 1; POPDBLSYM main.x; GOTO >***0; LABEL ***1; "
       "PUSHDBLSYM main.b; DECIDE; GOTO >***2; PUSHDBL 2; POPDBLSYM main.y; GOTO >***0; LABEL ***2; "
       "PUSHDBL 3; POPDBLSYM main.z; LABEL ***0"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// In the for loop SKIPONCE lets the first round pass over the GOTO and run STARTFOR; later rounds
// jump to ***1. Both then go through FORINCREMENT and FORCHECK, and the bounds and the step, 1
// when not given, are pushed anew in each round. While leaves through the GOTO after DECIDE,
// whereas repeat uses that GOTO to go back, so it ends once its condition is true.
TEST(Frontend, Loops) {
  // A BREAK_MARK packs two changes of nesting as s + 16 * l + 34. Entering a loop or switch gives
  // 0 + 16 + 34 = 50 and leaving it gives 0 - 16 + 34 = 18; inside a switch, 35 opens a case and
  // 33 closes one. The marks have to balance, or break would count levels wrongly.
  const Case cases[] = {
      {"for i = 1 to 3 : next i",
       "RESETSKIPONCE; LABEL ***0; CONTINUE_HERE; BREAK_MARK i2=50; PUSHDBL 1; PUSHDBL 3; PUSHDBL 1; SKIPONCE; "
       "GOTO >***1; STARTFOR; POPDBLSYM main.i; LABEL ***1; PUSHDBLSYM main.i; FORINCREMENT; POPDBLSYM main.i; "
       "PUSHDBLSYM main.i; FORCHECK; DECIDE; GOTO >***2; GOTO >***0; LABEL ***2; BREAK_MARK i2=18; BREAK_HERE"},
      {"while (a) break : wend",
       "CONTINUE_HERE; BREAK_MARK i2=50; LABEL ***0; PUSHDBLSYM main.a; DECIDE; GOTO >***1; BREAK; "
       "GOTO >***0; LABEL ***1; BREAK_MARK i2=18; BREAK_HERE"},
      {"repeat continue : until (a)",
       "CONTINUE_HERE; BREAK_MARK i2=50; LABEL ***0; CONTINUE; PUSHDBLSYM main.a; DECIDE; GOTO >***0; "
       "BREAK_MARK i2=18; BREAK_HERE"},
      {"do : loop", "CONTINUE_HERE; BREAK_MARK i2=50; LABEL ***0; GOTO >***0; BREAK_MARK i2=18; BREAK_HERE"},
      {"switch a$\ncase \"x\": break\ndefault: y = 1\nend switch",
       "PUSH_SWITCH_MARK; BREAK_MARK i2=50; CONTINUE_CORRECTION; PUSHSTRSYM main.a$; BREAK_MARK i2=33; "
       "BREAK_HERE; PUSHSTR 'x'; SWITCH_COMPARE; DECIDE; MINOR_BREAK; BREAK_MARK i2=35; BREAK; NEXT_CASE; "
       "BREAK_MARK i2=33; BREAK_HERE; PUSHDBL 1; POPDBLSYM main.y; BREAK_MARK i2=33; BREAK_HERE; "
       "BREAK_MARK i2=18; BREAK_HERE; CLEAN_SWITCH_MARK"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// The GOTO in front of a subroutine carries execution past its body. Labels and statics inside get
// the suffix @main.f, which keeps them apart from equal names elsewhere. The cleanup before
// RET_FROM_FUN appears twice, once for the explicit return and once for reaching end sub.
TEST(Frontend, SubroutinesAndArrays) {
  // In an expression f(...) may be a call or an array element, so the listing has
  // FUNCTION_OR_ARRAY; as a statement it is a CALL whose result is dropped by POP. PUSHFREE comes
  // before the arguments or indices are pushed. Assigning to mid$ pushes the variable itself as
  // target, and code 100 is the one the function mid$ with three arguments uses.
  const Case cases[] = {
      {"sub f(a, b$, c(), d$())\n local l, m$(2)\n static s\nlabel in\n return a\nend sub",
       "GOTO >***0; USER_FUNCTION main.f; PUSHSYMLIST; CLEARREFS; NUMPARAM main.numparams; REQUIRE i1=3; "
       "MAKELOCAL main.a i1=1; POPDBLSYM main.a; REQUIRE i1=1; MAKELOCAL main.b$; POPSTRSYM main.b$; "
       "REQUIRE i1=4; ARRAYLINK main.c i1=4; REQUIRE i1=2; ARRAYLINK main.d$ i1=2; REQUIRE i1=8; POP; "
       "MAKELOCAL main.l i1=1; PUSHFREE; PUSHDBL 2; MAKELOCAL main.m$ i1=3; DIM main.m$ s; "
       "MAKESTATIC main.s@main.f i1=1; LABEL main.in@main.f; PUSHDBLSYM main.a; CLEARREFS; POPSYMLIST; "
       "RETVAL i1=1 i2=1; RET_FROM_FUN; CLEARREFS; POPSYMLIST; RETVAL i2=1; RET_FROM_FUN; END_FUNCTION; LABEL ***0"},
      {"x = f(1, \"a\") : g$(2)", "PUSHFREE; PUSHDBL 1; PUSHSTR 'a'; FUNCTION_OR_ARRAY main.f; POPDBLSYM main.x; "
                                  "PUSHFREE; PUSHDBL 2; CALL >main.g$; POP"},
      {"dim a(3), b$(1,2): a(1) = 2: b$(0,1) = \"q\"",
       "PUSHFREE; PUSHDBL 3; DIM main.a D; PUSHFREE; PUSHDBL 1; PUSHDBL 2; DIM main.b$ S; PUSHFREE; PUSHDBL 1; "
       "PUSHDBL 2; DOARRAY main.a i2=1; PUSHFREE; PUSHDBL 0; PUSHDBL 1; PUSHSTR 'q'; DOARRAY main.b$ i2=3"},
      {"n = arraydim(a()) + arraysize(b$(), 1)",
       "PUSHARRAYREF main.a i1=4; ARRAYDIMENSION; PUSHARRAYREF main.b$ i1=2; PUSHDBL 1; ARRAYSIZE; DBLADD; "
       "POPDBLSYM main.n"},
      {"mid$(a$, 2, 1) = \"x\"", "PUSHSTRPTR main.a$; PUSHDBL 2; PUSHDBL 1; PUSHSTR 'x'; CHANGESTRING i1=100"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// PRINT n ends the line; a trailing semicolon leaves it out and a trailing comma puts PRINT t in
// its place. Output without a stream number pushes 1234 where a number would stand.
TEST(Frontend, PrintInputAndFiles) {
  // The i2 of OPEN adds 1 for a given stream number and 2 for a given mode, so both make 3. In the
  // form with "as #1" the name is pushed first, and SWAP brings the number below it, the same
  // order as in open #2. Used as a function, open has no CHECKOPEN, and its result stays on the
  // stack for the expression.
  const Case cases[] = {
      {"print", "PUSHDBL 1234; cPUSHSTREAM; COLOUR; PRINT n; cPOPSTREAM"},
      {"print 1, \"a\";", "PUSHDBL 1234; cPUSHSTREAM; PUSHDBL 1; PRINT d; PUSHSTR 'a'; PRINT s; COLOUR; cPOPSTREAM"},
      {"? x using \"##\",", "PUSHDBL 1234; cPUSHSTREAM; PUSHDBLSYM main.x; PUSHSTR '##'; PRINT u; COLOUR; PRINT t; "
                            "cPOPSTREAM"},
      {"print #3 \"a\"", "PUSHDBL 3; cPUSHSTREAM; PUSHSTR 'a'; PRINT s; COLOUR; PRINT n; cPOPSTREAM"},
      {"input \"n? \" a, b$", "PUSHDBL 1234; cPUSHSTREAM i1=1; PUSHSTR 'n? '; PRINT s; READ d; POPDBLSYM main.a; "
                              "CHKPROMPT; READ s; POPSTRSYM main.b$; cPOPSTREAM"},
      {"line input #f a$", "PUSHDBLSYM main.f; cPUSHSTREAM i1=1; READ i1=1 s; POPSTRSYM main.a$; cPOPSTREAM"},
      {"open \"f\" for reading as #1", "PUSHSTR 'f'; PUSHDBL 1; SWAP; PUSHSTR 'r'; OPEN i2=3; CHECKOPEN"},
      {"open #2, \"f\": close 2: seek #2, 0", "PUSHDBL 2; PUSHSTR 'f'; OPEN i2=1; CHECKOPEN; PUSHDBL 2; CLOSE; "
                                             "PUSHDBL 2; PUSHDBL 0; SEEK; CHECKSEEK"},
      {"x = open(\"f\", \"r\") + eof(1)", "PUSHSTR 'f'; PUSHSTR 'r'; OPEN i2=2; PUSHDBL 1; TESTEOF; DBLADD; "
                                          "POPDBLSYM main.x"},
      {"poke \"a\", 1: poke #1, \"s\"", "PUSHSTR 'a'; PUSHDBL 1; POKE d; PUSHDBL 1; PUSHSTR 's'; POKEFILE S"},
      {"read a, b$(1)", "READDATA d; POPDBLSYM main.a; PUSHFREE; PUSHDBL 1; READDATA s; DOARRAY main.b$ i2=3"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

// ran() is listed as a bare FUNCTION because its code is 0, which describe leaves out; with an
// argument it has a code of its own. inkey$ without an argument pushes -1 in its place. execute
// leaves an extra entry below its result, which SWAP and POP remove.
TEST(Frontend, BuiltinFunctions) {
  const Case cases[] = {
      {"x = ran() + ran(2)", "FUNCTION; PUSHDBL 2; FUNCTION i1=31; DBLADD; POPDBLSYM main.x"},
      {"a$ = inkey$ + inkey$()", "PUSHDBL -1; FUNCTION i1=9; PUSHDBL -1; FUNCTION i1=9; CONCAT; POPSTRSYM main.a$"},
      {"x = and(1, 2)", "PUSHDBL 1; PUSHDBL 2; FUNCTION i1=69; POPDBLSYM main.x"},
      {"x = token(s$, a$())", "PUSHSTRSYM main.s$; PUSHARRAYREF main.a$ i1=2; TOKEN; POPDBLSYM main.x"},
      {"a$ = mid$(s$, 1, 2) + str$(1, \"#\")", "PUSHSTRSYM main.s$; PUSHDBL 1; PUSHDBL 2; FUNCTION i1=100; PUSHDBL 1; "
                                              "PUSHSTR '#'; FUNCTION i1=76; CONCAT; POPSTRSYM main.a$"},
      {"x = execute(\"f\", 1)", "PUSHFREE; PUSHSTR 'f'; PUSHDBL 1; EXECUTE 'main.'; SWAP; POP; POPDBLSYM main.x"},
  };
  check_table(cases, sizeof cases / sizeof cases[0]);
}

TEST(Frontend, DeepNestingExhaustsParserStack) {
  // No parenthesis can be reduced before the first closing one is read, so the parser has to hold
  // all 12000 at once.
  std::string text = "x = " + std::string(12000, '(') + "1" + std::string(12000, ')');
  Compiled r = compile(text);
  // 2 is what a yacc-style parser returns when its stack cannot grow, as opposed to 1 for a syntax
  // error.
  EXPECT_EQ(r.result, 2);
  EXPECT_NE(r.err.find("expression too complex"), std::string::npos) << r.err;
}

TEST(Frontend, RuntimeCompileReentersTheParser) {
  Compiled r = compile("x = 1");
  ASSERT_EQ(r.result, 0);
  // Nothing is reset between the two parses, so the new commands are appended to the list that the
  // first compilation left.
  open_string("sub f()\nreturn 2\nend sub\ny = 3");
  EXPECT_EQ(yyparse(), 0);
  std::string tail;
  // Each step overwrites tail, leaving the last command; main.y shows that the second text was
  // compiled to its end, behind the commands for x.
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) tail = describe(c);
  EXPECT_EQ(tail, "POPDBLSYM main.y");
}

}  // namespace
