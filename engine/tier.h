// The second tier's shared declarations: the ops a translated block is made
// of, the blocks, and what the superinstructions hand the translator.
#pragma once

#include <malloc.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "zub.h"

// A block is the translation of the command list from one command on, along
// the path taken when no command jumps: an array of ops run by threaded
// dispatch (tier.cpp). Ops of numbers work on registers (doubles of the
// block); every other op runs a command or a superinstruction the way the
// plain run does, so at every command boundary the value stack, the
// variables, the cached references and `current` are what the plain run
// leaves there, and the plain run loop can take over.

// Operators of two numbers: the value ops (*d = x op y) and the branches
// (a DECIDE of the comparison: when true go on after the command after it).
// Each comes in four forms by where x and y are: registers (*a, *b) or
// numeric variables read in the op itself (the commands va, vb).
#define TIER_VALUES(X) \
  X(ADD, x + y) X(MIN, x - y) X(MUL, x * y) X(DIV, y_const ? x / y : divide(op, x, y)) X(LT, x < y) X(GT, x > y) \
  X(LE, x <= y) X(GE, x >= y) X(EQ, x == y) X(NE, x != y) X(AND, to_int(x) && to_int(y))     \
  X(OR, to_int(x) || to_int(y))
#define TIER_BRANCHES(X) \
  X(IFLT, x < y) X(IFGT, x > y) X(IFLE, x <= y) X(IFGE, x >= y) X(IFEQ, x == y) X(IFNE, x != y)
// Elements of one-dimensional numeric arrays, in the same forms:
// *d = element x of the array of cmd (a DOARRAY), or element x := y.
#define TIER_ELEMENTS(X) X(AREAD1, false) X(ASET1, true)
// Two arithmetic ops of one statement in one, the first of a register or
// variable *a and its constant k (a division's never zero): KK forms
// *d = (*a op1 k) op2 *b where *b is a constant (a divisor never zero), L
// forms *d = *b op2 (*a op1 k).
#define TIER_CHAINS(X)                                                                                    \
  X(ADD, ADD) X(ADD, MIN) X(ADD, MUL) X(ADD, DIV) X(MIN, ADD) X(MIN, MIN) X(MIN, MUL) X(MIN, DIV)           \
  X(MUL, ADD) X(MUL, MIN) X(MUL, MUL) X(MUL, DIV) X(DIV, ADD) X(DIV, MIN) X(DIV, MUL) X(DIV, DIV)
// Added to a binary op's code: where its operands are (RK: y is the constant k).
enum { TV_RR, TV_VR, TV_RV, TV_VV, TV_RK, TV_FORMS };

