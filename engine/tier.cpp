// The second tier: blocks of ops translated from the command list when first
// reached, run by threaded dispatch while no debug trace is on.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../builtins/builtins.h"
#include "engine.h"
#include "handlers.h"
#include "tier.h"

// Computed goto where the compiler has it; a switch elsewhere.
#if defined(__GNUC__) && !defined(ZUB_TIER_SWITCH)
#define TIER_THREADED 1
#endif

namespace {

// What the tier keeps per command: its form (built once) and the block that
// starts at it.
struct TierSlot {
  void *form;
  bool form_built;
  bool fixed;  // see tier_fixed
  TierBlock *block;
  const void *ran;  // a SKIPONCE: see TierFor::ran
};

TierStore<TierSlot> slots;  // every command's slot lives for the whole run

}  // namespace

// (a block translated again leaves its first translation's few constants here)
TierStore<double> tier_consts;

namespace {

__attribute__((noinline)) TierSlot *new_slot(Command *c) {
  c->tier = slots.make(TierSlot{nullptr, false, false, nullptr, nullptr});
  return (TierSlot *)c->tier;
}

inline TierSlot *slot_of(Command *c) { return c->tier ? (TierSlot *)c->tier : new_slot(c); }

void *form_at(Command *c) {
  TierSlot *s = slot_of(c);
  if (!s->form_built) {
    s->form_built = true;
    s->form = tier_build_form(c);
  }
  return s->form;
}

// A testing aid: ZUB_TIER_TEST=plain runs every command by its plain handler,
// =step hands back to the run loop at every command boundary of the tier
// (after each plain command, form and register statement, and at every
// change of block), =random:SEED hands back at seeded random ones. A program
// must print the same in every mode.
enum { TT_OFF, TT_PLAIN, TT_STEP, TT_RANDOM } tier_test;
bool plain_next;  // it handed back: the plain loop runs the next command
unsigned long long tier_seed = 88172645463325252ull;

bool random_handoff(void) {
  tier_seed ^= tier_seed << 13;
  tier_seed ^= tier_seed >> 7;
  tier_seed ^= tier_seed << 17;
  return (tier_seed & 3) == 0;
}

void read_tier_test(void) {
  const char *mode = getenv("ZUB_TIER_TEST");
  if (!mode) return;
  if (!strcmp(mode, "plain")) tier_test = TT_PLAIN;
  if (!strcmp(mode, "step")) tier_test = TT_STEP;
  if (!strncmp(mode, "random:", 7)) {
    tier_test = TT_RANDOM;
    tier_seed += strtoull(mode + 7, nullptr, 10) * 0x9E3779B97F4A7C15ull;
  }
}

// Whether the tier hands back at a command boundary inside it: a signal to
// act on, a trace switched on, or the testing aid.
inline bool leave_now(void) {
  if (signal_arrived || infolevel >= L_DEBUG) return true;
  if (tier_test == TT_OFF) return false;
  return tier_test == TT_STEP || random_handoff();
}

// Commands after which control never goes on to the next command by itself:
// a block ends there, so it is not translated twice.
bool ends_block(int type) {
  switch (type) {
    case GOTO: case GOSUB: case QGOSUB: case CALL: case QCALL: case RETURN: case RET_FROM_FUN:
    case END: case EXIT: case SKIPPER: case BREAK: case MINOR_BREAK: case CONTINUE:
    case FUNCTION_OR_ARRAY: case STRINGFUNCTION_OR_ARRAY: case COMPILE: case EXECUTE: case EXECUTE2:
      return true;
    default: return false;
  }
}

// Commands that may switch a trace on, or wait long enough for a signal to
// matter: the tier looks right after them. Elsewhere it looks where a
// command moves control itself (gotos, calls, returns and the like) and on
// back edges, not on the forward branches of conditions and loops, so every
// loop and every call passes a look.
bool may_switch_trace(int type) {
  switch (type) {
    case POKE: case POKEFILE: case EXECUTE: case EXECUTE2: case COMPILE: case WAIT: case BIND:
      return true;
    default: return type > PUTCHAR;  // the GUI statements
  }
}

enum { MAX_BLOCK_COMMANDS = 64 };

// A command of a type that has a handler (the plain loop reports any other).
inline bool runnable(const Command *c) { return c->type > 0 && c->type < LAST_COMMAND && handlers[c->type]; }

#ifdef TIER_THREADED
const void *const *labels;  // the dispatcher's labels, by TierCode
#endif

// Blocks overlap where control enters a run of commands at several places
// (typical programs make fewer than four ops per command); once the ops of
// all blocks outnumber the commands many times over, new blocks stay short,
// so the translation takes memory in proportion to the program whatever its
// shape.
size_t total_ops;

// Translates the commands from c on into the block b (empty). Unless
// `bound`, the block starts with a T_WARM that translates it again, bound,
// on its second run.
void translate(Command *c, TierBlock *b, bool bound) {
  b->start = c;
  TierEmitter e{b, bound};
  bool guard = tier_test != TT_OFF;
  if (!bound) e.op(T_WARM, c).aux = b;
  int most = total_ops > 4 * (size_t)commandcount + 16384 ? 2 : MAX_BLOCK_COMMANDS;
  Command *p = c;
  for (int n = 0;; n++) {
    if (!p || p == cmdhead || n >= most) {
      e.op(T_NEXT, p ? p : cmdhead);
      break;
    }
    int t = p->type;
    if (!runnable(p)) {  // left to the plain loop, which reports it
      e.op(T_NEXT, p);
      break;
    }
    bool ends;
    if (Command *after = tier_emit_call(p, e, &ends)) {
      if (ends) break;
      p = after;
      continue;
    }
    void *form = form_at(p);
    if (form) {
      Command *after = tier_emit_form(form, p, e, guard);
      if (!after) {
        TierOp &o = e.op(T_FORM, p);
        o.aux = form;
        o.last = tier_form_last(form);
        after = o.last->next;
      }
      p = after;
      continue;
    }
    if (t > 0 && t < LAST_COMMAND && handlers[t] == run::do_nothing) {
      p = p->next;
      continue;
    }
    if (t == QGOTO && p->target) {
      e.op(T_JUMP, p);
      break;
    }
    e.op(may_switch_trace(t) ? T_PLAINCHK : T_PLAIN, p);
    if (ends_block(t)) {
      e.op(T_NEXT, p->next);
      break;
    }
    p = p->next;
  }
  b->ops.shrink_to_fit();
#ifdef TIER_THREADED
  for (TierOp &o : b->ops) o.label = labels[o.code];
#endif
  b->entry = b->ops.data();
  total_ops += b->ops.size();
}

TierBlock *block_at(Command *c) {
  TierSlot *s = slot_of(c);
  if (!s->block) {
    s->block = new TierBlock();
    translate(c, s->block, false);
  }
  return s->block;
}

// The second translation of a block, once it has run and its variables are
// resolved: its ops and registers are replaced (nothing outside the block
// points into them; other blocks link to the block itself).
void retranslate(TierBlock *b) {
  TierBlock fresh;
  translate(b->start, &fresh, true);
  for (TierOp &o : fresh.ops)
    if (o.link == &fresh) o.link = b;
  total_ops -= b->ops.size();
  b->ops.swap(fresh.ops);
  std::swap(b->regs, fresh.regs);
  std::swap(b->fors, fresh.fors);
  b->entry = b->ops.data();
}

// The element of a one-dimensional numeric array that `index` names, when
// the array is at hand: an index from 0 up to the bound truncates to an
// element; anything else (NaN, a fraction above -1 included) is left to the
// handler.
inline double *element_at(Symbol *sym, double index) {
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  if (!a || a->dims != 1 || a->kind != 'd' || !a->elements || !(index >= 0 && index < (double)a->bounds[0]))
    return nullptr;
  return (double *)a->elements + (int)index;
}

// A numeric element of a one-dimensional array: a read (store == false) or a
// store of `value`; the DOARRAY handler does what this cannot. Binds the
// op's array once its command is bound for good.
double element1(TierOp *op, double index, double value, bool store) {
  Command *c = op->cmd;
  Symbol *sym = (Symbol *)c->ref;
  double *el = c->iarg1 == 1 ? element_at(sym, index) : nullptr;
  if (!el) return tier_element_by_handler(op->aux, index, value);
  if (c->type == DOARRAY && tier_fixed(c)) op->sym = sym;
  if (!store) return *el;
  *el = value;
  return 0;
}

// Division as DBLDIV divides: by zero gives the largest number, with a note
// at the division's line.
__attribute__((noinline, cold)) double divide_by_zero(const TierOp *op) {
  if (infolevel >= L_NOTE) {
    current = op->cmd;
    error(L_NOTE, strf("Division by zero, set to %g", DBL_MAX));
  }
  return DBL_MAX;
}

inline double divide(const TierOp *op, double x, double y) {
  if (__builtin_expect(fabs(y) < DBL_MIN, 0)) return divide_by_zero(op);
  return x / y;
}

// Commands compiled at run time get their slot when first reached: they are
// never taken as fixed. A command's place in a CLEARREFS chain is settled
// when it is created (chains only grow by new commands), so the commands of
// the program as compiled now keep what is found here.
void mark_fixed(void) {
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) slot_of(c)->fixed = true;
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (c->type != CLEARREFS) continue;
    int steps = commandcount;  // a chain is never longer than the list
    for (Command *p = c->next_named; p && p != c && steps-- > 0; p = p->next_named) slot_of(p)->fixed = false;
  }
}

}  // namespace

