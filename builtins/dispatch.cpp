// The FUNCTION command: pops the arguments its function code calls for,
// computes the built-in (or hands it to the I/O or GUI code) and pushes it.
#include "builtins.h"

#include "../engine/engine.h"
#include "../engine/handlers.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// What functions.def says of one number.
struct CodeFacts {
  int arguments;
  // Gaps carry FN_NUMERIC here only as a filler, so the family means something only when
  // `assigned` is true; the predicates below test that first.
  FunctionFamily family;
  bool reads;
  bool assigned;
};

// The effect column of functions.def holds one of these names without its prefix, and the FN macro
// below pastes FN_ onto it.
enum { FN_CHANGES = 0, FN_READS = 1 };

// Expands functions.def into a table indexed by function code. `next` counts the rows as they
// come, so a row whose number is not its own position clears `in_order`.
constexpr std::array<CodeFacts, fLAST_CODE> facts_of_codes() {
  std::array<CodeFacts, fLAST_CODE> t{};
  int next = 0;
  bool in_order = true;
#define FN(name, number, arguments, family, effect)                 \
  in_order = in_order && number == next++;                          \
  t[number] = {arguments, FN_##family, FN_##effect == FN_READS, true};
#define FN_GAP(number, arguments)          \
  in_order = in_order && number == next++; \
  t[number] = {arguments, FN_NUMERIC, false, false};
#include "functions.def"
#undef FN
#undef FN_GAP
  // The order check leaves this function as an impossible argument count in entry 0, which the
  // static_assert below turns into a failed build.
  if (!in_order) t[0].arguments = -100;
  return t;
}

constexpr std::array<CodeFacts, fLAST_CODE> facts = facts_of_codes();
static_assert(facts[0].arguments != -100, "functions.def numbers its rows from 0 without gaps");

// The families other subsystems compute, registered at start-up.
function_family_fn family_handler[FN_GUI + 1];

}  // namespace

// A gap inside the table still reports its argument count, so run::function can take its arguments
// off the stack before refusing it.
int function_arg_count(int code) {
  if (code < 0 || code >= fLAST_CODE) return -1;
  return facts[code].arguments;
}

bool function_code_assigned(int code) { return code >= 0 && code < fLAST_CODE && facts[code].assigned; }

bool function_is_numeric(int code) { return function_code_assigned(code) && facts[code].family == FN_NUMERIC; }

bool function_only_reads(int code) { return function_code_assigned(code) && facts[code].reads; }

bool function_is_gui(int code) { return function_code_assigned(code) && facts[code].family == FN_GUI; }

// A family must be registered before the first of its codes runs, because run::function calls the
// entry directly.
void set_function_family(FunctionFamily family, function_family_fn fn) { family_handler[family] = fn; }

// An entry without text, or one that is not a string, reads as the empty string, so callers can
// use the result without a null test.
static const char *str_arg(StackEntry *e) {
  return e->kind == stSTRING && e->text ? (const char *)e->text : "";
}
// The length of a string argument when it is known without measuring, else -1.
static long long len_arg(StackEntry *e) { return borrowed_length(e); }
static char *key_arg(StackEntry *e) {  // a string argument the callee may change in place
  if (e->kind != stSTRING) return (char *)"";
  if (!e->text) e->text = my_strdup("");
  return (char *)e->text;
}