enum TierCode {
  T_PLAIN,     // cmd by its plain handler
  T_PLAINCHK,  // the same, then a look at signals and traces (a command that may switch one on)
  T_FORM,      // the superinstruction starting at cmd (form), ending at last
  T_JUMP,      // cmd is a resolved goto: go on after its target
  T_NEXT,      // go on at cmd (a block ends there)
  T_GUARD,     // a superinstruction's register code may run (form's check); else cmd runs plain
  T_SKIP,      // nothing (a guard that has passed)
  T_LOAD,      // *d = numeric variable of cmd (resolved as its plain push would)
  T_STORE,     // numeric variable of cmd = *a
  T_LOADP,     // *d = *a: a load whose variable is bound (see tier_fixed)
  T_STOREP,    // *d = *a: a store whose variable is bound
  T_PUSH,      // push *a
  T_MARK,      // push an argument-list marker
  T_NEG, T_NOT,  // *d = op *a
  T_FUNC,      // *d = numeric function of cmd (a FUNCTION) of *a, *b
  T_EVAL,      // *d = the value of the form's node aux, as the form evaluates it (READ, len, strings ...)
  T_READSTR,   // the READ of a string into a variable (aux: the form's item)
  T_STRSET,    // string variable of cmd = the substring the form's node aux makes
  T_RESTORE,   // cmd is a QRESTORE: the next READ of its library takes its DATA
  T_READNUM,   // *d = the number READ (cmd) takes from the DATA at hand; else as T_EVAL (aux: the node)
  T_LENVAR,    // *d = len of the string variable of cmd when its length is known; else as T_EVAL
  T_STRREF,    // the string variable of cmd resolved, as its push would
  T_APPENDCHR, // the append of chr$(*a) to a variable (aux: the form), its number computed before
  T_DECIDE,    // cmd is a DECIDE of *a: when true go on after the command after it
  T_FOR,       // the step and check of a for loop (aux: TierFor); the body follows, the exit is linked
  T_FORP,      // the same with its variable bound
  T_FORUP,     // the same with one variable and a constant step above zero
  T_WARM,      // the first op of a block translated before its variables were resolved (aux: its block):
               // on its second run the block is translated again, with them bound
  T_JUMPF,     // a T_JUMP whose block is found: a look at signals and traces, then on to it
  T_NEXTUP,    // a T_JUMPF to a block that starts with a T_FORUP (aux), or whose ops before it compute
               // bounds that stay the same while the loop runs: the look, then that op's step and test,
               // going on after it in its block
  T_NEXTP,     // the same for a T_FORP
  T_SHORT,     // the left side *a of `and` or `or` (aux: its node): when it decides, *d is the value and
               // control skips `bind` ops (the right side's and its T_SHORTC)
  T_SHORTC,    // *d = *a and (or) *b
  T_ENTER,     // a subroutine's opening commands from cmd to last (aux: tier_calls.cpp's record), plain ops after it
  T_CALL,      // cmd is a call: with its callee's opening commands as one op (link: the callee's block), else plain
  T_LEAVE,     // its closing commands from cmd (a CLEARREFS) to last (RET_FROM_FUN), plain ops after it
#define TIER_CODES(name, expr) T_##name, T_##name##_VR, T_##name##_RV, T_##name##_VV, T_##name##_RK,
  TIER_VALUES(TIER_CODES) TIER_BRANCHES(TIER_CODES) TIER_ELEMENTS(TIER_CODES)
#undef TIER_CODES
#define TIER_CODES(first, second) T_C_##first##_##second##_KK, T_C_##first##_##second##_L,
  TIER_CHAINS(TIER_CODES)
#undef TIER_CODES
  T_COUNT
};
enum { T_CHAINS = T_C_ADD_ADD_KK, T_CHAINS_END = T_COUNT };

// The place of a +, -, * or / among the chained ops; -1 for any other code.
inline int tier_arith(int base) {
  switch (base) {
    case T_ADD: return 0;
    case T_MIN: return 1;
    case T_MUL: return 2;
    case T_DIV: return 3;
    default: return -1;
  }
}

// A variable of a command, looked up as its plain handler does on first use
// and cached in the command's reference.
inline Symbol *num_var(Command *c) {
  if (!c->ref) c->ref = command_sym(c, syNUMBER, SYM_GLOBAL);
  return (Symbol *)c->ref;
}

inline Symbol *str_var(Command *c) {
  if (!c->ref) c->ref = command_sym(c, sySTRING, SYM_GLOBAL);
  return (Symbol *)c->ref;
}

// The DATA item the READ c would take next, when it is at hand and of READ's
// type; null when the READ handler must look (and report what is wrong).
inline Command *next_data(Command *c) {
  libfile *lib = c->lib;
  Command *pos = lib ? lib->data_pos : nullptr;
  if (!pos || pos == cmdhead || pos->type != DATA || pos->lib != lib || pos->iarg2 != c->iarg2) return nullptr;
  return pos;
}