bool tier_fixed(Command *c) { return c && c->tier && ((TierSlot *)c->tier)->fixed; }

TierBlock *tier_block_at(Command *c) { return block_at(c); }

bool tier_testing(void) { return tier_test != TT_OFF; }

bool tier_hand_back(void) { return leave_now(); }

const void **tier_loop_head(Command *skip) { return &slot_of(skip)->ran; }

namespace {

// Turns a binary op whose variables are resolved and bound into the form
// that reads them through pointers.
void bind_operands(TierOp *op, Symbol *x, Symbol *y) {
  int mode = (op->va ? 1 : 0) | (op->vb ? 2 : 0);
  int base = op->code - mode;
  if ((op->bind & 1) && x) {
    op->a = &x->value;
    op->va = nullptr;
  }
  if ((op->bind & 2) && y) {
    op->b = &y->value;
    op->vb = nullptr;
  }
  op->bind = 0;
  op->code = base + ((op->va ? 1 : 0) | (op->vb ? 2 : 0));
#ifdef TIER_THREADED
  op->label = labels[op->code];
#endif
}

void bind_op(TierOp *op, int code, double *p) {
  op->code = code;
  if (code == T_LOADP)
    op->a = p;
  else
    op->d = p;
#ifdef TIER_THREADED
  op->label = labels[code];
#endif
}

// The op of a block that starts with the ops computing a for loop's bounds:
// numeric operators of registers and variables that can neither end the run
// nor note anything, then the loop's bound head. Null when the block is not
// such.
TierOp *head_after_bounds(TierOp *o, TierOp *end) {
  for (; o < end; o++) {
    if (o->code == T_FORUP || o->code == T_FORP) return o;
    if (o->code == T_NEG || o->code == T_NOT) continue;
    if (o->code >= T_CHAINS && o->code < T_CHAINS_END && (o->code - T_CHAINS) % 2 == 0) continue;  // KK
    if (o->code >= T_CHAINS && o->code < T_CHAINS_END) {
      if ((o->code - T_CHAINS) / 2 % 4 == 3) return nullptr;  // an L form's division may note a zero
      continue;
    }
    if (o->code < T_ADD || o->code >= T_IFLT) return nullptr;
    int form = (o->code - T_ADD) % TV_FORMS, base = o->code - form;
    if ((form != TV_RR && form != TV_RK) || (base == T_DIV && form != TV_RK)) return nullptr;
  }
  return nullptr;
}

// Whether the bounds that the ops from o to the head op h compute stay the
// same while the loop runs, so that its back edge `jump` may run h alone:
// the loop's commands (from its exit jump to its end, jump among them)
// store no variable those ops read, nor the loop's own; they call nothing,
// run no command that may change a variable in some other way and hold no
// label that a jump from elsewhere may reach.
bool bounds_invariant(const TierOp *o, const TierOp *h, const Command *jump) {
  const TierFor *f = (const TierFor *)h->aux;
  std::vector<const double *> reads;
  for (; o < h; o++) {
    reads.push_back(o->a);
    reads.push_back(o->b);
  }
  for (const double *r : reads)
    if (r == f->start || r == f->v1 || r == f->next || r == f->v2) return false;
  Command *exit = f->last->next;
  if (!exit || exit == cmdhead || (exit->type != GOTO && exit->type != QGOTO)) return false;
  Command *end = exit->type == QGOTO ? exit->target
                                     : search_label(exit->operand ? (const char *)exit->operand : "", slLABEL);
  if (!end) return false;
  bool seen = false;
  int steps = 0;
  for (Command *c = exit->next; c != end; c = c->next) {
    if (!c || c == cmdhead || ++steps > 4096) return false;
    seen |= c == jump;
    switch (c->type) {
      case LABEL:
        if (!c->operand || strncmp((const char *)c->operand, "***", 3)) return false;
        break;
      case POPDBLSYM: {
        const double *v = bound_var(c);
        if (!v) return false;
        for (const double *r : reads)
          if (r == v) return false;
        break;
      }
      case GOTO: case QGOTO: case DECIDE: case SKIPONCE: case RESETSKIPONCE: case STARTFOR: case FORCHECK:
      case FORINCREMENT: case BREAK_HERE: case CONTINUE_HERE: case BREAK_MARK: case PUSHFREE: case DOARRAY:
      case POPSTRSYM: case NOP:
        break;
      default: {
        CommandEffect e = command_effect(c->type);
        if (e == CHANGES || (e == BY_CODE && !function_only_reads(c->iarg1))) return false;
      }
    }
  }
  return seen;
}

}  // namespace

