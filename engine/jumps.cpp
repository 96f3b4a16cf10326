// Labels, jumps and subroutines: the label chain and its name index, goto,
// gosub and call with their quick forms, return, on-goto lists, parameters.
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine.h"
#include "handlers.h"

Command *labelroot, *labelhead;

void link_label(Command *c) {
  c->next_link = nullptr;
  if (labelhead)
    labelhead->next_link = c;
  else
    labelroot = c;
  labelhead = c;
}

// ------------------------------------------------------------ label index

// The chain is only ever appended to, so the index follows it lazily: every
// lookup first takes in the commands linked since the last one. For each
// name it keeps the first command of each searchable kind with its position
// in the chain, so "first in creation order among the requested kinds" is
// answered without walking the chain.
namespace {
struct LabelSlot {
  Command *cmd[3] = {nullptr, nullptr, nullptr};  // USER_FUNCTION, cSUBLINK, LABEL
  long seq[3] = {0, 0, 0};
};
std::unordered_map<std::string, LabelSlot> label_index;
Command *indexed_last;  // last chain command taken into the index
long indexed_count;
}  // namespace

static int slot_of(int type) {
  switch (type) {
    case USER_FUNCTION: return 0;
    case cSUBLINK: return 1;
    case LABEL: return 2;
    default: return -1;
  }
}

static void index_new_labels(void) {
  static Command *indexed_root;
  if (labelroot != indexed_root) {  // a new chain: start over
    label_index.clear();
    indexed_last = nullptr;
    indexed_count = 0;
    indexed_root = labelroot;
  }
  Command *c = indexed_last ? indexed_last->next_link : labelroot;
  for (; c; c = c->next_link) {
    indexed_last = c;
    indexed_count++;
    int k = slot_of(c->type);
    if (k < 0 || !c->operand) continue;
    LabelSlot &s = label_index[(const char *)c->operand];
    if (!s.cmd[k]) {
      s.cmd[k] = c;
      s.seq[k] = indexed_count;
    }
  }
}

Command *search_label(const char *name, int flags) {
  if (!name) return nullptr;
  index_new_labels();
  std::string key = name;
  if (flags & slNOSUB) {
    size_t at = key.find('@');
    if (at != std::string::npos) key.erase(at);
  }
  auto it = label_index.find(key);
  if (it == label_index.end()) return nullptr;
  const LabelSlot &s = it->second;
  const int want[3] = {flags & slFUNCTION, flags & slSUBLINK, flags & slLABEL};
  int best = -1;
  for (int k = 0; k < 3; k++)
    if (want[k] && s.cmd[k] && (best < 0 || s.seq[k] < s.seq[best])) best = k;
  if (best < 0) return nullptr;
  Command *c = s.cmd[best];
  return c->type == cSUBLINK ? c->next : c;
}

// ------------------------------------------------------------ calling

// With the return address just pushed on top of the arguments, reorder the
// stack so that it reads, from the top: a1 .. aN, the marker, the address.
// From the marker up the nodes hold: marker, a1 .. aN, address; reversing
// the part above the marker gives address, aN .. a1, and exchanging the
// marker with the address the order wanted.
void reshufflestack(void) {
  StackEntry *ret = stackhead->next;
  StackEntry *marker = ret->next;
  while (marker && marker->kind != stFREE && marker->kind != stROOT) marker = marker->next;
  if (!marker || marker->kind != stFREE) return;  // no argument list: leave the stack alone
  for (StackEntry *lo = marker->prev, *hi = ret; lo != hi; lo = lo->prev, hi = hi->next) {
    exchange_entries(lo, hi);
    if (lo->prev == hi) break;  // an even count: the two middle ones were the last pair
  }
  StackEntry *first = marker->prev;
  exchange_entries(marker, first);
  first->text = nullptr;
  first->value = 0;
}

static void push_return_address(int kind, Command *c) {
  StackEntry *e = push();
  e->kind = kind;
  e->text = c;
}

// Refuses a goto into, out of or between switch statements.
static void check_switch_jump(Command *from, Command *to) {
  if (from->switch_id == to->switch_id) return;
  if (!from->switch_id)
    error(L_ERROR, "cannot jump into switch-statement");
  else if (!to->switch_id)
    error(L_ERROR, "cannot jump out of switch-statement");
  else
    error(L_ERROR, "cannot jump between switch statements");
}