// READ (read) of a string into the variable of store, when the DATA at hand
// has its length known (iarg1: length + 1, kept by tier_read_string) and fits
// in the buffer of the variable's text of known length: copied there. False
// when tier_read_string must do it.
inline bool tier_read_in_place(Command *read, Command *store) {
  Command *pos = next_data(read);
  if (!pos || pos->iarg1 <= 0) return false;
  Symbol *v = str_var(store);
  size_t n = (size_t)pos->iarg1 - 1;
  char *old = (char *)v->payload;
  if (!old || v->sized != old || (v->size < n && malloc_usable_size(old) <= n)) return false;
  memcpy(old, pos->operand, n + 1);
  v->size = n;
  read->lib->data_pos = pos->next_link;
  return true;
}

struct TierBlock;

struct TierOp {
  int code;
  int bind;           // which of its variables are bound once resolved: 1 cmd or va, 2 vb
                      // (T_NEXTUP, T_NEXTP: 1 when it skips ops that compute the bounds)
  const void *label;  // where the dispatcher runs the op (computed goto)
  Command *cmd;
  union {
    Command *last;    // T_FORM: the last command it covers
    Symbol *sym;      // T_AREAD1, T_ASET1: the array, once its command is bound for good
  };
  double *d, *a, *b;
  Command *va, *vb;   // a binary op's operands that are variables
  double k;           // a binary op's constant operand (TV_RK)
  const void *aux;    // T_FORM, T_GUARD: the form; T_AREAD1, T_ASET1: its element node; T_FOR: TierFor
  TierBlock *link;    // T_JUMP, T_NEXT and the branches: the block control goes to (found on first use);
                      // T_GUARD: its own block when it is the first op (a passed guard moves the entry)
};

// The for-loop head a T_FOR runs: the commands whose references and flags
// the plain head would use, and its bounds' registers.
struct TierFor {
  Command *skip, *store_start, *load1, *store_next, *load2, *last;
  double *a, *b, *s;
  bool bind;  // all four commands of the variable are bound once resolved
  bool up;    // the step is a constant above zero
  double step;  // that constant
  double *start, *v1, *next, *v2;  // T_FORP: their variables (T_FORUP: all one)
  // The head that ran the loop's latest pass, kept with its SKIPONCE (a loop
  // has a head in every block its commands were translated into): a back
  // edge that skips the ops computing the bounds needs their registers to
  // be this head's.
  const void **ran;
};

const void **tier_loop_head(Command *skip);

// Whether the reference a command caches, once resolved, stays for the rest
// of the run: true for commands of the program as compiled at the start that
// no CLEARREFS resets. The ops of such a command read its variable through a
// pointer from their first run on.
bool tier_fixed(Command *c);

// Values that never move once made, in chunks that double with their
// number (a block with a few registers takes a few bytes, not a page).
template <class T>
struct TierStore {
  std::vector<std::unique_ptr<T[]>> chunks;
  size_t used = 0;  // of the last chunk
  static size_t chunk_size(size_t i) { return (size_t)4 << (i < 10 ? i : 10); }
  T *make(const T &v) {
    if (chunks.empty() || used == chunk_size(chunks.size() - 1)) {
      chunks.emplace_back(new T[chunk_size(chunks.size())]);
      used = 0;
    }
    T *p = &chunks.back()[used++];
    *p = v;
    return p;
  }
  bool owns(const T *p) const {
    for (size_t i = 0; i < chunks.size(); i++) {
      size_t n = i + 1 < chunks.size() ? chunk_size(i) : used;
      if (p >= chunks[i].get() && p < chunks[i].get() + n) return true;
    }
    return false;
  }
};

// The registers that hold the constants of every block.
extern TierStore<double> tier_consts;

struct TierBlock {
  Command *start;
  std::vector<TierOp> ops;
  TierOp *entry;  // the first op to run (past a guard that has passed)
  TierStore<double> regs;  // registers
  TierStore<TierFor> fors;
  int runs = 0;  // of its T_WARM
};

