// Control structures at run time: conditions, comparisons and logic, the
// for-loop commands, switch marks and cases, and break/continue resolution.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine.h"
#include "handlers.h"

static inline bool truth(double d) { return d != 0.0; }

void run::decide(Command *) {
  if (truth(pop(stNUMBER)->value)) current = current->next;
}

// a and b / a or b: when the left operand already decides, push a copy of it
// and let the following jump skip b, so AND/OR combine the value with itself.
void run::logical_shortcut(Command *c) {
  double x = stackhead->next->value;
  bool take = (c->type == ANDSHORT) ? !truth(x) : truth(x);
  if (take) {
    push_number(x);
    if (infolevel >= L_DEBUG) error(L_DEBUG, "logical shortcut taken");
  } else {
    current = current->next;
  }
}

void run::boole(Command *c) {
  int r;
  if (c->type == NOT) {
    r = !to_int(pop(stNUMBER)->value);
  } else {
    int b = to_int(pop(stNUMBER)->value);
    int a = to_int(pop(stNUMBER)->value);
    r = (c->type == AND) ? (a && b) : (a || b);
  }
  push_number(r);
}

void run::dblrelop(Command *c) {
  double b = pop(stNUMBER)->value;
  double a = pop(stNUMBER)->value;
  bool r = false;
  switch (c->type) {
    case LT: r = a < b; break;
    case GT: r = a > b; break;
    case LE: r = a <= b; break;
    case GE: r = a >= b; break;
    case EQ: r = a == b; break;
    case NE: r = a != b; break;
  }
  push_number(r);
}

void run::strrelop(Command *c) {
  StackEntry *be = pop(stSTRING);
  StackEntry *ae = pop(stSTRING);
  const char *a = ae->text ? (const char *)ae->text : "";
  const char *b = be->text ? (const char *)be->text : "";
  int cmp = strcmp(a, b);  // byte order: unsigned char comparison
  bool r = false;
  switch (c->type) {
    case STREQ: r = cmp == 0; break;
    case STRNE: r = cmp != 0; break;
    case STRLT: r = cmp < 0; break;
    case STRLE: r = cmp <= 0; break;
    case STRGT: r = cmp > 0; break;
    case STRGE: r = cmp >= 0; break;
  }
  push_number(r);
}

// ------------------------------------------------------------ for loops

void run::resetskiponce(Command *c) {
  Command *s = c->target;
  if (!s) {
    for (s = c->next; s && s->type != SKIPONCE; s = s->next) {
    }
    c->target = s;
  }
  if (s) s->iarg2 = 1;
}

void run::skiponce(Command *c) {
  if (c->iarg2) current = current->next;
  c->iarg2 = 0;
}

// Set by STARTFOR for the FORINCREMENT of the same pass, which follows it
// with only the variable's store and load in between.
static bool for_first_pass;

// Stack: a, b, s. Pushes a - s, so the first increment yields a.
void run::startfor(Command *) {
  StackEntry *s = stackhead->next;
  StackEntry *a = s->next->next;
  push_number(a->value - s->value);
  for_first_pass = true;
}

// Stack: a, b, s, v. Adds s to v; on the first pass v becomes a itself, as
// (a - s) + s can round away from a (a large step, or -2.9 step 0.8).
void run::forincrement(Command *) {
  StackEntry *v = stackhead->next;
  if (for_first_pass) {
    for_first_pass = false;
    v->value = v->next->next->next->value;
    return;
  }
  v->value += v->next->value;
}

// Stack: a, b, s, v. Leaves 1 in place of a while v lies between a and b.
void run::forcheck(Command *) {
  double v = pop(stNUMBER)->value;
  double s = pop(stNUMBER)->value;
  double b = pop(stNUMBER)->value;
  StackEntry *a = stackhead->next;
  double start = a->value;
  bool in = (start <= v && v <= b && s >= 0) || (b <= v && v <= start && s <= 0);
  a->kind = stNUMBER;
  a->value = in;
}

// ------------------------------------------------------------ switch

void run::push_switch_mark(Command *) { push()->kind = stSWITCH_MARK; }

void run::switch_compare(Command *) {
  StackEntry *cv = pop(stSTRING_OR_NUMBER);
  StackEntry *sv = stackhead->next;
  int r = 0;
  if (cv->kind == stSTRING && (sv->kind == stSTRING || sv->kind == stSWITCH_STRING)) {
    r = sv->kind == stSWITCH_STRING ||
        !strcmp(sv->text ? (const char *)sv->text : "", cv->text ? (const char *)cv->text : "");
  } else if (cv->kind == stNUMBER && (sv->kind == stNUMBER || sv->kind == stSWITCH_NUMBER)) {
    r = sv->kind == stSWITCH_NUMBER || sv->value == cv->value;
  } else {
    error(L_ERROR, "Cannot mix strings and numbers in a single switch statement");
  }
  push_number(r);
}

void run::next_case(Command *) {
  StackEntry *sv = stackhead->next;
  sv->kind = (sv->kind == stSTRING || sv->kind == stSWITCH_STRING) ? stSWITCH_STRING : stSWITCH_NUMBER;
}