void run::jump(Command *c) {
  int t = c->type;
  if (t == GOSUB || t == QGOSUB) {
    push_return_address(stRETADD, c);
  } else if (t == CALL || t == QCALL) {
    push_return_address(stRETADDCALL, c);
    reshufflestack();
  }
  if (t == QGOTO || t == QGOSUB || t == QCALL) {
    current = c->target;
    return;
  }
  const char *name = c->operand ? (const char *)c->operand : "";
  Command *target = search_label(name, slFUNCTION | slSUBLINK | slLABEL);
  if (!target && t == CALL && strchr(name, '.')) {
    std::string exported = std::string("main") + strchr(name, '.');
    target = search_label(exported.c_str(), slSUBLINK);
  }
  if (!target) {
    error(L_ERROR, strf("can't find %s '%s'%s", t == CALL ? "subroutine" : "label", strip(name),
                        strchr(name, '@') ? " (not in this sub)" : ""));
    return;
  }
  // the switch check comes first, so a refused jump is reported at its own line
  if (t == GOTO) check_switch_jump(c, target);
  current = target;
  c->target = target;
  if (t == GOTO) {
    c->type = QGOTO;
  } else if (t == GOSUB) {
    c->type = QGOSUB;
  } else {
    c->type = QCALL;
  }
}

void run::myreturn(Command *c) {
  bool gosub = c->type == RETURN;
  StackEntry *e = pop(stANY);
  if (e->kind == (gosub ? stRETADD : stRETADDCALL)) {
    current = (Command *)e->text;
    return;
  }
  stackhead = e->prev;  // leave the entry in place for the dump
  error(L_ERROR, gosub ? "RETURN without GOSUB" : "RETURN from a subroutine without CALL");
}

// on n goto/gosub: position on the n-th jump of the list (the first for
// n <= 1, the last for n beyond the list).
void run::skipper(Command *c) {
  int n = to_int(pop(stNUMBER)->value);
  Command *j = c->next;
  for (int i = 2; i <= n; i++) {
    Command *after = j->next ? j->next->next : nullptr;  // past the FINDNOP
    if (!after || after->type == NOP) break;
    j = after;
  }
  current = j;
  skip_advance = 1;
}

// Reached after a gosub of an on-gosub list returned: continue after the list.
void run::findnop(Command *c) {
  Command *n = c;
  while (n->next && n->type != NOP) n = n->next;
  current = n;
}

static const char *param_kind_name(int kind) {
  switch (kind) {
    case stSTRING: return "string";
    case stNUMBER: return "number";
    case stSTRINGARRAYREF: return "string array";
    case stNUMBERARRAYREF: return "numeric array";
    case stFREE: return "nothing";
    default: return "something strange";
  }
}

void run::require(Command *c) {
  StackEntry *top = stackhead->next;
  int want = c->iarg1;
  if (top->kind == want) return;
  if (top->kind == stFREE) {
    StackEntry *e = push();
    switch (want) {
      case stSTRING: e->kind = stSTRING; e->text = my_strdup(""); break;
      case stNUMBER: e->kind = stNUMBER; break;
      case stSTRINGARRAYREF:
      case stNUMBERARRAYREF: e->kind = want; break;
      default: e->kind = stFREE; break;
    }
    return;
  }
  error(L_ERROR, strf("invalid subroutine call: %s expected, %s supplied", param_kind_name(want),
                      param_kind_name(top->kind)));
}

void run::retval(Command *c) {
  int supplied = c->iarg1, wanted = c->iarg2;
  if (supplied != wanted) {
    if (supplied) {
      error(L_ERROR, strf("subroutine returns %s but should return %s", supplied == 2 ? "a string" : "a number",
                          wanted == 2 ? "a string" : "a number"));
    } else if (wanted == 2) {
      push_string_copy("");
    } else {
      push_number(0);
    }
  }
  if (infolevel >= L_DEBUG) {
    StackEntry *top = stackhead->next;
    if (top->kind == stNUMBER)
      error(L_DEBUG, strf("subroutine returns number %g", unsigned_nan(top->value)));
    else if (top->kind == stSTRING)
      error(L_DEBUG, strf("subroutine returns string '%s'", top->text ? (const char *)top->text : ""));
    else
      error(L_DEBUG, strf("subroutine returns something strange (%d)", top->kind));
  }
  swap();
}