// The variable of a command when its reference is resolved and stays (see
// tier_fixed); null otherwise.
inline double *bound_var(Command *c) {
  return c && c->ref && tier_fixed(c) ? &((Symbol *)c->ref)->value : nullptr;
}

// Whether an op's only effect is to write *d from its operands, so that it
// may write a variable in place of a register.
inline bool tier_writes_d(int code) {
  return (code >= T_ADD && code < T_IFLT) || code == T_NEG || code == T_NOT || code == T_FUNC ||
         (code >= T_AREAD1 && code < T_ASET1) || (code >= T_CHAINS && code < T_CHAINS_END);
}

// Builds the ops of a block into b (TierBlock's ops and registers). With
// `bound` set (a block translated again once it has run) operands whose
// variables are resolved are read and written in place, and constants are
// folded into the ops.
struct TierEmitter {
  TierBlock *b;
  bool bound = false;
  double *reg(double init = 0) { return b->regs.make(init); }
  double *konst(double k) { return tier_consts.make(k); }
  bool is_const(const double *r) const { return tier_consts.owns(r); }
  TierOp &op(int code, Command *cmd) {
    TierOp o{};
    o.code = code;
    o.cmd = cmd;
    b->ops.push_back(o);
    return b->ops.back();
  }
  // Where the value of a numeric variable is: the variable itself when
  // bound, else a register that a T_LOAD fills.
  double *var(Command *c) {
    if (double *p = bound ? bound_var(c) : nullptr) return p;
    double *d = reg();
    load(c, d);
    return d;
  }
  // Stores *a in the variable of c: a bound variable is written by the op
  // that computed *a, when that op was the last and *a is one of its
  // registers (not a variable it reads).
  void assign(Command *c, double *a) {
    double *p = bound ? bound_var(c) : nullptr;
    if (!p) {
      store(c, a);
      return;
    }
    if (!b->ops.empty() && b->ops.back().d == a && tier_writes_d(b->ops.back().code) && !is_const(a) &&
        b->regs.owns(a)) {
      b->ops.back().d = p;
      return;
    }
    TierOp &r = op(T_STOREP, c);
    r.d = p;
    r.a = a;
  }
  TierOp &load(Command *var, double *d) {
    TierOp &r = op(T_LOAD, var);
    r.d = d;
    r.bind = tier_fixed(var);
    return r;
  }
  TierOp &store(Command *var, double *a) {
    TierOp &r = op(T_STORE, var);
    r.a = a;
    r.bind = tier_fixed(var);
    return r;
  }
  // A binary op of a and b (code: its T_ code in registers). An operand that
  // the op right before loaded from a variable is read by the op itself: as
  // nothing runs in between, the variable is read (and resolved) at the same
  // point of the plain order.
  TierOp &binary(int code, Command *cmd, double *a, double *b_) {
    Command *va = nullptr, *vb = nullptr;
    std::vector<TierOp> &o = b->ops;
    if (!o.empty() && o.back().code == T_LOAD && o.back().d == b_) {
      vb = o.back().cmd;
      o.pop_back();
    }
    if (!o.empty() && o.back().code == T_LOAD && o.back().d == a) {
      va = o.back().cmd;
      o.pop_back();
    }
    int form = va ? (vb ? TV_VV : TV_VR) : (vb ? TV_RV : TV_RR);
    if (form == TV_RR && bound && is_const(b_) && (code != T_DIV || !(std::fabs(*b_) < DBL_MIN))) form = TV_RK;
    // the op before computed a register of a and its constant, for this op alone
    if (bound && !o.empty() && (form == TV_RK || form == TV_RR) && tier_arith(code) >= 0) {
      TierOp &p = o.back();
      int pf = p.code >= T_ADD && p.code < T_IFLT && (p.code - T_ADD) % TV_FORMS == TV_RK
                   ? tier_arith(p.code - TV_RK) : -1;
      if (pf >= 0 && b->regs.owns(p.d) && !is_const(p.d)) {
        int chain = T_CHAINS + 2 * (4 * pf + tier_arith(code));
        if (form == TV_RK && a == p.d) {
          p.code = chain;
          p.b = b_;
          p.cmd = cmd;
          return p;
        }
        if (form == TV_RR && b_ == p.d && a != p.d) {
          p.code = chain + 1;
          p.b = a;
          p.cmd = cmd;
          return p;
        }
      }
    }
    TierOp &r = op(code + form, cmd);
    r.a = a;
    r.b = b_;
    r.k = *b_;
    r.va = va;
    r.vb = vb;
    r.bind = (va && tier_fixed(va) ? 1 : 0) | (vb && tier_fixed(vb) ? 2 : 0);
    return r;
  }
};

