// The second tier's subroutine entries and returns: the commands that open a
// subroutine's frame (its list, numparams, the parameters) and those that
// close it, each run as one op that makes the same state changes.
#include <cstring>
#include <deque>
#include <vector>

#include "engine.h"
#include "tier.h"
#include "tier_calls.h"

namespace {

void read_named(Named &n, Command *clear) {
  int steps = commandcount;  // a chain is never longer than the list
  for (Command *p = clear->next_named; p && p != clear && steps-- > 0; p = p->next_named) {
    int t = p->type;
    if (t == CALL || t == QCALL || t == NUMPARAM || t == MAKELOCAL || t == LABEL) continue;
    if (t == FUNCTION_OR_ARRAY || t == STRINGFUNCTION_OR_ARRAY) n.pending.push_back(p);
    n.cmds.push_back(p);
  }
}

std::deque<TierEntry> entries;

struct TierLeave {
  Named named;
  Command *retval;
};
std::deque<TierLeave> leaves;

bool is(const Command *c, int type) { return c && c->type == type; }

// The parameters' names differ from each other and from numparams, so each
// MAKELOCAL finds its list without that name and raises no error.
bool distinct(const TierEntry &t, const Command *local) {
  if (!local->name || !strcmp(local->name, t.numparam->name)) return false;
  for (int i = 0; i < t.n; i++)
    if (!strcmp(t.params[i].local->name, local->name)) return false;
  return true;
}

// The opening commands from PUSHSYMLIST c on; false when they differ from the
// shape above (arrays as parameters, for one). *last: the POP.
bool read_entry(Command *c, TierEntry &t, Command **last) {
  Command *p = c->next;
  if (!is(p, CLEARREFS) || !is(p->next, NUMPARAM) || !p->next->name) return false;
  read_named(t.named, p);
  t.numparam = p->next;
  for (p = p->next->next; is(p, REQUIRE) && p->iarg1 != stFREE; p = p->next->next->next) {
    Command *local = p->next, *store = local ? local->next : nullptr;
    int kind = p->iarg1;
    if (!is(local, MAKELOCAL) || !store || !distinct(t, local)) return false;
    if (!(kind == stNUMBER && local->iarg1 == syNUMBER && store->type == POPDBLSYM) &&
        !(kind == stSTRING && local->iarg1 == sySTRING && store->type == POPSTRSYM))
      return false;
    if (!store->name || strcmp(store->name, local->name) || t.n == MAX_FAST_PARAMS) return false;
    t.params[t.n++] = TierParam{kind, local, store};
  }
  if (!is(p, REQUIRE) || !is(p->next, POP)) return false;
  *last = t.last = p->next;
  // the subroutine's commands that name a parameter find it at its place
  for (int i = 0; i < t.n; i++)
    for (Command *u : t.named.cmds)
      if (u->name && !strcmp(u->name, t.params[i].local->name)) u->frame_pos = i + 1;
  t.keys[0] = symbol_key(t.numparam);
  t.types[0] = syNUMBER;
  for (int i = 0; i < t.n; i++) {
    t.keys[i + 1] = symbol_key(t.params[i].local);
    t.types[i + 1] = t.params[i].local->iarg1;
  }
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
    entries.emplace_back();
    TierEntry &k = entries.back();
    Command *last;
    if (!read_entry(c, k, &last)) {
      entries.pop_back();
      return nullptr;
    }
    TierOp &o = e.op(T_ENTER, c);
    o.aux = &k;
    o.last = last;
    k.ops = 1;
    for (Command *p = c; p != last->next; p = p->next, k.ops++) e.op(T_PLAIN, p);
    return last->next;
  }
  switch (c->type) {
    case CALL: case QCALL: case FUNCTION_OR_ARRAY: case STRINGFUNCTION_OR_ARRAY: case EXECUTE: case EXECUTE2:
      e.op(T_CALL, c);
      e.op(T_NEXT, c->next);
      *ends = true;
      return c;
  }
  if (c->type == CLEARREFS && is(c->next, POPSYMLIST) && is(c->next->next, RETVAL) &&
      is(c->next->next->next, RET_FROM_FUN)) {
    Command *ret = c->next->next->next;
    leaves.emplace_back();
    TierLeave &l = leaves.back();
    read_named(l.named, c);
    l.retval = c->next->next;
    TierOp &o = e.op(T_LEAVE, c);
    o.last = ret;
    o.aux = &l;
    for (Command *p = c; p != ret->next; p = p->next) e.op(T_PLAIN, p);
    e.op(T_NEXT, ret->next);
    *ends = true;
    return ret->next;
  }
  return nullptr;
}

namespace {

// The entry's list with numparams and the parameters, from the arguments
// a1 .. aN taken in order by `step` from `e`, as the opening commands make
// them; the entries a string was taken from no longer own it.
template <class Step>
void open_frame(const TierEntry &t, StackEntry *e, Step step) {
  Symbol *made[MAX_FAST_PARAMS + 1];
  push_frame(t.keys, t.types, t.n + 1, made);
  t.named.clear();
  made[0]->value = (double)t.n;
  for (int i = 0; i < t.n; i++, e = step(e)) {
    const TierParam *p = t.params + i;
    if (p->kind == stNUMBER)
      ref_of(p->store, made[i + 1])->value = e->value;
    else
      store_popped_string(ref_of(p->store, made[i + 1]), e);
  }
}

StackEntry *down(StackEntry *e) { return e->next; }
StackEntry *up(StackEntry *e) { return e->prev; }

}  // namespace

// The stack reads, from the top: the arguments in order, the marker, the
// return address; each argument of the kind its parameter wants.
int tier_enter(const void *entry) {
  const TierEntry &t = *(const TierEntry *)entry;
  StackEntry *e = stackhead->next;
  for (const TierParam *p = t.params, *end = p + t.n; p != end; p++, e = e->next)
    if (e->kind != p->kind) return 0;
  if (e->kind != stFREE) return 0;
  open_frame(t, stackhead->next, down);
  pop_entries(e, t.n + 1);
  return t.ops;
}

// The call pushes its return address and puts it below the arguments, the
// opening commands pop them and the marker: the address ends up in the
// marker's node, the top. The stack reads, from the top: aN .. a1, the marker.
// The push itself is left out: the node it would take lies above the new
// top with the arguments', and the next push releases what it would have
// (every node above the top is free).
int tier_call(Command *call, const void *entry) {
  const TierEntry &t = *(const TierEntry *)entry;
  StackEntry *marker = stackhead->next;
  for (const TierParam *p = t.params + t.n; p != t.params; marker = marker->next)
    if (marker->kind != (--p)->kind) return 0;
  if (marker->kind != stFREE) return 0;
  open_frame(t, marker->prev, up);
  marker->kind = stRETADDCALL;
  marker->text = call;
  marker->value = 0;
  pop_entries(marker->prev, t.n + 1);
  return t.ops;
}

// CLEARREFS, POPSYMLIST, RETVAL and RET_FROM_FUN: the stack holds the return
// value (of RETVAL's kind, or none when it adds the default) above the
// return address of a call.
Command *tier_leave(const void *leave) {
  const TierLeave &l = *(const TierLeave *)leave;
  Command *retval = l.retval;
  int supplied = retval->iarg1, wanted = retval->iarg2;
  StackEntry *top = stackhead->next;
  if (supplied) {
    if (supplied != wanted || top->kind == stROOT) return nullptr;
    top = top->next;
  } else if (!wanted) {
    return nullptr;
  }
  if (top->kind != stRETADDCALL) return nullptr;
  l.named.clear();
  pop_frame();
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
