// Fused forms: runs of commands that the run loop executes in one step while
// no debug trace is on (numeric statements, for-loop heads, string appends).
#include <cfloat>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <algorithm>
#include <vector>

#include "../builtins/builtins.h"
#include "../builtins/fcodes.h"
#include "engine.h"

// Every fused form leaves the value stack and the variables exactly as the
// plain commands would at its last command, so the plain list can take over
// at any command boundary (a trace switched on at run time, a jump into the
// middle of a run). Only the first command of a run carries the form.

namespace {

enum NodeOp { N_CONST, N_VAR, N_ADD, N_MIN, N_MUL, N_DIV, N_NEG, N_LT, N_GT, N_LE, N_GE, N_EQ, N_NE,
              N_AND, N_OR, N_NOT, N_FUNC, N_MARK, N_AREAD, N_ASET,
              N_ANDSHORT, N_ORSHORT, N_READ, N_LENVAR,
              // string operands of a comparison (never a value of their own)
              N_SCONST, N_SVAR, N_SLEFT, N_SRIGHT, N_SMID, N_SMID2,
              N_SREL };

inline bool string_node(int op) { return op >= N_SCONST && op <= N_SMID2; }
inline bool value_node(int op) { return op != N_MARK && !string_node(op); }

enum { MAX_INDICES = 10 };

struct Node {
  int op;
  Command *cmd;  // the command the node stands for
  double k;      // constant
  int l, r;      // operand nodes, -1 when absent
  const Node *lp, *rp;  // the same as pointers, set once the form is complete
  // array element (N_AREAD, N_ASET): the index nodes; N_ASET's value is r
  int na;
  int ai[MAX_INDICES];
  const Node *ap[MAX_INDICES];
  Command *jump;  // a and b / a or b: the jump that skips b when a decides
  int first;      // string operand: the node of its string leaf
  int height = 1; // levels of the tree below and including this node
};

// Trees are evaluated by recursion: a form stops growing before any of its
// trees gets taller than this, and the plain commands take over from there,
// so no program text can make the evaluation overflow the machine stack.
enum { MAX_TREE_HEIGHT = 2000 };

int tree_height(const std::vector<Node> &nodes, const Node &n) {
  int h = 0;
  if (n.l >= 0) h = std::max(h, nodes[(size_t)n.l].height);
  if (n.r >= 0) h = std::max(h, nodes[(size_t)n.r].height);
  for (int i = 0; i < n.na; i++) h = std::max(h, nodes[(size_t)n.ai[i]].height);
  return h + 1;
}

enum ItemKind { I_ASSIGN, I_PUSH, I_DECIDE, I_ASET, I_READSTR, I_RESTORE };

struct Item {
  int kind;
  Command *cmd;  // POPDBLSYM of an assignment, DECIDE, READDATA, QRESTORE
  int root;
  Command *store;  // READDATA of a string: its POPSTRSYM
};

enum QuickKind { Q_NUMERIC, Q_FOR, Q_APPEND, Q_BORROW, Q_CLEARREFS };

struct Quick {
  int kind;
  Command *last;  // the last command the form covers
  std::vector<Node> nodes;
  std::vector<Item> items;
  // commands the plain run turns into another type on first use (DOARRAY,
  // QRESTORE): the form runs only once they have been
  std::vector<Command *> arrays;
  std::vector<int> ready_type;
  // for-loop head
  int a, b, s;
  Command *skip, *jump, *label, *store_start, *load1, *store_next, *load2;
  // string append: the commands between the variable's push and CONCAT
  std::vector<Command *> middle;
  Command *store;  // POPSTRSYM
  // its numeric start, evaluated as trees (`prefix` commands of the middle),
  // and a chr$ of it that ends the middle
  size_t prefix = 0;
  std::vector<int> prefix_trees;
  Command *chr = nullptr;
  // CLEARREFS: the named commands whose references it removes
  std::vector<Command *> named;
};

std::vector<Quick *> all_quick;
// The text and length of the latest borrowed push whose variable knew its
// length. A borrowed entry lives only until its reader pops it, and nothing
// in between changes the variable, so while an entry with this text is on
// the stack the length is right.
const void *borrow_text;
long long borrow_len = -1;
Command *failed;  // the command whose error ends the run inside a fused form

inline Symbol *num_var(Command *c) {
  if (!c->ref) c->ref = get_sym(c->name, syNUMBER, 3);
  return (Symbol *)c->ref;
}

inline Symbol *str_var(Command *c) {
  if (!c->ref) c->ref = get_sym(c->name, sySTRING, 3);
  return (Symbol *)c->ref;
}

// The DATA item READ would take next, when it is at hand and of READ's type.
inline Command *next_data(Command *c) {
  libfile *lib = c->lib;
  Command *pos = lib ? lib->data_pos : nullptr;
  if (!pos || pos == cmdhead || pos->type != DATA || pos->lib != lib || pos->iarg2 != c->iarg2) return nullptr;
  return pos;
}

// READ of a string into a variable.
void read_string(const Item &it) {
  Command *c = it.cmd;
  Command *pos = next_data(c);
  if (!pos) {  // the handlers report what is wrong
    current = c;
    handlers[READDATA](c);
    if (endreason) {
      failed = c;
      return;
    }
    current = it.store;
    handlers[POPSTRSYM](it.store);
    if (endreason) failed = it.store;
    return;
  }
  Symbol *sym = str_var(it.store);
  char *old = (char *)sym->payload;
  const char *text = pos->operand ? (const char *)pos->operand : "";
  size_t n = strlen(text);
  // the plain store releases the old text, so nothing refers to it: reuse it
  if (old && malloc_usable_size(old) > n) {
    memcpy(old, text, n + 1);
  } else {
    sym->payload = my_strdup(text);
    if (old) my_free(old);
  }
  sym->sized = (char *)sym->payload;
  sym->size = n;
  c->lib->data_pos = pos->next_link;
}

double eval_node(const Node &n);

inline double eval_ptr(const Node *n) {
  if (n->op == N_CONST) return n->k;
  if (n->op == N_VAR && n->cmd->ref) return ((Symbol *)n->cmd->ref)->value;
  return eval_node(*n);
}

inline double eval(const Quick *q, int i) { return eval_ptr(&q->nodes[i]); }

// Element access in the state the plain commands would leave the stack in
// right before DOARRAY (marker, indices, value to store): the handler does the
// work, with its own messages, whenever the quick path cannot.
double array_by_handler(const Node &n, const double *idx, double value) {
  Command *save = current;
  current = n.cmd;
  StackEntry *e = push();
  e->kind = stFREE;
  for (int i = 0; i < n.na; i++) push_number(idx[i]);
  if (n.op == N_ASET) push_number(value);
  handlers[DOARRAY](n.cmd);
  double v = 0;
  if (endreason) {
    if (!failed) failed = n.cmd;
  } else if (n.op == N_AREAD) {
    v = pop(stNUMBER)->value;
  }
  current = save;
  return v;
}

// Reads (N_AREAD) or stores (N_ASET) a numeric element.
double array_element(const Node &n) {
  double idx[MAX_INDICES];
  for (int i = 0; i < n.na; i++) {
    idx[i] = eval_ptr(n.ap[i]);
    if (failed) return 0;
  }
  double value = 0;
  if (n.op == N_ASET) {
    value = eval_ptr(n.rp);
    if (failed) return 0;
  }
  Command *c = n.cmd;
  Symbol *sym = (Symbol *)c->ref;
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  if (!a || c->iarg1 != n.na || a->dims != n.na || a->kind != 'd' || !a->elements)
    return array_by_handler(n, idx, value);
  long long off = 0, factor = 1;
  for (int i = n.na - 1; i >= 0; i--) {  // the last index written is the first stored
    int v = to_int(idx[i]);
    int d = n.na - 1 - i;
    if (v < 0 || v >= a->bounds[d]) return array_by_handler(n, idx, value);
    off += (long long)v * factor;
    factor *= a->bounds[d];
  }
  double *el = (double *)a->elements + off;
  if (n.op == N_AREAD) return *el;
  *el = value;
  return 0;
}

// A string operand as bytes: `len` < 0 while not yet measured.
struct View {
  const char *p;
  long long len;
};

inline long long measured(View &v) {
  if (v.len < 0) v.len = (long long)strlen(v.p);
  return v.len;
}

// Bytes from..to of v, clamped as the substring built-ins clamp them.
View view_fromto(View v, long long from, long long to) {
  if (from > to || to < 0) return {"", 0};
  long long len = v.len >= 0 ? v.len : (long long)strnlen(v.p, (size_t)to + 1);
  if (from > len - 1) return {"", 0};
  if (from < 0) from = 0;
  if (to > len - 1) to = len - 1;
  return {v.p + from, to - from + 1};
}

View eval_view(const Node &n) {
  switch (n.op) {
    case N_SCONST: return {(const char *)n.cmd->operand ? (const char *)n.cmd->operand : "", (long long)n.k};
    case N_SVAR: {
      Symbol *sym = str_var(n.cmd);
      const char *t = (const char *)sym->payload;
      if (!t) return {"", 0};
      return {t, sym->sized == t ? (long long)sym->size : -1};
    }
    default: break;
  }
  View v = eval_view(*n.lp);
  double a = eval_ptr(n.ap[0]);
  if (failed) return {"", 0};
  switch (n.op) {
    case N_SLEFT: return view_fromto(v, 0, to_pos(a) - 1);
    case N_SRIGHT: {
      long long len = measured(v);
      return view_fromto(v, len - to_pos(a), len - 1);
    }
    case N_SMID: return view_fromto(v, to_pos(a) - 1, measured(v));
    default: {
      double b = eval_ptr(n.ap[1]);
      if (failed) return {"", 0};
      long long pp = to_pos(a);
      return view_fromto(v, pp - 1, pp + to_pos(b) - 2);
    }
  }
}

// The comparison of the plain string operators, without copying either side.
double string_relation(const Node &n) {
  View a = eval_view(*n.lp);
  if (failed) return 0;
  View b = eval_view(*n.rp);
  if (failed) return 0;
  long long la = measured(a), lb = measured(b);
  int cmp = memcmp(a.p, b.p, (size_t)(la < lb ? la : lb));
  if (!cmp) cmp = la < lb ? -1 : la > lb ? 1 : 0;
  switch (n.cmd->type) {
    case STREQ: return cmp == 0;
    case STRNE: return cmp != 0;
    case STRLT: return cmp < 0;
    case STRLE: return cmp <= 0;
    case STRGT: return cmp > 0;
    default: return cmp >= 0;
  }
}

double eval_node(const Node &n) {
  switch (n.op) {
    case N_SREL: return string_relation(n);
    case N_MARK: return 0;
    case N_READ: {
      Command *pos = next_data(n.cmd);
      if (pos) {
        n.cmd->lib->data_pos = pos->next_link;
        return pos->operand ? *(double *)pos->operand : 0;
      }
      Command *save = current;
      current = n.cmd;
      handlers[READDATA](n.cmd);
      double v = 0;
      if (endreason) {
        if (!failed) failed = n.cmd;
      } else {
        v = pop(stNUMBER)->value;
      }
      current = save;
      return v;
    }
    case N_LENVAR: {
      Symbol *sym = str_var(n.cmd);
      const char *t = (const char *)sym->payload;
      if (!t) return 0;
      return (double)(sym->sized == t ? sym->size : strlen(t));
    }
    case N_ANDSHORT:
    case N_ORSHORT: {
      double x = eval_ptr(n.lp);
      if (failed) return 0;
      int a = to_int(x);
      bool decided = n.op == N_ANDSHORT ? x == 0.0 : x != 0.0;
      if (!decided) {
        int b = to_int(eval_ptr(n.rp));
        return n.op == N_ANDSHORT ? (a && b) : (a || b);
      }
      // the plain run takes the jump: it resolves on its first use
      if (n.jump->type != QGOTO) {
        Command *save = current;
        current = n.jump;
        handlers[n.jump->type](n.jump);
        if (endreason && !failed) failed = n.jump;
        current = save;
      }
      return n.op == N_ANDSHORT ? (a && a) : (a || a);
    }
    case N_AREAD:
    case N_ASET: return array_element(n);
    case N_CONST: return n.k;
    case N_VAR: return num_var(n.cmd)->value;
    case N_NEG: return -eval_ptr(n.lp);
    case N_NOT: {
      int a = to_int(eval_ptr(n.lp));
      return !a;
    }
    case N_FUNC: {
      double a = n.lp ? eval_ptr(n.lp) : 0;
      double b = n.rp ? eval_ptr(n.rp) : 0;
      Command *save = current;
      current = n.cmd;
      double v = numeric_function(n.cmd->iarg1, a, b);
      if (endreason && !failed) failed = n.cmd;
      current = save;
      return v;
    }
    default: break;
  }
  // operands in the order the plain commands compute them
  double x = eval_ptr(n.lp);
  double y = eval_ptr(n.rp);
  switch (n.op) {
    case N_ADD: return x + y;
    case N_MIN: return x - y;
    case N_MUL: return x * y;
    case N_DIV:
      if (fabs(y) < DBL_MIN) {
        if (infolevel >= L_NOTE && !failed) {
          Command *save = current;
          current = n.cmd;
          error(L_NOTE, strf("Division by zero, set to %g", DBL_MAX));
          current = save;
        }
        return DBL_MAX;
      }
      return x / y;
    case N_LT: return x < y;
    case N_GT: return x > y;
    case N_LE: return x <= y;
    case N_GE: return x >= y;
    case N_EQ: return x == y;
    case N_NE: return x != y;
    case N_AND: return to_int(x) && to_int(y);
    case N_OR: return to_int(x) || to_int(y);
  }
  return 0;
}

int binary_op(int type) {
  switch (type) {
    case DBLADD: return N_ADD;
    case DBLMIN: return N_MIN;
    case DBLMUL: return N_MUL;
    case DBLDIV: return N_DIV;
    case LT: return N_LT;
    case GT: return N_GT;
    case LE: return N_LE;
    case GE: return N_GE;
    case EQ: return N_EQ;
    case NE: return N_NE;
    case AND: return N_AND;
    case OR: return N_OR;
    default: return -1;
  }
}

// Takes numeric commands from `c` on into expression trees. Stops before
// the first command it cannot take; returns the last command taken (null if
// none). With `statements` set, assignments and a closing DECIDE become
// items; otherwise the run must leave only pushed values.
// a and b / a or b: ANDSHORT (ORSHORT), a jump to the label right before
// AND (OR), the commands of b, the label, AND (OR).
struct Shortcut {
  size_t depth;   // trees below a
  Command *jump;  // GOTO or QGOTO
  Command *label;
  bool labelled;  // b is complete and the label passed
  // the form as it was before ANDSHORT, to fall back to when b cannot be taken
  size_t nodes, items, arrays;
  std::vector<int> trees;
  Command *last;
};

Command *take_numeric(Quick *q, Command *c, std::vector<int> &trees, bool statements) {
  Command *last = nullptr;
  std::vector<Shortcut> open;
  std::vector<Shortcut> leaves;  // the form before each string leaf (depth: the leaf's node)
  int tallest = 0;               // every new node is at most one taller than this
  for (; c && c != cmdhead; c = c->next) {
    if (tallest >= MAX_TREE_HEIGHT) break;
    int t = c->type;
    if ((t == ANDSHORT || t == ORSHORT) && !trees.empty() && value_node(q->nodes[trees.back()].op)) {
      Command *j = c->next;
      if (!j || j == cmdhead || (j->type != GOTO && j->type != QGOTO)) break;
      Command *label = j->type == QGOTO ? j->target
                                        : search_label(j->operand ? (const char *)j->operand : "",
                                                       slFUNCTION | slSUBLINK | slLABEL);
      if (!label || label->type != LABEL || !label->next || label->next->type != (t == ANDSHORT ? AND : OR))
        break;
      open.push_back({trees.size() - 1, j, label, false, q->nodes.size(), q->items.size(), q->arrays.size(),
                      trees, last});
      c = j;  // the jump belongs to the shortcut
      continue;
    }
    if (!open.empty() && c == open.back().label) {
      if (trees.size() != open.back().depth + 2 || !value_node(q->nodes[trees.back()].op)) break;
      open.back().labelled = true;
      continue;
    }
    if (!open.empty() && open.back().labelled) {
      // only the AND (OR) itself may follow the label
      Shortcut &sc = open.back();
      Node n{t == AND ? N_ANDSHORT : N_ORSHORT, c, 0, -1, -1, nullptr, nullptr, 0, {}, {}, sc.jump, -1};
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
      n.height = tree_height(q->nodes, n);
      tallest = std::max(tallest, n.height);
      q->nodes.push_back(n);
      trees.push_back((int)q->nodes.size() - 1);
      open.pop_back();
      last = c;
      continue;
    }
    Node n{-1, c, 0, -1, -1, nullptr, nullptr, 0, {}, {}, nullptr, -1};
    if (t == PUSHDBL && c->operand) {
      n.op = N_CONST;
      n.k = *(double *)c->operand;
    } else if (t == PUSHDBLSYM && c->name) {
      n.op = N_VAR;
    } else if (t == NEGATE || t == NOT) {
      if (trees.empty() || !value_node(q->nodes[trees.back()].op)) break;
      n.op = t == NEGATE ? N_NEG : N_NOT;
      n.l = trees.back();
      trees.pop_back();
    } else if (binary_op(t) >= 0) {
      if (trees.size() < 2 || !value_node(q->nodes[trees.back()].op) ||
          !value_node(q->nodes[trees[trees.size() - 2]].op))
        break;
      n.op = binary_op(t);
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
    } else if (t == FUNCTION && function_is_numeric(c->iarg1) && function_arg_count(c->iarg1) <= 2) {
      int na = function_arg_count(c->iarg1);
      if ((int)trees.size() < na) break;
      bool marker = false;
      for (int i = 0; i < na; i++) marker |= !value_node(q->nodes[trees[trees.size() - 1 - i]].op);
      if (marker) break;
      n.op = N_FUNC;
      if (na == 2) {
        n.r = trees.back();
        trees.pop_back();
      }
      if (na >= 1) {
        n.l = trees.back();
        trees.pop_back();
      }
    } else if (t == READDATA && c->iarg2 == 'd') {
      n.op = N_READ;
    } else if (t == PUSHSTRSYM && c->name && c->next && c->next->type == FUNCTION && c->next->iarg1 == fLEN) {
      n.op = N_LENVAR;  // len(v$): the variable's length, without the copy
      q->nodes.push_back(n);
      trees.push_back((int)q->nodes.size() - 1);
      c = c->next;
      last = c;
      continue;
    } else if (statements && trees.empty() && t == READDATA && c->next && c->next->type == POPSTRSYM &&
               c->next->name) {
      q->items.push_back({I_READSTR, c, -1, c->next});
      c = c->next;
      last = c;
      continue;
    } else if (statements && trees.empty() && (t == RESTORE || t == QRESTORE)) {
      q->items.push_back({I_RESTORE, c, -1, nullptr});
      q->arrays.push_back(c);
      q->ready_type.push_back(QRESTORE);
      last = c;
      continue;
    } else if (t == PUSHSTR || (t == PUSHSTRSYM && c->name)) {
      n.op = t == PUSHSTR ? N_SCONST : N_SVAR;
      if (t == PUSHSTR) n.k = (double)strlen(c->operand ? (const char *)c->operand : "");
      n.first = (int)q->nodes.size();
      leaves.push_back({q->nodes.size(), nullptr, nullptr, false, q->nodes.size(), q->items.size(), q->arrays.size(),
                        trees, last});
    } else if (t == FUNCTION && (c->iarg1 == fLEFT || c->iarg1 == fRIGHT || c->iarg1 == fMID || c->iarg1 == fMID2)) {
      int na = c->iarg1 == fMID2 ? 2 : 1;
      if ((int)trees.size() < na + 1) break;
      bool ok = string_node(q->nodes[trees[trees.size() - 1 - na]].op);
      for (int i = 0; i < na; i++) {
        int op = q->nodes[trees[trees.size() - 1 - i]].op;
        ok = ok && op != N_MARK && !string_node(op);
      }
      if (!ok) break;
      n.op = c->iarg1 == fLEFT ? N_SLEFT : c->iarg1 == fRIGHT ? N_SRIGHT : c->iarg1 == fMID ? N_SMID : N_SMID2;
      n.na = na;
      for (int i = na - 1; i >= 0; i--) {
        n.ai[i] = trees.back();
        trees.pop_back();
      }
      n.l = trees.back();
      n.first = q->nodes[n.l].first;
      trees.pop_back();
    } else if (t >= STREQ && t <= STRGE && trees.size() >= 2 && string_node(q->nodes[trees.back()].op) &&
               string_node(q->nodes[trees[trees.size() - 2]].op)) {
      n.op = N_SREL;
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
    } else if (t == PUSHFREE) {
      n.op = N_MARK;
    } else if ((t == FUNCTION_OR_ARRAY && c->name && !search_label(c->name, slFUNCTION | slSUBLINK)) ||
               (t == DOARRAY && (c->iarg2 == 0 || (statements && c->iarg2 == 1)) && c->name)) {
      // an element of a numeric array: indices (and the value to store) above a marker
      int above = 0;
      while (above < (int)trees.size() && q->nodes[trees[trees.size() - 1 - above]].op != N_MARK) above++;
      bool store = t == DOARRAY && c->iarg2 == 1;
      int na = above - (store ? 1 : 0);
      if (above == (int)trees.size() || na < 1 || na > MAX_INDICES) break;
      bool numbers = true;
      for (int i = 0; i < above; i++) numbers = numbers && value_node(q->nodes[trees[trees.size() - 1 - i]].op);
      if (!numbers) break;
      if (store && trees.size() != (size_t)above + 1) break;  // a store is a whole statement
      n.op = store ? N_ASET : N_AREAD;
      n.na = na;
      if (store) {
        n.r = trees.back();
        trees.pop_back();
      }
      for (int i = na - 1; i >= 0; i--) {
        n.ai[i] = trees.back();
        trees.pop_back();
      }
      trees.pop_back();  // the marker
      q->arrays.push_back(c);
      q->ready_type.push_back(DOARRAY);
      n.height = tree_height(q->nodes, n);
      tallest = std::max(tallest, n.height);
      if (store) {
        q->nodes.push_back(n);
        q->items.push_back({I_ASET, c, (int)q->nodes.size() - 1, nullptr});
        last = c;
        continue;
      }
    } else if (statements && t == POPDBLSYM && c->name && trees.size() == 1 &&
               value_node(q->nodes[trees.back()].op)) {
      q->items.push_back({I_ASSIGN, c, trees.back(), nullptr});
      trees.pop_back();
      last = c;
      continue;
    } else if (statements && t == DECIDE && trees.size() == 1 && value_node(q->nodes[trees.back()].op)) {
      q->items.push_back({I_DECIDE, c, trees.back(), nullptr});
      trees.pop_back();
      last = c;
      break;  // a DECIDE moves on by itself
    } else {
      break;
    }
    n.height = tree_height(q->nodes, n);
    tallest = std::max(tallest, n.height);
    q->nodes.push_back(n);
    trees.push_back((int)q->nodes.size() - 1);
    last = c;
  }
  // stop before the first shortcut that could not be completed and before
  // the first string operand left over: the form leaves only numbers
  const Shortcut *back = open.empty() ? nullptr : &open.front();
  for (int t : trees) {
    if (!string_node(q->nodes[t].op)) continue;
    for (const Shortcut &l : leaves)
      if ((int)l.depth == q->nodes[t].first && (!back || l.nodes < back->nodes)) back = &l;
  }
  if (back) {
    const Shortcut &sc = *back;
    q->nodes.resize(sc.nodes);
    q->items.resize(sc.items);
    q->arrays.resize(sc.arrays);
    q->ready_type.resize(sc.arrays);
    trees = sc.trees;
    last = sc.last;
  }
  return last;
}

int count_commands(Command *from, Command *to) {
  int n = 1;
  for (Command *c = from; c != to; c = c->next) n++;
  return n;
}

Quick *numeric_form(Command *c) {
  Quick *q = new Quick();
  q->kind = Q_NUMERIC;
  std::vector<int> trees;
  Command *last = take_numeric(q, c, trees, true);
  for (int t : trees) q->items.push_back({I_PUSH, nullptr, t, nullptr});
  if (!last || count_commands(c, last) < 2) {
    delete q;
    return nullptr;
  }
  q->last = last;
  return q;
}

// BREAK_MARK, start, end and step, SKIPONCE, GOTO, STARTFOR, POPDBLSYM v,
// LABEL, PUSHDBLSYM v, FORINCREMENT, POPDBLSYM v, PUSHDBLSYM v, FORCHECK,
// DECIDE: the head of a for loop, run on every pass.
Quick *for_form(Command *c) {
  if (c->type != BREAK_MARK) return nullptr;
  Quick *q = new Quick();
  q->kind = Q_FOR;
  std::vector<int> trees;
  Command *p = take_numeric(q, c->next, trees, false);
  Command *seq[11];
  p = p ? p->next : nullptr;
  const int want[11] = {SKIPONCE, -1,  STARTFOR,   POPDBLSYM, LABEL, PUSHDBLSYM,
                        FORINCREMENT, POPDBLSYM, PUSHDBLSYM, FORCHECK, DECIDE};
  bool ok = trees.size() == 3 && q->items.empty();
  for (int t : trees) ok = ok && value_node(q->nodes[t].op);
  for (int i = 0; ok && i < 11; i++, p = p->next) {
    if (!p || p == cmdhead) {
      ok = false;
      break;
    }
    seq[i] = p;
    if (want[i] < 0 ? (p->type != GOTO && p->type != QGOTO) : p->type != want[i]) ok = false;
    if ((want[i] == POPDBLSYM || want[i] == PUSHDBLSYM) && !p->name) ok = false;
  }
  if (!ok) {
    delete q;
    return nullptr;
  }
  q->a = trees[0];
  q->b = trees[1];
  q->s = trees[2];
  q->skip = seq[0];
  q->jump = seq[1];
  q->store_start = seq[3];
  q->label = seq[4];
  q->load1 = seq[5];
  q->store_next = seq[7];
  q->load2 = seq[8];
  q->last = seq[10];
  return q;
}

// Commands that only compute values from the stack and from variables:
// they change no variable and pop at most what the run before them pushed
// (the effect column of commands.def). Sets how many entries it pops.
bool pure_value_command(Command *c, int &pops) {
  CommandEffect e = command_effect(c->type);
  if (e == BY_CODE) {
    if (!function_only_reads(c->iarg1)) return false;
    pops = function_arg_count(c->iarg1);
    return true;
  }
  if (e == CHANGES || (c->type == PUSHDBL && !c->operand)) return false;
  pops = e;
  return true;
}

// a$ = a$ + x: PUSHSTRSYM a$, the commands of x, CONCAT, POPSTRSYM a$.
// Appends x to the variable's own buffer, which grows by doubling.
Quick *append_form(Command *c) {
  if (c->type != PUSHSTRSYM || !c->name) return nullptr;
  int depth = 0;
  std::vector<Command *> middle;
  for (Command *p = c->next; p && p != cmdhead && middle.size() < 64; p = p->next) {
    if (p->type == CONCAT && depth == 1) {
      Command *st = p->next;
      if (!st || st->type != POPSTRSYM || !st->name || strcmp(st->name, c->name)) return nullptr;
      Quick *q = new Quick();
      q->kind = Q_APPEND;
      q->middle = middle;
      q->store = st;
      q->last = st;
      if (!middle.empty()) {
        Command *end = take_numeric(q, middle[0], q->prefix_trees, false);
        if (end) {
          q->prefix = (size_t)count_commands(middle[0], end);
          bool markers = false;
          for (int t : q->prefix_trees) markers |= !value_node(q->nodes[t].op);
          if (markers || q->prefix > middle.size()) {
            q->prefix = 0;
            q->prefix_trees.clear();
          } else if (q->prefix + 1 == middle.size() && q->prefix_trees.size() == 1 &&
                     middle.back()->type == FUNCTION && middle.back()->iarg1 == fCHR) {
            q->chr = middle.back();
          }
        }
      }
      return q;
    }
    int pops;
    if (!pure_value_command(p, pops) || pops > depth) return nullptr;
    depth += 1 - pops;
    middle.push_back(p);
  }
  return nullptr;
}

// PUSHSTRSYM whose value is consumed by a command that only reads it, with
// nothing in between that could change the variable: push the variable's
// own text instead of a copy.
Quick *borrow_form(Command *c) {
  if (c->type != PUSHSTRSYM || !c->name) return nullptr;
  int depth = 1;
  for (Command *p = c->next; p && p != cmdhead; p = p->next) {
    int pops;
    if (!pure_value_command(p, pops)) return nullptr;
    if (pops >= depth) {
      Quick *q = new Quick();
      q->kind = Q_BORROW;
      q->last = c;
      return q;
    }
    depth += 1 - pops;
  }
  return nullptr;
}

// CLEARREFS: the chain of named commands of a subroutine is complete once
// the subroutine is compiled, so the commands it reaches are kept in an array
// instead of being followed one by one on every call.
Quick *clearrefs_form(Command *c) {
  if (c->type != CLEARREFS) return nullptr;
  Quick *q = new Quick();
  q->kind = Q_CLEARREFS;
  q->last = c;
  for (Command *p = c->next_named; p && p != c; p = p->next_named) q->named.push_back(p);
  return q;
}

// Element accesses run quick only once the plain run has turned them into
// DOARRAY (a name may turn out to be a subroutine).
inline bool arrays_ready(const Quick *q) {
  for (size_t i = 0; i < q->arrays.size(); i++)
    if (q->arrays[i]->type != q->ready_type[i]) return false;
  return true;
}

bool run_numeric(Quick *q) {
  if (!arrays_ready(q)) return false;
  failed = nullptr;
  for (const Item &it : q->items) {
    if (it.kind == I_READSTR) {
      read_string(it);
      if (failed) {
        current = failed;
        return true;
      }
      continue;
    }
    if (it.kind == I_RESTORE) {
      if (it.cmd->lib) it.cmd->lib->data_pos = (Command *)it.cmd->operand;
      continue;
    }
    double v = eval(q, it.root);
    if (failed) {
      current = failed;
      return true;
    }
    switch (it.kind) {
      case I_ASSIGN: num_var(it.cmd)->value = v; break;
      case I_PUSH:
        if (q->nodes[it.root].op == N_MARK) {
          StackEntry *e = push();
          e->kind = stFREE;
        } else {
          push_number(v);
        }
        break;
      case I_ASET: break;
      case I_DECIDE: current = v != 0.0 ? it.cmd->next : it.cmd; return true;
    }
  }
  current = q->last;
  return true;
}

bool run_for(Quick *q) {
  if (q->jump->type != QGOTO || q->jump->target != q->label || !arrays_ready(q)) return false;
  failed = nullptr;
  double a = eval(q, q->a);
  double b = eval(q, q->b);
  double s = eval(q, q->s);
  if (failed) {
    current = failed;
    return true;
  }
  bool first = q->skip->iarg2;
  if (first) {  // the first pass starts the variable one step early
    q->skip->iarg2 = 0;
    num_var(q->store_start)->value = a - s;
  }
  double v = first ? a : num_var(q->load1)->value + s;  // exactly a, as FORINCREMENT gives
  num_var(q->store_next)->value = v;
  v = num_var(q->load2)->value;
  bool in = (a <= v && v <= b && s >= 0) || (b <= v && v <= a && s <= 0);
  current = in ? q->last->next : q->last;
  return true;
}

void append_text(Quick *q, const char *x, size_t xl);

bool run_append(Command *head, Quick *q) {
  str_var(head);  // the plain push would have resolved it
  size_t from = 0;
  if (q->prefix && arrays_ready(q)) {
    failed = nullptr;
    double v[64];
    size_t n = q->prefix_trees.size();
    for (size_t i = 0; i < n && i < 64; i++) {
      v[i] = eval(q, q->prefix_trees[i]);
      if (failed) {
        current = failed;
        return true;
      }
    }
    if (q->chr) {
      int ch = to_int(std::floor(v[0]));
      if (ch >= 0 && ch <= 255) {
        char one = (char)ch;
        append_text(q, &one, ch ? 1 : 0);
        return true;
      }
    }
    for (size_t i = 0; i < n; i++) push_number(v[i]);
    from = q->prefix;
  }
  for (size_t i = from; i < q->middle.size(); i++) {
    Command *p = q->middle[i];
    current = p;
    handlers[p->type](p);
    if (endreason) return true;
  }
  Command *concat = q->store->prev;
  current = concat;
  StackEntry *e = pop(stSTRING);
  if (endreason) return true;
  const char *x = e->text ? (const char *)e->text : "";
  append_text(q, x, strlen(x));
  return true;
}

// Appends xl bytes to the variable's own buffer, which grows by doubling.
void append_text(Quick *q, const char *x, size_t xl) {
  Symbol *sym = str_var(q->store);
  char *old = (char *)sym->payload;
  size_t ol = old ? (sym->sized == old ? sym->size : strlen(old)) : 0;
  size_t need = ol + xl + 1;
  char *buf = old;
  if (!old || malloc_usable_size(old) < need) {
    size_t cap = need < 32 ? 32 : need * 2;
    buf = (char *)realloc(old, cap);
    if (!buf) {
      error(L_FATAL, strf("Can't malloc %d bytes of memory", (int)cap));
      return;
    }
    if (!old) buf[0] = 0;
  }
  memcpy(buf + ol, x, xl);
  buf[ol + xl] = 0;
  sym->payload = buf;
  sym->sized = buf;
  sym->size = ol + xl;
  current = q->store;
}



bool run_one(Command *c) {
  Quick *q = (Quick *)c->quick;
  switch (q->kind) {
    case Q_NUMERIC: return run_numeric(q);
    case Q_FOR: return run_for(q);
    case Q_APPEND: return run_append(c, q);
    case Q_CLEARREFS:
      for (Command *p : q->named) p->ref = nullptr;
      current = c;
      return true;
    case Q_BORROW: {
      Symbol *s = str_var(c);
      if (!s->payload) return false;
      StackEntry *e = push();
      e->kind = stSTRING;
      e->text = s->payload;
      e->value = BORROWED_MARK;
      borrow_text = s->payload;
      borrow_len = s->sized == s->payload ? (long long)s->size : -1;
      current = c;
      return true;
    }
  }
  return false;
}

handler_fn nop_handler;  // the handler of commands that do nothing

}  // namespace