// ---------------------------------------------------------------- superinstructions (tier_forms.cpp)

// A form is handed around as an opaque pointer.
// The superinstruction that starts at c, built from the commands as they are
// now; null when none starts there. Called once per command.
void *tier_build_form(Command *c);
Command *tier_form_last(const void *form);
// Runs it; false when the plain handler of c must run instead. Leaves
// `current` on the last command it covered (or where its last command
// jumped to).
bool tier_run_form(Command *c, void *form);
// Appends register code for it when it has some and returns the command the
// block goes on with; null (nothing appended) when it runs as one T_FORM.
// With `guard` set every form's code starts with a T_GUARD.
Command *tier_emit_form(void *form, Command *c, TierEmitter &e, bool guard);
// May its register code run now (the commands it needs have their final type)?
bool tier_form_ready(const void *form);
// An element read or store by the DOARRAY handler, with its messages, for
// what the quick path does not take.
double tier_element_by_handler(const void *node, double index, double value);
// The value of a node of a form (T_EVAL) and a READ of a string (T_READSTR),
// as the form computes them; the run may end on the way.
double tier_eval(const void *node);
// `and` (`or`) of the node: whether its left side x decides (the plain
// run's jump over the right side then taken, as it resolves on first use;
// the run may end there) and the value when both sides are known.
bool tier_shortcut_decides(const void *node, double x);
double tier_shortcut_value(const void *node, double x, double y);
void tier_read_string(const void *item);
void tier_string_set(const void *node, Command *store);
void tier_append_char(void *form, double v);

// ---------------------------------------------------------------- calls (tier_calls.cpp)

// Emits T_CALL for a call, or T_ENTER or T_LEAVE with the plain ops of the
// commands they cover when c starts a subroutine's opening or closing
// commands; returns the command after them (*ends: the block ends there),
// or null when it emitted nothing.
Command *tier_emit_call(Command *c, TierEmitter &e, bool *ends);
// Runs the opening commands as one: the number of ops to go on past, or 0
// when they must run plain (nothing changed).
int tier_enter(const void *entry);
// A call of cmd together with the opening commands of T_ENTER's entry: the
// number of ops of the entry's block to go on past, or 0 (nothing changed).
int tier_call(Command *call, const void *entry);
// Runs a call of cmd to the subroutine of T_ENTER's entry in native code
// (engine/tier_native.cpp) when the subroutine has it: 1 when the call has
// returned (its value on the stack, the plain run goes on after cmd), -1
// when control left native code (everything as the plain run has it at
// `current`, which runs next), 0 when nothing was done.
int tier_native_call(Command *call, const void *entry);
// The block that starts at c, translated when first asked for.
TierBlock *tier_block_at(Command *c);
// Whether a testing aid of ZUB_TIER_TEST is on, and whether the tier hands
// back to the plain loop at a command boundary now (a signal, a trace, the aid).
bool tier_testing(void);
bool tier_hand_back(void);
// Runs the closing commands of T_LEAVE's record as one: the call to return
// after, or null when they must run plain (nothing changed).
Command *tier_leave(const void *leave);