// Removes the entries below the top `keep` ones down to and including the
// nearest switch mark (mark_kind 13), or down to but excluding the nearest
// return address of the given kind. Nothing is removed when the bound is not
// on the stack.
static void clean_stack(int keep, bool to_return, int ret_kind) {
  StackEntry *top = stackhead->next;
  StackEntry *e = top;
  for (int i = 0; i < keep && e->kind != stROOT; i++) e = e->next;
  StackEntry *bound = e;
  while (bound->kind != stROOT && bound->kind != (to_return ? ret_kind : stSWITCH_MARK)) bound = bound->next;
  if (bound->kind == stROOT) return;
  StackEntry *newtop = to_return ? bound : bound->next;  // the entry that stays on top of the removed part
  // move the kept entries down onto newtop; the removed nodes become free
  std::vector<StackEntry> kept;
  for (StackEntry *k = top; k != e; k = k->next) {
    kept.push_back(*k);
    k->kind = stFREE;
    k->text = nullptr;
  }
  stackhead = newtop->prev;
  for (size_t i = kept.size(); i-- > 0;) {
    StackEntry *n = push();
    n->kind = kept[i].kind;
    n->text = kept[i].text;
    n->value = kept[i].value;
  }
}

void run::clean_switch_mark(Command *c) {
  // a return from a gosub stops at the gosub's address, any other return at
  // the subroutine's, so only the switches being left lose their entries
  int ret_kind = (c->next && c->next->type == RETURN) ? stRETADD : stRETADDCALL;
  clean_stack(c->iarg1, c->iarg2 != 0, ret_kind);
}

// ------------------------------------------------------------ break / continue

static int mark_switch(int code) { return (code & 15) - 2; }
static int mark_loop(int code) { return ((code >> 4) & 15) - 2; }

// break leaves iarg1 levels (at least one); minor break goes to the next case.
static void mybreak(Command *c) {
  bool minor = c->type == MINOR_BREAK;
  int levels = (!minor && c->iarg1 > 1) ? c->iarg1 : 1;
  int d = minor ? 0 : levels, k = 0;
  int lowest = d;
  bool just_left = false;  // the last loop mark ended an enclosing statement
  int switches_left = 0;
  Command *p = c->next;
  for (; p; p = p->next) {
    if (p->type == BREAK_MARK) {
      int s = mark_switch(p->iarg2), l = mark_loop(p->iarg2);
      if (d == 0) k += s;
      d += l;
      just_left = l < 0 && d < lowest;
      if (d < lowest) lowest = d;
      if (infolevel >= L_DEBUG) error(L_DEBUG, strf("searching break-mark: diff(%d,%d), total(%d,%d)", s, l, k, d));
    } else if (p->type == BREAK_HERE) {
      if (d == 0 && k == 0) break;
      continue;  // keeps just_left for the CLEAN_SWITCH_MARK that follows a switch's end
    } else if (p->type == CLEAN_SWITCH_MARK && p->iarg2 == 0 && just_left) {
      switches_left++;  // an enclosing switch passed on the way out
    }
    if (p->type != BREAK_MARK) just_left = false;
  }
  if (!p) {
    error(L_FATAL, "break has left program");
    return;
  }
  if (infolevel >= L_DEBUG) error(L_DEBUG, "converting cBREAK to cQGOTO");
  for (int i = 0; i < switches_left; i++) clean_stack(0, false, 0);
  c->target = p;
  if (switches_left) {
    c->iarg2 = switches_left;  // stays a break: its switches are cleaned on every pass
  } else {
    c->type = QGOTO;
  }
  current = p;
}

// A break or continue that leaves switches keeps its type with the target
// cached in `target` and the number of switches in iarg2.
static void cached_leave(Command *c) {
  for (int i = 0; i < c->iarg2; i++) clean_stack(0, false, 0);
  current = c->target;
}

void run::break_handler(Command *c) {
  if (c->target)
    cached_leave(c);
  else
    mybreak(c);
}

// continue goes back to the CONTINUE_HERE of the iarg1-th enclosing loop (at
// least the first); switches do not count as loops here, and the switches
// left on the way lose their mark and value.
void run::mycontinue(Command *c) {
  if (c->target) {
    cached_leave(c);
    return;
  }
  int levels = c->iarg1 > 1 ? c->iarg1 : 1;
  int r = 0, lowest = 0, loops = 0, switches = 0;
  bool switch_start = false;
  Command *p = c->prev;
  for (; p; p = p->prev) {
    if (p->type == CONTINUE_CORRECTION) {
      if (r == lowest) switch_start = true;
    } else if (p->type == BREAK_MARK) {
      r -= mark_loop(p->iarg2);
      if (r < lowest) {
        lowest = r;
        if (switch_start)
          switches++;
        else
          loops++;
        switch_start = false;
      }
    } else if (p->type == CONTINUE_HERE && r == lowest && loops == levels) {
      break;
    }
  }
  if (!p) {
    error(L_FATAL, "continue has left program");
    return;
  }
  if (infolevel >= L_DEBUG) error(L_DEBUG, "converting cCONTINUE to cQGOTO");
  c->target = p;
  if (switches) {
    c->iarg2 = switches;
    cached_leave(c);
    return;
  }
  c->type = QGOTO;
  current = p;
}
