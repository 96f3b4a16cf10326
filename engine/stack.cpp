// The value stack: a list of nodes that only grows, the checked pop, and the
// commands that move numbers and strings between literals, variables and it.
#include "zub.h"
#include "engine.h"
#include "handlers.h"

#include <cfloat>
#include <cmath>
#include <cstring>

StackEntry *stackroot, *stackhead;

static StackEntry *new_node(StackEntry *below) {
  StackEntry *e = (StackEntry *)my_malloc(sizeof(StackEntry));
  e->kind = stFREE;
  e->prev = nullptr;
  e->next = below;
  e->text = nullptr;
  e->value = 0;
  return e;
}

bool is_borrowed(const StackEntry *e) { return e->kind == stSTRING && e->value == BORROWED_MARK; }

static inline bool owns_string(int kind) {
  return kind == stSTRING || kind == stSTRINGARRAYREF || kind == stNUMBERARRAYREF ||
         kind == stLABEL || kind == stGOTO || kind == stSWITCH_STRING || kind == stSTRINGREF;
}

void init_stack(void) {
  stackroot = new_node(nullptr);
  stackhead = stackroot;
  StackEntry *r = push();
  r->kind = stROOT;
}

// Entries popped since the last push: they lie right above stackhead, and a
// push ends their validity.
int popped_since_push;

static inline void release_text(StackEntry *e) {
  if (owns_string(e->kind) && e->text && !is_borrowed(e)) my_free(e->text);
  e->text = nullptr;
}

// The other entries popped since the last push are dead once a push
// follows: release their strings, or a deep recursion returning strings
// would keep every level's result in the nodes above the top until they
// are reused.
[[gnu::noinline]] static void release_popped(StackEntry *above, int popped) {
  for (int i = 1; i < popped && above; i++, above = above->prev) {
    if (!above->text) continue;
    release_text(above);
    above->kind = stFREE;
  }
}

StackEntry *push(void) {
  StackEntry *e = stackhead;
  if (e->text) release_text(e);
  StackEntry *up = e->prev;
  if (!up) up = e->prev = new_node(e);
  stackhead = up;
  e->kind = stFREE;
  e->value = 0;
  if (popped_since_push == 2) {  // the usual case, as after a binary operator
    if (up->text) {
      release_text(up);
      up->kind = stFREE;
    }
  } else if (popped_since_push > 2) {
    release_popped(up, popped_since_push);
  }
  popped_since_push = 0;
  return e;
}

const char *stackkind_description(int kind, char *buf, size_t size) {
  switch (kind) {
    case stGOTO: return "a goto";
    case stSTRING: return "a string";
    case stSTRINGARRAYREF: return "a reference to a string array";
    case stNUMBER: return "a number";
    case stNUMBERARRAYREF: return "a reference to a numeric array";
    case stLABEL: return "a label";
    case stRETADD: return "a return address for gosub";
    case stRETADDCALL: return "a return address for a subroutine";
    case stFREE: return "nothing";
    case stROOT: return "the root of the stack";
    case stANY: return "anything";
    case stSTRING_OR_NUMBER: return "a string or a number";
    case stARRAYREF: return "reference to a string or an array";
    case stSWITCH_STRING: return "string for switch";
    case stSWITCH_NUMBER: return "number for switch";
    case stSTRINGREF:
    case stSTRINGTEXT: return "a string";
    default: snprintf(buf, size, "type %d", kind); return buf;
  }
}

void stack_dump_label(StackEntry *e, std::string &out) {
  switch (e->kind) {
    case stGOTO: out += "goto"; break;
    case stSTRING:
      out += '\'';
      out += e->text ? (const char *)e->text : "";
      out += '\'';
      break;
    case stSTRINGARRAYREF:
    case stNUMBERARRAYREF:
      out += e->text ? (const char *)e->text : "ARRAY";
      out += "()";
      break;
    case stNUMBER: out += strf("%g", unsigned_nan(e->value)); break;
    case stLABEL: out += "label"; break;
    case stRETADD: out += "retadd"; break;
    case stRETADDCALL: out += "retaddcall"; break;
    case stFREE: out += "free"; break;
    case stROOT: out += "root"; break;
    case stSWITCH_MARK: out += "switch_mark"; break;
    case stSWITCH_STRING: out += "switch_string"; break;
    case stSWITCH_NUMBER: out += "switch_number"; break;
    case stSTRINGREF: out += "strref"; break;
    case stSTRINGTEXT:
      out += '\'';
      out += e->text ? (const char *)e->text : "";
      out += '\'';
      break;
    default: out += "unknown"; break;
  }
}