// Computes a function of this file's families: a number, or a string when
// `is_string` is set.
static double compute(Command *cmd, int code, StackEntry **a, bool &is_string, std::string &s) {
  is_string = false;
  switch (code) {
    case fDATE: is_string = true; s = date_string(); return 0;
    case fTIME: is_string = true; s = time_string(); return 0;
    case fLEN: {
      // Zero is a valid known length; only a negative one means that the text must be measured.
      long long n = len_arg(a[0]);
      return (double)(n >= 0 ? n : (long long)strlen(str_arg(a[0])));
    }
    case fVAL: return string_value(str_arg(a[0]));
    // The unsigned cast keeps bytes above 127 positive: byte 0xE9 gives 233. An empty string gives
    // 0, its terminator.
    case fASC: return (double)(unsigned char)str_arg(a[0])[0];
    case fLTRIM: is_string = true; s = trim_left(str_arg(a[0])); return 0;
    case fRTRIM: is_string = true; s = trim_right(str_arg(a[0])); return 0;
    case fTRIM: {
      is_string = true;
      std::string r = trim_right(str_arg(a[0]));
      s = trim_left(r.c_str());
      return 0;
    }
    case fCHR: {
      is_string = true;
      double x = a[0]->value;
      // Rounding down instead of truncating makes -0.5 become -1, which is refused, while 65.9
      // becomes 65.
      int c = to_int(std::floor(x));
      if (c < 0 || c > 255) {
        error(L_ERROR, strf("can\xb4t convert %g to character", unsigned_nan(x)));
        return 0;
      }
      // Code 0 leaves the result empty: strings are pushed as terminated text, which cannot hold a
      // zero byte.
      if (c) s.assign(1, (char)c);
      return 0;
    }
    case fINSTR: return (double)instr2(str_arg(a[0]), str_arg(a[1]));
    case fINSTR2: return (double)instr3(str_arg(a[0]), str_arg(a[1]), a[2]->value, len_arg(a[0]));
    case fRINSTR: return (double)rinstr2(str_arg(a[0]), str_arg(a[1]), len_arg(a[0]));
    case fRINSTR2: return (double)rinstr3(str_arg(a[0]), str_arg(a[1]), a[2]->value, len_arg(a[0]));
    case fSTR: is_string = true; s = str_default(a[0]->value); return 0;
    // Without a third argument the separators are null, and a picture keeps its own comma and
    // point.
    case fSTR2:
    case fSTR3: {
      is_string = true;
      const char *f = str_arg(a[1]);
      if (!myformat(s, a[0]->value, f, code == fSTR3 ? str_arg(a[2]) : nullptr)) {
        s.clear();
        error(L_ERROR, strf("'%s' is not a valid format", f));
      }
      return 0;
    }
    case fHEX: is_string = true; s = dec2other(a[0]->value, 16); return 0;
    case fBIN: is_string = true; s = dec2other(a[0]->value, 2); return 0;
    case fDEC: return other2dec(str_arg(a[0]), 16);
    case fDEC2: return other2dec(str_arg(a[0]), to_int(a[1]->value));
    case fSYSTEM: {
      is_string = true;
      bool ok;
      const char *c = str_arg(a[0]);
      s = do_system(c, ok);
      if (!ok) error(L_ERROR, strf("couldn't execute '%s'", c));
      return 0;
    }
    case fSYSTEM2: return do_system2(str_arg(a[0]));
    case fPEEK: return peek(key_arg(a[0]), cmd);
    case fPEEK2: is_string = true; s = peek2(key_arg(a[0]), cmd); return 0;
    case fPEEK3: is_string = true; s = peek3(key_arg(a[0]), str_arg(a[1])); return 0;
    default:
      // Arguments the function does not take are null in the array and are passed on as 0.
      return numeric_function(code, a[0] ? a[0]->value : 0, a[1] ? a[1]->value : 0);
  }
}

// A span is not terminated, so one extra byte is allocated for the final zero. The caller owns the
// buffer.
static char *copy_of(Span v) {
  char *r = (char *)my_malloc(v.n + 1);
  memcpy(r, v.p, v.n);
  r[v.n] = 0;
  return r;
}

// The substrings and case copies, pushed straight from their bytes; false
// for every other code.
static bool direct_string(int code, StackEntry **a) {
  Span v;
  switch (code) {
    case fLEFT: v = left_span(str_arg(a[0]), a[1]->value, len_arg(a[0])); break;
    case fRIGHT: v = right_span(str_arg(a[0]), a[1]->value, len_arg(a[0])); break;
    case fMID: v = mid_tail_span(str_arg(a[0]), a[1]->value, len_arg(a[0])); break;
    // Positions count from 1: start 2 and length 3 on "hello" select bytes 1 to 3, "ell".
    case fMID2: v = mid_span(str_arg(a[0]), a[1]->value, a[2]->value, len_arg(a[0])); break;
    case fUPPER:
    case fLOWER: {
      const char *t = str_arg(a[0]);
      long long n = len_arg(a[0]);
      size_t len = n >= 0 ? (size_t)n : strlen(t);
      char *r = (char *)my_malloc(len + 1);
      copy_case(r, t, len, code == fUPPER);
      push_string_owned(r);
      return true;
    }
    default: return false;
  }
  // The span points into the argument's text, so the bytes are copied before the push, which may
  // invalidate popped entries.
  push_string_owned(copy_of(v));
  return true;
}

void run::function(Command *cmd) {
  int code = cmd->iarg1;
  int nargs = function_arg_count(code);
  if (nargs < 0) {
    error(L_ERROR, "function called but not implemented");
    push_number(0);
    return;
  }
  // The last argument is on top: fill the array from its end, so that it
  // holds the arguments in source order. Popped entries stay valid until
  // the next push.
  StackEntry *args[6] = {};
  for (int i = nargs - 1; i >= 0; i--) args[i] = pop(stSTRING_OR_NUMBER);
  // Tested after the pops, so that even a gap has its arguments replaced by exactly one number.
  if (!function_code_assigned(code)) {
    error(L_ERROR, "function called but not implemented");
    push_number(0);
    return;
  }
  FunctionFamily family = facts[code].family;
  if (family == FN_IO || family == FN_GUI) {
    family_handler[family](cmd, code, args, nargs);
    return;
  }
  // When this returns false nothing has been pushed, and compute still finds the arguments intact.
  if (direct_string(code, args)) return;
  bool is_string;
  std::string s;
  double value = compute(cmd, code, args, is_string, s);
  if (is_string)
    push_string_copy(s.c_str());
  else
    push_number(value);
}
