// The second tier's subroutine entries and returns: the commands that open a
// subroutine's frame (its list, numparams, the parameters) and those that
// close it, each run as one op that makes the same state changes.
#include <cstring>
#include <deque>

#include "engine.h"
#include "handlers.h"
#include "tier.h"

namespace {

// A subroutine's opening commands: PUSHSYMLIST, CLEARREFS, NUMPARAM, then per
// parameter REQUIRE, MAKELOCAL and POPDBLSYM or POPSTRSYM, then REQUIRE of
// the marker and its POP.
struct TierParam {
  int kind;        // stNUMBER or stSTRING, as its REQUIRE wants
  Command *local;  // its MAKELOCAL
  Command *store;  // the pop into it
};

struct TierEntry {
  Command *clear, *numparam;
  std::deque<TierParam> params;
  int ops;  // the ops the entry covers: itself and one plain op per command
};

std::deque<TierEntry> entries;

bool is(const Command *c, int type) { return c && c->type == type; }

// The parameters' names differ from each other and from numparams, so each
// MAKELOCAL finds its list without that name and raises no error.
bool distinct(const TierEntry &t, const Command *local) {
  if (!local->name || !strcmp(local->name, t.numparam->name)) return false;
  for (const TierParam &p : t.params)
    if (!strcmp(p.local->name, local->name)) return false;
  return true;
}

// The opening commands from PUSHSYMLIST c on; false when they differ from the
// shape above (arrays as parameters, for one). *last: the POP.
bool read_entry(Command *c, TierEntry &t, Command **last) {
  Command *p = c->next;
  if (!is(p, CLEARREFS) || !is(p->next, NUMPARAM) || !p->next->name) return false;
  t.clear = p;
  t.numparam = p->next;
  for (p = p->next->next; is(p, REQUIRE) && p->iarg1 != stFREE; p = p->next->next->next) {
    Command *local = p->next, *store = local ? local->next : nullptr;
    int kind = p->iarg1;
    if (!is(local, MAKELOCAL) || !store || !distinct(t, local)) return false;
    if (!(kind == stNUMBER && local->iarg1 == syNUMBER && store->type == POPDBLSYM) &&
        !(kind == stSTRING && local->iarg1 == sySTRING && store->type == POPSTRSYM))
      return false;
    if (!store->name || strcmp(store->name, local->name)) return false;
    t.params.push_back(TierParam{kind, local, store});
  }
  if (!is(p, REQUIRE) || !is(p->next, POP)) return false;
  *last = p->next;
  return true;
}

inline Symbol *ref_of(Command *c, Symbol *local) {
  if (!c->ref) c->ref = local;
  return (Symbol *)c->ref;
}

}  // namespace

Command *tier_emit_call(Command *c, TierEmitter &e, bool *ends) {
  *ends = false;
  if (c->type == PUSHSYMLIST) {
    TierEntry t{};
    Command *last;
    if (!read_entry(c, t, &last)) return nullptr;
    entries.push_back(t);
    TierEntry &k = entries.back();
    TierOp &o = e.op(T_ENTER, c);
    o.aux = &k;
    o.last = last;
    k.ops = 1;
    for (Command *p = c; p != last->next; p = p->next, k.ops++) e.op(T_PLAIN, p);
    return last->next;
  }
  if (c->type == CLEARREFS && is(c->next, POPSYMLIST) && is(c->next->next, RETVAL) &&
      is(c->next->next->next, RET_FROM_FUN)) {
    Command *ret = c->next->next->next;
    e.op(T_LEAVE, c).last = ret;
    for (Command *p = c; p != ret->next; p = p->next) e.op(T_PLAIN, p);
    e.op(T_NEXT, ret->next);
    *ends = true;
    return ret->next;
  }
  return nullptr;
}

// The stack reads, from the top: the arguments in order, the marker, the
// return address; each argument of the kind its parameter wants.
int tier_enter(const void *entry) {
  const TierEntry &t = *(const TierEntry *)entry;
  StackEntry *e = stackhead->next;
  for (const TierParam &p : t.params) {
    if (e->kind != p.kind) return 0;
    e = e->next;
  }
  if (e->kind != stFREE) return 0;
  pushsymlist();
  clearrefs(t.clear);
  new_local(t.numparam, syNUMBER)->value = (double)t.params.size();
  e = stackhead->next;
  for (const TierParam &p : t.params) {
    Symbol *s = new_local(p.local, p.local->iarg1);
    if (p.kind == stNUMBER)
      ref_of(p.store, s)->value = e->value;
    else
      store_popped_string(ref_of(p.store, s), e);
    e = e->next;
  }
  pop_entries(e, (int)t.params.size() + 1);
  return t.ops;
}

// From CLEARREFS c: the return value (RETVAL's kind, or none when it adds
// the default) above the return address of a call.
Command *tier_leave(Command *c) {
  Command *retval = c->next->next;
  int supplied = retval->iarg1, wanted = retval->iarg2;
  StackEntry *top = stackhead->next;
  if (supplied) {
    if (supplied != wanted || top->kind == stROOT) return nullptr;
    top = top->next;
  } else if (!wanted) {
    return nullptr;
  }
  if (top->kind != stRETADDCALL) return nullptr;
  clearrefs(c);
  popsymlist();
  if (!supplied) {
    if (wanted == 2)
      push_string_copy("");
    else
      push_number(0);
  }
  top = stackhead->next;
  exchange_entries(top, top->next);
  Command *call = (Command *)top->text;
  pop_entries(top, 1);
  return call;
}
