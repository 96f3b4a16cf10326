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
};

TierSlot *slot_of(Command *c) {
  if (!c->tier) {
    TierSlot *s = new TierSlot{nullptr, false, false, nullptr};
    c->tier = s;
  }
  return (TierSlot *)c->tier;
}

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

// Translates the commands from c on into a block.
TierBlock *translate(Command *c) {
  TierBlock *b = new TierBlock();
  b->start = c;
  TierEmitter e{b};
  bool guard = tier_test != TT_OFF;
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
#ifdef TIER_THREADED
  for (TierOp &o : b->ops) o.label = labels[o.code];
#endif
  b->entry = b->ops.data();
  total_ops += b->ops.size();
  return b;
}

TierBlock *block_at(Command *c) {
  TierSlot *s = slot_of(c);
  if (!s->block) s->block = translate(c);
  return s->block;
}

// A numeric element of a one-dimensional array: a read (store == false) or a
// store of `value`; the DOARRAY handler does what this cannot.
inline double element1(const TierOp *op, double index, double value, bool store) {
  Command *c = op->cmd;
  Symbol *sym = (Symbol *)c->ref;
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  // an index from 0 up to the bound truncates to an element; anything else
  // (NaN, a fraction above -1 included) is left to the handler
  if (!a || c->iarg1 != 1 || a->dims != 1 || a->kind != 'd' || !a->elements ||
      !(index >= 0 && index < (double)a->bounds[0]))
    return tier_element_by_handler(op->aux, index, value);
  double *el = (double *)a->elements + (int)index;
  if (!store) return *el;
  *el = value;
  return 0;
}

// Division as DBLDIV divides: by zero gives the largest number, with a note
// at the division's line.
double divide(const TierOp *op, double x, double y) {
  if (fabs(y) < DBL_MIN) {
    if (infolevel >= L_NOTE) {
      current = op->cmd;
      error(L_NOTE, strf("Division by zero, set to %g", DBL_MAX));
    }
    return DBL_MAX;
  }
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
#define TIER_LABELS(name, expr) &&L_##name, &&L_##name##_VR, &&L_##name##_RV, &&L_##name##_VV,
  static const void *const table[T_COUNT] = {
      &&L_PLAIN, &&L_PLAINCHK, &&L_FORM, &&L_JUMP, &&L_NEXT, &&L_GUARD, &&L_SKIP, &&L_LOAD, &&L_STORE,
      &&L_LOADP, &&L_STOREP, &&L_PUSH, &&L_MARK, &&L_NEG, &&L_NOT, &&L_FUNC, &&L_EVAL, &&L_READSTR,
      &&L_STRSET, &&L_RESTORE, &&L_READNUM, &&L_LENVAR, &&L_STRREF, &&L_APPENDCHR, &&L_DECIDE, &&L_FOR, &&L_FORP,
      &&L_ENTER, &&L_CALL, &&L_LEAVE,
      TIER_VALUES(TIER_LABELS) TIER_BRANCHES(TIER_LABELS) TIER_ELEMENTS(TIER_LABELS)};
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
    if (t->entry->code == T_JUMP && t->entry->link && t->entry->link != t && tier_test == TT_OFF)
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
    next = op->cmd->target->next;
    link = &op->link;
    goto leave_or_go;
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
#define X_R                \
  Symbol *sx = nullptr;    \
  double x = *op->a;
#define X_V                      \
  Symbol *sx = num_var(op->va);  \
  double x = sx->value;
#define Y_R                \
  Symbol *sy = nullptr;    \
  double y = *op->b;
#define Y_V                      \
  Symbol *sy = num_var(op->vb);  \
  double y = sy->value;
#define BIND() \
  if (op->bind) bind_operands(op, sx, sy);
// the four forms of a binary op, each made by `each`
#define FORMS(each, name, arg)         \
  each(name, X_R, Y_R, arg)            \
  each(name##_VR, X_V, Y_R, arg)       \
  each(name##_RV, X_R, Y_V, arg)       \
  each(name##_VV, X_V, Y_V, arg)
#define VALUE1(label, xs, ys, expr) \
  CASE(label) {                     \
    xs ys BIND()                    \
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
    *op->d = numeric_function(op->cmd->iarg1, *op->a, *op->b);
    if (endreason) return true;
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
    xs ys BIND()                     \
    if (test) {                      \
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
    xs ys BIND()                           \
    *op->d = element1(op, x, y, store);    \
    if (endreason) return true;            \
    op++;                                  \
    DISPATCH();                            \
  }
#define ELEMENT(name, store) FORMS(ELEMENT1, name, store)
  TIER_ELEMENTS(ELEMENT)
#undef ELEMENT
#undef ELEMENT1
#undef FORMS
#undef BIND
#undef X_R
#undef X_V
#undef Y_R
#undef Y_V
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
      op->code = T_FORP;
#ifdef TIER_THREADED
      op->label = table[T_FORP];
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
    if ((fa <= fv && fv <= fb && fs >= 0) || (fb <= fv && fv <= fa && fs <= 0)) {
      op++;
      DISPATCH();
    }
    next = f->last->next;
    link = &op->link;
    goto go;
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
      int ops = entry && entry->code == T_ENTER ? tier_call(c, entry->aux) : 0;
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