// Runs the form of `c`, then goes on by itself as far as the plain list would
// only pass commands that do nothing and resolved jumps (QGOTO) before the
// next fused form: those commands change no state, so skipping them leaves
// everything as the plain run would. Stops for anything the run loop must
// see (an error or end, a signal, a trace switched on).
bool run_quick(Command *c) {
  if (!run_one(c)) return false;
  for (int forms = 0; forms < 64; forms++) {
    if (endreason || signal_arrived || infolevel >= L_DEBUG) return true;
    Command *at = current;  // the run loop goes on at at->next
    Command *n = at->next;
    for (int hops = 0; hops < 16 && n && n != cmdhead && !n->quick; hops++) {
      if (n->type == QGOTO && n->target)
        at = n->target;
      else if (n->type > 0 && n->type < LAST_COMMAND && handlers[n->type] == nop_handler && nop_handler)
        at = n;
      else
        break;
      n = at->next;
    }
    current = at;
    if (!n || n == cmdhead || !n->quick) return true;
    if (!run_one(n)) {
      current = at;
      return true;
    }
  }
  return true;
}

long long borrowed_length(const StackEntry *e) {
  if (!is_borrowed(e) || e->text != borrow_text) return -1;
  return borrow_len;
}

void link_nodes(Quick *q) {
  for (Node &n : q->nodes) {
    n.lp = n.l >= 0 ? &q->nodes[n.l] : nullptr;
    n.rp = n.r >= 0 ? &q->nodes[n.r] : nullptr;
    for (int i = 0; i < n.na; i++) n.ap[i] = &q->nodes[n.ai[i]];
  }
}

void build_quick_forms(void) {
  nop_handler = handlers[NOP];
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (c->quick) continue;
    Quick *q = for_form(c);
    if (!q) q = append_form(c);
    if (!q && (c->type == PUSHSTRSYM || c->type == PUSHSTR)) q = numeric_form(c);
    if (!q) q = borrow_form(c);
    if (!q) q = numeric_form(c);
    if (!q) q = clearrefs_form(c);
    if (!q) continue;
    link_nodes(q);
    c->quick = q;
    all_quick.push_back(q);
  }
}