// A string target names a variable (nidx < 0) or an element by its indices.
struct StringTarget {
  Symbol *sym;
  int nidx;
  int idx[10];
};

static char empty_target[1];

char **string_target_slot(StackEntry *e) {
  if (e->kind != stSTRINGREF || !e->text) return nullptr;
  StringTarget *t = (StringTarget *)e->text;
  Symbol *s = t->sym;
  if (t->nidx < 0) {
    if (s->type != sySTRING) return nullptr;
    s->sized = nullptr;  // the holder may change the text in place
    return (char **)&s->payload;
  }
  ArrayRecord *a = (ArrayRecord *)s->payload;
  if (!a || a->kind != 's' || a->dims != t->nidx || !a->elements) return nullptr;
  for (int i = 0; i < a->dims; i++)
    if (t->idx[i] < 0 || t->idx[i] >= a->bounds[i]) return nullptr;
  forget_element_lengths();  // the holder may change the text in place
  return (char **)a->elements + ind_to_off(t->idx, a);
}

// Turns a string target into the variable's current text, owned by the
// variable; an element that no longer exists gives a scratch empty string.
static void resolve_string_target(StackEntry *e) {
  char **slot = string_target_slot(e);
  my_free(e->text);
  if (slot) {
    if (!*slot) *slot = my_strdup("");
    e->text = *slot;
  } else {
    empty_target[0] = 0;
    e->text = empty_target;
  }
  e->kind = stSTRINGTEXT;
}

void push_string_target(Symbol *sym, int nidx, const int *idx) {
  StringTarget *t = (StringTarget *)my_malloc(sizeof(StringTarget));
  t->sym = sym;
  t->nidx = nidx;
  for (int i = 0; i < 10; i++) t->idx[i] = (idx && i < nidx) ? idx[i] : 0;
  StackEntry *e = push();
  e->kind = stSTRINGREF;
  e->text = t;
}

// A pop whose entry is not of the requested kind: the matches that need a
// second look, and the mismatches.
[[gnu::noinline]] static StackEntry *pop_other(StackEntry *e, int kind) {
  int k = e->kind;
  if (k == stSTRINGREF && (kind == stSTRING || kind == stSTRING_OR_NUMBER)) {
    resolve_string_target(e);
    return e;
  }
  if (kind == stANY || (kind == stSTRING_OR_NUMBER && (k == stSTRING || k == stNUMBER)) ||
      (kind == stARRAYREF && (k == stSTRINGARRAYREF || k == stNUMBERARRAYREF)))
    return e;
  char b1[32], b2[32];
  std::string msg = strf("expected %s but found %s", stackkind_description(kind, b1, sizeof b1),
                         stackkind_description(k, b2, sizeof b2));
  if (kind == stNUMBER || kind == stSTRING || kind == stSTRING_OR_NUMBER) {
    // Hand back a harmless replacement in the popped node so the caller can
    // finish; the root node itself is never overwritten.
    static StackEntry spare;
    StackEntry *r = e;
    if (e == stackroot) {
      if (spare.kind == stSTRING && spare.text) my_free(spare.text);
      r = &spare;
    } else if (owns_string(k) && e->text && !is_borrowed(e)) {
      my_free(e->text);
    }
    r->text = nullptr;
    r->value = 0;
    if (kind == stNUMBER) {
      r->kind = stNUMBER;
    } else {
      r->kind = stSTRING;
      r->text = my_strdup("");
    }
    error(L_ERROR, msg);
    return r;
  }
  error(L_FATAL, msg);
  return e;
}

StackEntry *pop(int kind) {
  if (stackhead == stackroot) {
    error(L_FATAL, "Popped too much.");
    return stackroot;  // not reached
  }
  StackEntry *e = stackhead->next;
  stackhead = e;
  popped_since_push++;
  if (e->kind == kind || kind == stANY) return e;
  return pop_other(e, kind);
}