void tier_start(void) {
  read_tier_test();
  if (tier_test != TT_PLAIN) mark_fixed();
}

bool tier_enabled(void) { return tier_test != TT_PLAIN; }

// Runs blocks from `current` on. Returns false when it ran nothing (the plain
// loop then runs `current`); otherwise `current` is the command the plain
// loop runs next (unless the run has ended).
bool tier_run(void) {
#ifdef TIER_THREADED
#define TIER_LABELS(name, expr) &&L_##name, &&L_##name##_VR, &&L_##name##_RV, &&L_##name##_VV, &&L_##name##_RK,
  static const void *const table[T_COUNT] = {
      &&L_PLAIN, &&L_PLAINCHK, &&L_FORM, &&L_JUMP, &&L_NEXT, &&L_GUARD, &&L_SKIP, &&L_LOAD, &&L_STORE,
      &&L_LOADP, &&L_STOREP, &&L_PUSH, &&L_MARK, &&L_NEG, &&L_NOT, &&L_FUNC, &&L_EVAL, &&L_READSTR,
      &&L_STRSET, &&L_RESTORE, &&L_READNUM, &&L_LENVAR, &&L_STRREF, &&L_APPENDCHR, &&L_DECIDE, &&L_FOR, &&L_FORP,
      &&L_FORUP, &&L_WARM, &&L_JUMPF, &&L_NEXTUP, &&L_NEXTP, &&L_SHORT, &&L_SHORTC, &&L_ENTER, &&L_CALL, &&L_LEAVE,
      TIER_VALUES(TIER_LABELS) TIER_BRANCHES(TIER_LABELS) TIER_ELEMENTS(TIER_LABELS)
#undef TIER_LABELS
#define TIER_LABELS(first, second) &&L_C_##first##_##second##_KK, &&L_C_##first##_##second##_L,
      TIER_CHAINS(TIER_LABELS)};
#undef TIER_LABELS
  labels = table;
#define CASE(name) L_##name:
#define DISPATCH() goto *op->label
#else
#define CASE(name) case T_##name:
#define DISPATCH() goto dispatch
#endif
  if (plain_next) {  // the testing aid handed back: the plain loop runs a command first
    plain_next = false;
    return false;
  }
  if ((tier_test == TT_RANDOM && random_handoff()) || !runnable(current)) return false;
  Command *next = current;
  const bool quick = tier_test == TT_OFF;  // no testing aid: forward branches go straight on
  TierOp *op;
  TierBlock **link = nullptr;  // where the block found for `next` is kept
  Command *c;
  const TierFor *f;
  double fa, fb, fs, fv;  // a for loop's start, end, step and variable
  goto enter;

// Control goes on at `next`: a back edge (or the end of a plain command's
// jump) first lets the plain loop see a signal or a trace switched on.
leave_or_go:
  if (leave_now()) {
    current = next;
    plain_next = tier_test != TT_OFF;
    return true;
  }
  if (link && *link) {
    TierBlock *t = *link;
    // a block that only jumps on is passed by: link to where it goes
    if ((t->entry->code == T_JUMP || t->entry->code == T_JUMPF) && t->entry->link && t->entry->link != t &&
        tier_test == TT_OFF)
      *link = t = t->entry->link;
    op = t->entry;
    DISPATCH();
  }
  goto enter;
// A forward transfer: nothing can have changed what leave_now looks at.
go:
  if (tier_test != TT_OFF) goto leave_or_go;
  if (link && *link) {
    op = (*link)->entry;
    DISPATCH();
  }
enter:
  if (next == cmdhead || !next || !runnable(next)) {
    current = next;
    return true;
  }
  {
    TierBlock *b = block_at(next);
    if (link) *link = b;
    op = b->entry;
  }
  DISPATCH();

#ifndef TIER_THREADED
dispatch:
  switch (op->code) {
#endif
  CASE(PLAIN) {
  plain_op:
    c = op->cmd;
    current = c;
    handlers[c->type](c);
    if (endreason | skip_advance) goto plain_special;
    if (current != c) goto plain_jumped;
    if (tier_test != TT_OFF) goto plain_check;
    op++;
    DISPATCH();
  }
  CASE(PLAINCHK) {
    c = op->cmd;
    current = c;
    handlers[c->type](c);
    if (endreason | skip_advance) goto plain_special;
    if (current != c) goto plain_jumped;
  plain_check:
    if (leave_now()) {
      current = c->next;
      plain_next = tier_test != TT_OFF;
      return true;
    }
    op++;
    DISPATCH();
  plain_special:
    if (endreason) return true;
    skip_advance = 0;
    next = current;
    link = nullptr;
    goto leave_or_go;
  plain_jumped:
    // a goto it resolved is linked from now on
    if (c->type == QGOTO && c->target == current) {
      op->code = T_JUMP;
#ifdef TIER_THREADED
      op->label = table[T_JUMP];
#endif
      op->link = nullptr;
    }
    next = current->next;
    link = nullptr;
    goto leave_or_go;
  }
  CASE(FORM) {
    if (!tier_run_form(op->cmd, (void *)op->aux)) goto guard_failed;
    if (endreason) return true;
    if (current != op->last) {
      next = current->next;
      link = nullptr;
      goto leave_or_go;
    }
    if (tier_test != TT_OFF && leave_now()) {
      current = current->next;
      plain_next = true;
      return true;
    }
    op++;
    DISPATCH();
  }
  CASE(GUARD) {
    if (tier_test != TT_OFF && leave_now()) {
      current = op->cmd;
      plain_next = true;
      return true;
    }
    if (!tier_form_ready(op->aux)) goto guard_failed;
    if (tier_test == TT_OFF) {
      // once ready a form stays ready: its commands only ever take their final type
      op->code = T_SKIP;
#ifdef TIER_THREADED
      op->label = table[T_SKIP];
#endif
      if (op->link) op->link->entry = op + 1;
    }
    op++;
    DISPATCH();
  }
  CASE(SKIP) {
    op++;
    DISPATCH();
  }
  CASE(JUMP) {
    if (op->link && quick) {
      // its block is found (and translated for good): the quick form from
      // now on, passing by blocks that only jump on
      for (int n = 0; n < 8 && op->link->entry->code == T_JUMPF && op->link->entry->link != op->link; n++)
        op->link = op->link->entry->link;
      int to = op->link->entry->code;
      if (to != T_WARM && to != T_JUMP) {
        // the back edge of a for loop runs the loop's step and test itself
        // (the block is translated for good: its ops stay where they are),
        // as does a jump to such a back edge that needs no unchanged bounds
        TierOp *e = op->link->entry, *h = head_after_bounds(e, op->link->ops.data() + op->link->ops.size());
        op->code = T_JUMPF;
        if ((to == T_NEXTUP || to == T_NEXTP) && !e->bind) {
          op->code = to;
          op->aux = e->aux;
        } else if (h && (h == e || bounds_invariant(e, h, op->cmd))) {
          op->code = h->code == T_FORUP ? T_NEXTUP : T_NEXTP;
          op->aux = h;
          op->bind = h != e;
        }
#ifdef TIER_THREADED
        op->label = table[op->code];
#endif
      }
    }
  jump_on:
    next = op->cmd->target->next;
    link = &op->link;
    goto leave_or_go;
  }
  CASE(JUMPF) {
    if (__builtin_expect(signal_arrived || infolevel >= L_DEBUG, 0)) goto jump_on;
    op = op->link->entry;
    DISPATCH();
  }
  CASE(NEXTUP) {
    f = (const TierFor *)((TierOp *)op->aux)->aux;
    // a first pass (the loop entered some other way than by its head), or
    // a pass after another head of the loop, runs the whole block
    if (__builtin_expect(signal_arrived || infolevel >= L_DEBUG || f->skip->iarg2 || (op->bind && *f->ran != f), 0))
      goto jump_on;
    op = (TierOp *)op->aux;
    fa = *f->a, fb = *f->b;
    fv = *f->v1 + f->step;
    *f->v1 = fv;
    if (fa <= fv && fv <= fb) {
      op++;
      DISPATCH();
    }
    goto for_exit;
  }
  CASE(NEXTP) {
    f = (const TierFor *)((TierOp *)op->aux)->aux;
    if (__builtin_expect(signal_arrived || infolevel >= L_DEBUG || f->skip->iarg2 || (op->bind && *f->ran != f), 0))
      goto jump_on;
    op = (TierOp *)op->aux;
    fa = *f->a, fb = *f->b, fs = *f->s;
    fv = *f->v1 + fs;
    *f->next = fv;
    fv = *f->v2;
    goto for_check;
  }
  CASE(WARM) {
    TierBlock *b = (TierBlock *)op->aux;
    if (!b->runs++) {
      op++;
      DISPATCH();
    }
    retranslate(b);
    op = b->entry;
    DISPATCH();
  }
  CASE(NEXT) {
    next = op->cmd;
    link = &op->link;
    goto go;
  }
  CASE(LOAD) {
    Symbol *v = num_var(op->cmd);
    *op->d = v->value;
    if (op->bind) bind_op(op, T_LOADP, &v->value);
    op++;
    DISPATCH();
  }
  CASE(STORE) {
    Symbol *v = num_var(op->cmd);
    v->value = *op->a;
    if (op->bind) bind_op(op, T_STOREP, &v->value);
    op++;
    DISPATCH();
  }
  CASE(LOADP)
  CASE(STOREP) {
    *op->d = *op->a;
    op++;
    DISPATCH();
  }
  CASE(PUSH) {
    push_number(*op->a);
    op++;
    DISPATCH();
  }
  CASE(MARK) {
    push()->kind = stFREE;
    op++;
    DISPATCH();
  }
  // operands by the op's form: registers or variables (bound on their first run)
// (a constant y of a division is never zero: it divides without the check)
#define X_R double x = *op->a;
#define X_V                      \
  Symbol *sx = num_var(op->va);  \
  double x = sx->value;
#define Y_R                      \
  double y = *op->b;             \
  [[maybe_unused]] const bool y_const = false;
#define Y_V                      \
  Symbol *sy = num_var(op->vb);  \
  double y = sy->value;          \
  [[maybe_unused]] const bool y_const = false;
#define Y_K                      \
  double y = op->k;              \
  [[maybe_unused]] const bool y_const = true;
#define BIND_VR if (op->bind) bind_operands(op, sx, nullptr);
#define BIND_RV if (op->bind) bind_operands(op, nullptr, sy);
#define BIND_VV if (op->bind) bind_operands(op, sx, sy);
// the forms of a binary op, each made by `each`
#define FORMS(each, name, arg)         \
  each(name, X_R, Y_R, arg)            \
  each(name##_VR, X_V Y_R BIND_VR, , arg)       \
  each(name##_RV, X_R Y_V BIND_RV, , arg)       \
  each(name##_VV, X_V Y_V BIND_VV, , arg)       \
  each(name##_RK, X_R, Y_K, arg)
#define VALUE1(label, xs, ys, expr) \
  CASE(label) {                     \
    xs ys                           \
    *op->d = (expr);                \
    op++;                           \
    DISPATCH();                     \
  }
#define VALUE(name, expr) FORMS(VALUE1, name, expr)
  TIER_VALUES(VALUE)
#undef VALUE
#undef VALUE1
  CASE(NEG) {
    *op->d = -*op->a;
    op++;
    DISPATCH();
  }
  CASE(NOT) {
    *op->d = !to_int(*op->a);
    op++;
    DISPATCH();
  }
  CASE(FUNC) {
    current = op->cmd;
    double v = numeric_function(op->cmd->iarg1, *op->a, *op->b);
    if (endreason) return true;
    *op->d = v;
    op++;
    DISPATCH();
  }
  CASE(EVAL) {
  eval:
    *op->d = tier_eval(op->aux);
    if (endreason) return true;
    op++;
    DISPATCH();
  }
  CASE(SHORT) {
    if (tier_shortcut_decides(op->aux, *op->a)) {
      if (endreason) return true;
      *op->d = tier_shortcut_value(op->aux, *op->a, *op->a);
      op += op->bind;
      DISPATCH();
    }
    op++;
    DISPATCH();
  }
  CASE(SHORTC) {
    *op->d = tier_shortcut_value(op->aux, *op->a, *op->b);
    op++;
    DISPATCH();
  }
  CASE(READSTR) {
    if (!tier_read_in_place(op->cmd, op->va)) {
      tier_read_string(op->aux);
      if (endreason) return true;
    }
    op++;
    DISPATCH();
  }
  CASE(STRSET) {
    tier_string_set(op->aux, op->cmd);
    if (endreason) return true;
    op++;
    DISPATCH();
  }
  CASE(RESTORE) {
    if (op->cmd->lib) op->cmd->lib->data_pos = (Command *)op->cmd->operand;
    op++;
    DISPATCH();
  }
  CASE(READNUM) {
    if (Command *pos = next_data(op->cmd)) {
      op->cmd->lib->data_pos = pos->next_link;
      *op->d = pos->operand ? *(double *)pos->operand : 0;
      op++;
      DISPATCH();
    }
    goto eval;
  }
  CASE(LENVAR) {
    Symbol *v = str_var(op->cmd);
    if (v->payload && v->sized == v->payload) {
      *op->d = (double)v->size;
      op++;
      DISPATCH();
    }
    goto eval;
  }
  CASE(STRREF) {
    str_var(op->cmd);
    op++;
    DISPATCH();
  }
  CASE(APPENDCHR) {
    tier_append_char((void *)op->aux, *op->a);
    if (endreason) return true;
    op++;
    DISPATCH();
  }
  // DECIDE: when true the command after it (the jump to the other branch) is skipped
  CASE(DECIDE) {
    if (*op->a != 0.0) {
      next = op->cmd->next->next;
      link = &op->link;
      goto go;
    }
    op++;
    DISPATCH();
  }
#define BRANCH1(label, xs, ys, test) \
  CASE(label) {                      \
    xs ys                            \
    if (test) {                      \
      if (op->link && quick) {       \
        op = op->link->entry;        \
        DISPATCH();                  \
      }                              \
      next = op->cmd->next->next;    \
      link = &op->link;              \
      goto go;                       \
    }                                \
    op++;                            \
    DISPATCH();                      \
  }
#define BRANCH(name, test) FORMS(BRANCH1, name, test)
  TIER_BRANCHES(BRANCH)
#undef BRANCH
#undef BRANCH1
#define ELEMENT1(label, xs, ys, store)     \
  CASE(label) {                            \
    xs ys                                  \
    double v;                              \
    if (double *el = element_at(op->sym, x)) { \
      if (store)                           \
        *el = y, v = 0;                    \
      else                                 \
        v = *el;                           \
    } else {                               \
      v = element1(op, x, y, store);       \
      if (endreason) return true;          \
    }                                      \
    *op->d = v;                            \
    op++;                                  \
    DISPATCH();                            \
  }
#define ELEMENT(name, store) FORMS(ELEMENT1, name, store)
  TIER_ELEMENTS(ELEMENT)
#undef ELEMENT
#undef ELEMENT1
#undef FORMS
#undef BIND_VR
#undef BIND_RV
#undef BIND_VV
#undef X_R
#undef X_V
#undef Y_R
#undef Y_V
#undef Y_K
  // two ops of a statement in one
#define C1_ADD(x, k) ((x) + (k))
#define C1_MIN(x, k) ((x) - (k))
#define C1_MUL(x, k) ((x) * (k))
#define C1_DIV(x, k) ((x) / (k))
#define C2_ADD(x, y) ((x) + (y))
#define C2_MIN(x, y) ((x) - (y))
#define C2_MUL(x, y) ((x) * (y))
#define C2_DIV(x, y) divide(op, x, y)
#define CHAIN(first, second)                                     \
  CASE(C_##first##_##second##_KK) {                              \
    double t = C1_##first(*op->a, op->k);                        \
    *op->d = C1_##second(t, *op->b);                             \
    op++;                                                        \
    DISPATCH();                                                  \
  }                                                              \
  CASE(C_##first##_##second##_L) {                               \
    double x = *op->b;                                           \
    double t = C1_##first(*op->a, op->k);                        \
    *op->d = C2_##second(x, t);                                  \
    op++;                                                        \
    DISPATCH();                                                  \
  }
  TIER_CHAINS(CHAIN)
#undef CHAIN
#undef C1_ADD
#undef C1_MIN
#undef C1_MUL
#undef C1_DIV
#undef C2_ADD
#undef C2_MIN
#undef C2_MUL
#undef C2_DIV
  CASE(FOR) {
    f = (const TierFor *)op->aux;
    fa = *f->a, fb = *f->b, fs = *f->s;
    if (f->skip->iarg2) {  // the first pass starts the variable one step early
      f->skip->iarg2 = 0;
      num_var(f->store_start)->value = fa - fs;
      num_var(f->load1);  // the plain first pass reads it too
      fv = fa;            // exactly the start, as FORINCREMENT gives
    } else {
      fv = num_var(f->load1)->value + fs;
    }
    num_var(f->store_next)->value = fv;
    fv = num_var(f->load2)->value;
    if (f->bind) {
      TierFor *g = (TierFor *)f;
      g->bind = false;
      g->start = &num_var(f->store_start)->value;  // resolved already but for the first pass
      g->v1 = &((Symbol *)f->load1->ref)->value;
      g->next = &((Symbol *)f->store_next->ref)->value;
      g->v2 = &((Symbol *)f->load2->ref)->value;
      op->code = f->up && g->start == g->v1 && g->v1 == g->next && g->next == g->v2 ? T_FORUP : T_FORP;
#ifdef TIER_THREADED
      op->label = table[op->code];
#endif
    }
    goto for_check;
  }
  CASE(FORP) {
    f = (const TierFor *)op->aux;
    fa = *f->a, fb = *f->b, fs = *f->s;
    if (f->skip->iarg2) {
      f->skip->iarg2 = 0;
      *f->start = fa - fs;
      fv = fa;
    } else {
      fv = *f->v1 + fs;
    }
    *f->next = fv;
    fv = *f->v2;
  for_check:
    *f->ran = f;
    if ((fa <= fv && fv <= fb && fs >= 0) || (fb <= fv && fv <= fa && fs <= 0)) {
      op++;
      DISPATCH();
    }
  for_exit:
    next = f->last->next;
    link = &op->link;
    goto go;
  }
  CASE(FORUP) {
    // one variable and a step above zero: the test is v within start..end
    f = (const TierFor *)op->aux;
    fa = *f->a, fb = *f->b;
    if (__builtin_expect(f->skip->iarg2, 0)) {
      f->skip->iarg2 = 0;
      fv = fa;
    } else {
      fv = *f->v1 + f->step;
    }
    *f->v1 = fv;
    *f->ran = f;
    if (fa <= fv && fv <= fb) {
      op++;
      DISPATCH();
    }
    goto for_exit;
  }
  // a subroutine's opening and closing commands as one op, or their plain ops after it
  CASE(ENTER) {
    int ops = tier_enter(op->aux);
    if (!ops) {
      op++;
      DISPATCH();
    }
    if (tier_test != TT_OFF && leave_now()) {
      current = op->last->next;
      plain_next = true;
      return true;
    }
    op += ops;
    DISPATCH();
  }
  CASE(CALL) {
    c = op->cmd;
    {
      TierBlock *callee = nullptr;
      Command *target = nullptr;
      if (c->type == QCALL) {
        if (!op->link) {
          if (!c->target || !runnable(c->target->next)) goto plain_op;
          op->link = block_at(c->target->next);
        }
        callee = op->link;
        if (callee->ops[0].code != T_ENTER) goto plain_op;
      } else if (c->type != EXECUTE && c->type != EXECUTE2) {
        goto plain_op;
      }
      if (signal_arrived || infolevel >= L_DEBUG) {
        current = c;
        return true;
      }
      if (!callee) {  // execute: the subroutine its name finds
        current = c;
        target = execute_target(c);
        if (!target) {
          if (endreason) return true;
          next = c->next;
          link = nullptr;
          goto leave_or_go;
        }
        if (runnable(target->next)) callee = block_at(target->next);
      }
      TierOp *entry = callee ? callee->ops.data() : nullptr;
      int ops = 0;
      if (entry && entry->code == T_ENTER) {
        int done = tier_native_call(c, entry->aux);
        if (done > 0) {
          op++;
          DISPATCH();
        }
        if (done < 0) {
          plain_next = tier_test != TT_OFF;
          return true;
        }
        ops = tier_call(c, entry->aux);
      }
      if (!ops) {
        if (!target) goto plain_op;
        execute_jump(c, target);
        next = target->next;
        link = nullptr;
        goto leave_or_go;
      }
      if (tier_test != TT_OFF && leave_now()) {
        current = entry->last->next;
        plain_next = true;
        return true;
      }
      op = entry + ops;
    }
    DISPATCH();
  }
  CASE(LEAVE) {
    Command *call = tier_leave(op->aux);
    if (!call) {
      op++;
      DISPATCH();
    }
    next = call->next;
    link = nullptr;
    goto leave_or_go;
  }
#ifndef TIER_THREADED
  case T_COUNT: break;
  }
#endif
guard_failed:
  // the plain handler runs in place of the form
  c = op->cmd;
  current = c;
  handlers[c->type](c);
  if (endreason) return true;
  if (skip_advance) {
    skip_advance = 0;
    next = current;
  } else {
    next = current->next;
  }
  link = nullptr;
  goto leave_or_go;
#undef CASE
#undef DISPATCH
}