void swap(void) {
  StackEntry *a = stackhead->next;  // top
  if (!a || a == stackroot || a->kind == stROOT || !a->next || a->next->kind == stROOT) {
    error(L_ERROR, "Nothing to swap on stack !");
    return;
  }
  exchange_entries(a, a->next);
}

int count_args(int skip_top) {
  StackEntry *e = stackhead->next;
  if (skip_top && e && e->kind != stROOT) e = e->next;
  int n = 0;
  bool allnum = true;
  for (; e; e = e->next) {
    if (e->kind == stFREE) return allnum ? n : -n;
    if (e->kind == stROOT) return -1;
    if (e->kind != stNUMBER) allnum = false;
    n++;
  }
  return -1;
}

void pushname(const char *text) {
  StackEntry *e = push();
  e->kind = stSTRING;
  e->text = my_strdup(text);
}

void push_number(double value) {
  StackEntry *e = push();
  e->kind = stNUMBER;
  e->value = value;
}

void push_string_copy(const char *text) {
  StackEntry *e = push();
  e->kind = stSTRING;
  e->text = my_strdup(text);
}

void push_string_owned(char *text) {
  StackEntry *e = push();
  e->kind = stSTRING;
  e->text = text;
}

// ------------------------------------------------------------ handlers

void run::pushdbl(Command *c) { push_number(*(double *)c->operand); }

void run::pushstr(Command *c) { push_string_copy(c->operand ? (const char *)c->operand : ""); }

static Symbol *var_ref(Command *c, int type) {
  if (!c->ref) c->ref = command_sym(c, type, SYM_GLOBAL);
  return (Symbol *)c->ref;
}

void run::pushdblsym(Command *c) { push_number(var_ref(c, syNUMBER)->value); }

void run::popdblsym(Command *c) {
  Symbol *s = var_ref(c, syNUMBER);
  s->value = pop(stNUMBER)->value;
}

void run::pushstrsym(Command *c) { push_string_copy(sym_string(var_ref(c, sySTRING))); }

void run::popstrsym(Command *c) {
  Symbol *s = var_ref(c, sySTRING);
  store_popped_string(s, pop(stSTRING));
}

void store_popped_string(Symbol *s, StackEntry *e) {
  // take the popped string over instead of copying it: the node no longer owns it
  char *old = (char *)s->payload;
  s->sized = nullptr;
  if (e->kind == stSTRINGTEXT || is_borrowed(e)) {
    // a resolved in-place target or a borrowed text still belongs to its variable
    if (e->text == old) return;
    s->payload = my_strdup((const char *)e->text);
  } else {
    s->payload = e->text;
    e->text = nullptr;
    e->kind = stFREE;
  }
  if (old) my_free(old);
}

// Pushes a reference to the variable, resolved to its text only when the
// consumer pops it.
void run::pushstrptr(Command *c) { push_string_target(var_ref(c, sySTRING), -1, nullptr); }

void run::popany(Command *) { pop(stANY); }

void run::pushfree(Command *) {
  StackEntry *e = push();
  e->kind = stFREE;
}

void run::doswap(Command *) { swap(); }

void run::duplicate(Command *) {
  double v = stackhead->next->value;
  push_number(v);
}

void run::negate(Command *) {
  StackEntry *e = stackhead->next;
  e->value = -e->value;
}

void run::dblbin(Command *c) {
  StackEntry *b = pop(stNUMBER);
  StackEntry *a = pop(stNUMBER);
  double x = a->value, y = b->value, r = 0;
  switch (c->type) {
    case DBLADD: r = x + y; break;
    case DBLMIN: r = x - y; break;
    case DBLMUL: r = x * y; break;
    case DBLDIV:
      if (fabs(y) < DBL_MIN) {
        r = DBL_MAX;
        if (infolevel >= L_NOTE) error(L_NOTE, strf("Division by zero, set to %g", r));
      } else {
        r = x / y;
      }
      break;
    case DBLPOW:
      if ((x == 0 && y <= 0) || (x < 0 && y != trunc(y))) {
        error(L_ERROR, "result is not a real number");
        r = 0;
      } else {
        r = pow(x, y);
      }
      break;
  }
  push_number(r);
}
