// Superinstructions of the second tier: runs of commands taken as one op
// (numeric statements, for-loop heads, string appends, borrowed pushes).
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "../builtins/builtins.h"
#include "../builtins/fcodes.h"
#include "engine.h"
#include "tier.h"

// Every superinstruction (a "form") leaves the value stack and the variables
// exactly as the plain commands would at its last command, so the plain list
// can take over at any command boundary (a trace switched on at run time, a
// jump into the middle of a run). A form starts at its first command; the
// commands inside it may start forms of their own, for jumps that land there.

namespace {

enum NodeOp { N_CONST, N_VAR, N_ADD, N_MIN, N_MUL, N_DIV, N_NEG, N_LT, N_GT, N_LE, N_GE, N_EQ, N_NE,
              N_AND, N_OR, N_NOT, N_FUNC, N_MARK, N_AREAD, N_ASET,
              N_ANDSHORT, N_ORSHORT, N_READ, N_LENVAR,
              // string operands of a comparison (never a value of their own)
              N_SCONST, N_SVAR, N_SLEFT, N_SRIGHT, N_SMID, N_SMID2,
              N_SCASE,  // upper$ or lower$ of a string operand
              N_STR,  // str$ of a number, only in an appended item
              N_SREL, N_INSTR, N_INSTR3 };

inline bool string_node(int op) { return op >= N_SCONST && op <= N_STR; }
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
  mutable std::string text;  // N_STR: the text made last
  mutable char *buf = nullptr;  // N_SCASE: the copy made last, in a buffer kept for the next
  mutable size_t cap = 0;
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

enum ItemKind { I_ASSIGN, I_PUSH, I_DECIDE, I_ASET, I_READSTR, I_RESTORE, I_STRSET };

// Flat code of a tree: the operators of numbers run in post-order, each
// writing a register (the node's index); any other node runs as its tree.
enum OpCode { O_TREE, O_LOAD, O_ADD, O_MIN, O_MUL, O_DIV, O_LT, O_GT, O_LE, O_GE, O_EQ, O_NE, O_AND, O_OR,
              O_NEG, O_NOT,
              O_AREAD1, O_ASET1 };  // an element of a one-dimensional array: index, value to store
enum OperandKind { K_REG, K_CONST, K_VAR };

struct Operand {
  int kind;
  int reg;
  double k;
  Command *cmd;  // K_VAR: the command whose reference names the variable
  const double *p;  // K_REG, K_CONST: where the value is (set once the code is complete)
};

struct Op {
  int code;
  int dst;
  Operand a, b;
  const Node *node;  // O_TREE: the tree; O_DIV: the division, for its note
};

enum { MAX_FLAT_NODES = 256 };

struct Item {
  int kind;
  Command *cmd;  // POPDBLSYM of an assignment, DECIDE, READDATA, QRESTORE
  int root;
  Command *store;  // READDATA of a string: its POPSTRSYM
  // the flat code of the root (when the form has one): ops begin..end, then
  // the value is `result`
  size_t begin = 0, end = 0;
  Operand result{};
};

enum QuickKind { Q_NUMERIC, Q_FOR, Q_APPEND, Q_ELEMENT_APPEND, Q_BORROW, Q_CLEARREFS };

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
  // string append: the commands of the appended items, and the CONCAT that
  // ends each item
  std::vector<Command *> middle;
  std::vector<Command *> concats;
  std::vector<size_t> item_end;  // where each item's commands end in `middle`
  std::vector<int> item_view;    // the string tree an item is, or -1: run by the handlers
  bool views = false;            // some item is a tree
  Command *store;  // POPSTRSYM, or DOARRAY storing an element
  // element append: the element's read (indices before it are pushed twice),
  // and both copies of the indices as trees when they are numeric ones
  Command *read = nullptr;
  int na = 0;
  std::vector<int> index_trees;
  // its numeric start, evaluated as trees (`prefix` commands of the middle),
  // and a chr$ of it that ends the middle
  size_t prefix = 0;
  std::vector<int> prefix_trees;
  Command *chr = nullptr;
  // CLEARREFS: the named commands whose references it removes
  std::vector<Command *> named;
  // the items' flat code, when every tree is small enough, and its registers
  bool flat = false;
  std::vector<Op> code;
  std::vector<double> regs;
};

std::vector<Quick *> all_quick;
// The text and length of the latest borrowed push whose variable knew its
// length. A borrowed entry lives only until its reader pops it, and nothing
// in between changes the variable, so while an entry with this text is on
// the stack the length is right.
const void *borrow_text;
long long borrow_len = -1;
Command *failed;  // the command whose error ends the run inside a form

// Stores n bytes as a string variable's text. The plain store releases the
// old text, so nothing refers to it: its buffer is reused when the text fits
// (the bytes may lie inside it).
void set_var_text(Symbol *sym, const char *text, size_t n) {
  char *old = (char *)sym->payload;
  // a buffer holds its known length and the terminator at least
  if (old && ((sym->sized == old && sym->size >= n) || malloc_usable_size(old) > n)) {
    memmove(old, text, n);
    old[n] = 0;
  } else {
    char *p = (char *)my_malloc(n + 1);
    memcpy(p, text, n);
    p[n] = 0;
    sym->payload = p;
    if (old) my_free(old);
  }
  sym->sized = (char *)sym->payload;
  sym->size = n;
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
  const char *text = pos->operand ? (const char *)pos->operand : "";
  set_var_text(str_var(it.store), text, strlen(text));
  c->lib->data_pos = pos->next_link;
}

double eval_node(const Node &n);
double divide(const Node *n, double x, double y);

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

// Measures the view of the node `leaf`; when that is a variable's whole text,
// the variable keeps the length (every store and every change in place
// forgets it).
[[gnu::noinline]] long long measure(View &v, const Node &leaf);
inline long long measured(View &v, const Node &leaf) { return v.len >= 0 ? v.len : measure(v, leaf); }

// Bytes from..to of v, clamped as the substring built-ins clamp them.
View view_fromto(View v, long long from, long long to) {
  if (from > to || to < 0) return {"", 0};
  long long len = v.len >= 0 ? v.len : (long long)strnlen(v.p, (size_t)to + 1);
  if (from > len - 1) return {"", 0};
  if (from < 0) from = 0;
  if (to > len - 1) to = len - 1;
  return {v.p + from, to - from + 1};
}

View eval_view(const Node &n);

// A string operand's bytes: constants and variables right here, the rest by
// eval_view.
inline View view_of(const Node &n) {
  if (n.op == N_SCONST) return {n.cmd->operand ? (const char *)n.cmd->operand : "", (long long)n.k};
  if (n.op == N_SVAR) {
    Symbol *sym = str_var(n.cmd);
    const char *t = (const char *)sym->payload;
    if (!t) return {"", 0};
    return {t, sym->sized == t ? (long long)sym->size : -1};
  }
  return eval_view(n);
}

View eval_view(const Node &n) {
  switch (n.op) {
    case N_STR:
      n.text = str_default(eval_ptr(n.lp));
      return {n.text.data(), (long long)n.text.size()};
    case N_SCONST:
    case N_SVAR: return view_of(n);
    case N_SCASE: {
      View v = view_of(*n.lp);
      if (failed) return {"", 0};
      size_t len = (size_t)measured(v, *n.lp);
      if (len >= n.cap) {
        my_free(n.buf);
        n.buf = nullptr;  // the allocation may end the run
        n.buf = (char *)my_malloc(len + 1);
        n.cap = len + 1;
      }
      copy_case(n.buf, v.p, len, n.cmd->iarg1 == fUPPER);
      return {n.buf, (long long)len};
    }
    default: break;
  }
  View v = view_of(*n.lp);
  double a = eval_ptr(n.ap[0]);
  if (failed) return {"", 0};
  switch (n.op) {
    case N_SLEFT: return view_fromto(v, 0, to_pos(a) - 1);
    case N_SRIGHT: {
      long long len = measured(v, *n.lp);
      return view_fromto(v, len - to_pos(a), len - 1);
    }
    case N_SMID: return view_fromto(v, to_pos(a) - 1, measured(v, *n.lp));
    default: {
      double b = eval_ptr(n.ap[1]);
      if (failed) return {"", 0};
      long long pp = to_pos(a);
      return view_fromto(v, pp - 1, pp + to_pos(b) - 2);
    }
  }
}

// Both string operands of n, measured, in the order the plain run pushes
// them; false when the run ends on the way.
bool two_views(const Node &n, View &a, View &b) {
  a = view_of(*n.lp);
  if (failed) return false;
  b = view_of(*n.rp);
  if (failed) return false;
  measured(a, *n.lp);
  measured(b, *n.rp);
  return true;
}

long long measure(View &v, const Node &leaf) {
  v.len = (long long)strlen(v.p);
  Symbol *sym = leaf.op == N_SVAR ? (Symbol *)leaf.cmd->ref : nullptr;
  if (sym && sym->payload == v.p) {
    sym->sized = (char *)sym->payload;
    sym->size = (size_t)v.len;
  }
  return v.len;
}

// The comparison of the plain string operators, without copying either side.
[[gnu::noinline]] double string_relation(const Node &n) {
  View a, b;
  if (!two_views(n, a, b)) return 0;
  long long la = a.len, lb = b.len;
  int type = n.cmd->type;
  if ((type == STREQ || type == STRNE) && la != lb) return type == STRNE;
  int cmp = memcmp(a.p, b.p, (size_t)(la < lb ? la : lb));
  if (!cmp) cmp = la < lb ? -1 : la > lb ? 1 : 0;
  switch (type) {
    case STREQ: return cmp == 0;
    case STRNE: return cmp != 0;
    case STRLT: return cmp < 0;
    case STRLE: return cmp <= 0;
    case STRGT: return cmp > 0;
    default: return cmp >= 0;
  }
}

// instr(a$, b$): where b$ starts in a$ (from 1), 0 when absent or empty.
[[gnu::noinline]] double string_position(const Node &n) {
  View a, b;
  if (!two_views(n, a, b)) return 0;
  long long la = a.len, lb = b.len;
  if (lb == 0) return 0;
  const char *hit = find_bytes(a.p, (size_t)la, b.p, (size_t)lb);
  return hit ? (double)(hit - a.p) + 1 : 0;
}

// instr(a$, b$, p): the same from position p on; 0 when p lies past the end,
// p itself for an empty b$ (a p below 1 counts as 1).
[[gnu::noinline]] double string_position_from(const Node &n) {
  View a = view_of(*n.lp);
  if (failed) return 0;
  View b = view_of(*n.rp);
  if (failed) return 0;
  double p = eval_ptr(n.ap[0]);
  if (failed) return 0;
  long long pos = to_pos(p);
  if (a.len < 0) {  // a whole variable, not measured: searched as its text
    if (n.rp->op == N_SCONST || n.rp->op == N_SVAR) return (double)instr3(a.p, b.p, p);
    return (double)instr3(a.p, std::string(b.p, (size_t)measured(b)).c_str(), p);
  }
  long long la = a.len, lb = measured(b, *n.rp);
  if (pos > la) return 0;
  if (pos < 1) pos = 1;
  if (lb == 0) return (double)pos;
  const char *hit = find_bytes(a.p + pos - 1, (size_t)(la - pos + 1), b.p, (size_t)lb);
  return hit ? (double)(hit - a.p) + 1 : 0;
}

double eval_node(const Node &n) {
  switch (n.op) {
    case N_SREL: return string_relation(n);
    case N_INSTR: return string_position(n);
    case N_INSTR3: return string_position_from(n);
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
    case N_DIV: return divide(&n, x, y);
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

Command *take_numeric(Quick *q, Command *c, std::vector<int> &trees, bool statements, bool strings_ok = false,
                      Command *stop = nullptr) {
  Command *last = nullptr;
  std::vector<Shortcut> open;
  std::vector<Shortcut> leaves;  // the form before each string leaf (depth: the leaf's node)
  int tallest = 0;               // every new node is at most one taller than this
  for (; c && c != cmdhead && c != stop; c = c->next) {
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
      Node n{t == AND ? N_ANDSHORT : N_ORSHORT, c, 0, -1, -1, nullptr, nullptr, 0, {}, {}, sc.jump, -1, 1, {}};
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
    Node n{-1, c, 0, -1, -1, nullptr, nullptr, 0, {}, {}, nullptr, -1, 1, {}};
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
    } else if (strings_ok && t == FUNCTION && c->iarg1 == fSTR && !trees.empty() &&
               value_node(q->nodes[trees.back()].op)) {
      n.op = N_STR;
      n.l = trees.back();
      trees.pop_back();
    } else if (t == FUNCTION && (c->iarg1 == fUPPER || c->iarg1 == fLOWER) && !trees.empty() &&
               string_node(q->nodes[trees.back()].op)) {
      n.op = N_SCASE;
      n.l = trees.back();
      n.first = q->nodes[n.l].first;
      trees.pop_back();
    } else if (t == FUNCTION && c->iarg1 == fINSTR2 && trees.size() >= 3 &&
               value_node(q->nodes[trees.back()].op) && string_node(q->nodes[trees[trees.size() - 2]].op) &&
               string_node(q->nodes[trees[trees.size() - 3]].op)) {
      n.op = N_INSTR3;
      n.na = 1;
      n.ai[0] = trees.back();
      trees.pop_back();
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
    } else if (t == FUNCTION && c->iarg1 == fINSTR && trees.size() >= 2 &&
               string_node(q->nodes[trees.back()].op) && string_node(q->nodes[trees[trees.size() - 2]].op)) {
      n.op = N_INSTR;
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
    } else if (statements && t == POPSTRSYM && c->name && trees.size() == 1 &&
               string_node(q->nodes[trees.back()].op) && q->nodes[trees.back()].op != N_SCONST &&
               q->nodes[trees.back()].op != N_SVAR) {
      // a substring stored in a variable: its bytes copied straight from the source
      q->items.push_back({I_STRSET, c, trees.back(), nullptr});
      trees.pop_back();
      last = c;
      continue;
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
    if (strings_ok || !string_node(q->nodes[t].op)) continue;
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

// The items appended after the variable's (or element's) push: each is a
// run of commands that only compute values, ended by the CONCAT that joins it
// to what came before. Collects them from `p` on; returns the command after
// the last CONCAT, or null.
Command *take_items(Quick *q, Command *p) {
  int depth = 0;
  for (; p && p != cmdhead && q->middle.size() < 64; p = p->next) {
    if (p->type == CONCAT && depth == 1) {
      q->concats.push_back(p);
      q->item_end.push_back(q->middle.size());
      depth = 0;
      Command *n = p->next;
      if (n && n != cmdhead && (n->type == POPSTRSYM || n->type == DOARRAY)) return n;
      continue;
    }
    int pops;
    if (!pure_value_command(p, pops) || pops > depth) return nullptr;
    depth += 1 - pops;
    q->middle.push_back(p);
  }
  return nullptr;
}

// Items that are string trees (constants, variables, their substrings, str$
// of a number) are appended from where their bytes are, without a push.
void find_view_items(Quick *q) {
  size_t from = 0;
  for (size_t k = 0; k < q->concats.size(); k++) {
    size_t to = q->item_end[k];
    int view = -1;
    if (to > from) {
      size_t nodes = q->nodes.size(), arrays = q->arrays.size();
      std::vector<int> trees;
      Command *end = take_numeric(q, q->middle[from], trees, false, true);
      if (end == q->middle[to - 1] && trees.size() == 1 && string_node(q->nodes[trees[0]].op)) {
        view = trees[0];
        q->views = true;
      } else {
        q->nodes.resize(nodes);
        q->arrays.resize(arrays);
        q->ready_type.resize(arrays);
      }
    }
    q->item_view.push_back(view);
    from = to;
  }
}

// a$ = a$ + x + y ...: PUSHSTRSYM a$, then for each item its commands and
// CONCAT, then POPSTRSYM a$. Appends the items to the variable's own buffer,
// which grows by doubling.
Quick *append_form(Command *c) {
  if (c->type != PUSHSTRSYM || !c->name) return nullptr;
  Quick *q = new Quick();
  q->kind = Q_APPEND;
  Command *st = take_items(q, c->next);
  if (!st || q->concats.empty() || st->type != POPSTRSYM || !st->name || strcmp(st->name, c->name)) {
    delete q;
    return nullptr;
  }
  q->store = st;
  q->last = st;
  find_view_items(q);
  std::vector<Command *> &middle = q->middle;
  if (!q->views && q->concats.size() == 1 && !middle.empty()) {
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

// Commands from `p` on that push `want` values (any number of them up to
// MAX_INDICES when `want` < 0, their count left in `got`) and nothing else,
// up to a command `stop` accepts; returns that command or null.
template <class Stop>
Command *take_indices(Command *p, int want, Stop stop, int *got = nullptr) {
  int depth = 0;
  for (int n = 0; p && p != cmdhead && n < 64; p = p->next, n++) {
    if (got) *got = depth;
    if (stop(p)) return want < 0 || depth == want ? p : nullptr;
    int pops;
    if (!pure_value_command(p, pops) || pops > depth) return nullptr;
    depth += 1 - pops;
    if (want < 0 && depth > MAX_INDICES) return nullptr;
  }
  return nullptr;
}

// The two copies of an element append's indices (after the markers c and
// mark) as numeric trees, when each is exactly that.
void take_index_trees(Quick *q, Command *c, Command *mark) {
  size_t nodes = q->nodes.size(), arrays = q->arrays.size();
  std::vector<int> first, second;
  Command *end1 = take_numeric(q, c->next, first, false, false, mark);
  Command *end2 = end1 == mark->prev ? take_numeric(q, mark->next, second, false, false, q->read) : nullptr;
  bool ok = end2 == q->read->prev && first.size() == (size_t)q->na && second.size() == (size_t)q->na;
  for (size_t i = 0; ok && i < first.size(); i++)
    ok = value_node(q->nodes[first[i]].op) && value_node(q->nodes[second[i]].op);
  if (!ok) {
    q->nodes.resize(nodes);
    q->arrays.resize(arrays);
    q->ready_type.resize(arrays);
    return;
  }
  q->index_trees = first;
  q->index_trees.insert(q->index_trees.end(), second.begin(), second.end());
}

// a$(i) = a$(i) + x ...: PUSHFREE, the indices, PUSHFREE, the indices again,
// the element's read, the items as for a variable, DOARRAY storing it.
Quick *element_append_form(Command *c) {
  if (c->type != PUSHFREE) return nullptr;
  int na = 0;
  Command *mark = take_indices(c->next, -1, [](Command *p) { return p->type == PUSHFREE; }, &na);
  if (!mark || na < 1) return nullptr;
  Command *read = take_indices(mark->next, na, [](Command *p) {
    return (p->type == STRINGFUNCTION_OR_ARRAY || (p->type == DOARRAY && p->iarg2 == 2)) && p->name;
  });
  if (!read) return nullptr;
  Quick *q = new Quick();
  q->kind = Q_ELEMENT_APPEND;
  Command *st = take_items(q, read->next);
  if (!st || st->type != DOARRAY || st->iarg2 != 3 || !st->name || strcmp(st->name, read->name)) {
    delete q;
    return nullptr;
  }
  q->read = read;
  q->na = na;
  q->store = st;
  q->last = st;
  find_view_items(q);
  take_index_trees(q, c, mark);
  return q;
}

// PUSHSTRSYM whose value is consumed by a command that only reads it, with
// nothing in between that could change the variable: push the variable's
// own text instead of a copy.
// A constant string (PUSHSTR) is pushed the same way: its text belongs to
// the command. PRINT of a string only reads it, too.
Quick *borrow_form(Command *c) {
  if (!(c->type == PUSHSTRSYM && c->name) && c->type != PUSHSTR) return nullptr;
  int depth = 1;
  for (Command *p = c->next; p && p != cmdhead; p = p->next) {
    int pops;
    bool print = p->type == PRINT && p->iarg2 == 's' && depth == 1;
    if (!print && !pure_value_command(p, pops)) return nullptr;
    if (print || pops >= depth) {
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

int flat_op(int op) {
  switch (op) {
    case N_ADD: return O_ADD;
    case N_MIN: return O_MIN;
    case N_MUL: return O_MUL;
    case N_DIV: return O_DIV;
    case N_LT: return O_LT;
    case N_GT: return O_GT;
    case N_LE: return O_LE;
    case N_GE: return O_GE;
    case N_EQ: return O_EQ;
    case N_NE: return O_NE;
    case N_AND: return O_AND;
    case N_OR: return O_OR;
    case N_NEG: return O_NEG;
    case N_NOT: return O_NOT;
    default: return -1;
  }
}

Operand leaf_operand(const Node &n) {
  if (n.op == N_CONST) return {K_CONST, 0, n.k, nullptr, nullptr};
  return {K_VAR, 0, 0, n.cmd, nullptr};
}

inline bool is_leaf(const Node &n) { return n.op == N_CONST || n.op == N_VAR; }

// A tree of operators of numbers only: evaluating it can never end the run.
bool plain_numbers(const Quick *q, int i) {
  const Node &n = q->nodes[i];
  if (is_leaf(n)) return true;
  if (flat_op(n.op) < 0) return false;
  return plain_numbers(q, n.l) && (n.r < 0 || plain_numbers(q, n.r));
}

// Emits the code of node i, in the order the tree evaluates it, and returns
// where its value is. A variable is read in the operator that uses it only
// where nothing runs between its place in the tree and that operator, so
// variables are resolved (and created) in the plain order.
Operand flatten(Quick *q, int i) {
  const Node &n = q->nodes[i];
  if (is_leaf(n)) return leaf_operand(n);
  int code = flat_op(n.op);
  Op op{};
  op.dst = i;
  op.node = &n;
  // a store evaluates its value only when its index did not end the run
  if (n.op == N_AREAD && n.na == 1) code = O_AREAD1;
  if (n.op == N_ASET && n.na == 1 && plain_numbers(q, n.ai[0])) code = O_ASET1;
  int left = code == O_AREAD1 || code == O_ASET1 ? n.ai[0] : n.l;
  int right = code == O_ASET1 ? n.r : code == O_AREAD1 ? -1 : n.r;
  if (code < 0) {
    op.code = O_TREE;
    q->code.push_back(op);
    return {K_REG, i, 0, nullptr, nullptr};
  }
  op.code = code;
  const Node &l = q->nodes[left];
  bool unary = right < 0;
  bool right_leaf = unary || is_leaf(q->nodes[right]);
  if (is_leaf(l) && !right_leaf && l.op == N_VAR) {
    Op load{};
    load.code = O_LOAD;
    load.dst = left;
    load.a = leaf_operand(l);
    q->code.push_back(load);
    op.a = {K_REG, left, 0, nullptr, nullptr};
  } else {
    op.a = flatten(q, left);
  }
  if (!unary) op.b = flatten(q, right);
  q->code.push_back(op);
  return {K_REG, i, 0, nullptr, nullptr};
}

void flatten_items(Quick *q) {
  if (q->nodes.size() > MAX_FLAT_NODES) return;
  for (Item &it : q->items) {
    if (it.root < 0 || it.kind == I_STRSET) continue;
    it.begin = q->code.size();
    it.result = flatten(q, it.root);
    it.end = q->code.size();
  }
  // registers and constants are read through pointers, variables through
  // their command's reference
  q->regs.assign(q->nodes.size(), 0.0);
  auto place = [q](Operand &o) {
    if (o.kind == K_REG) o.p = &q->regs[o.reg];
    if (o.kind == K_CONST) o.p = &o.k;
  };
  for (Op &op : q->code) {
    place(op.a);
    place(op.b);
  }
  for (Item &it : q->items)
    if (it.root >= 0 && it.kind != I_STRSET) place(it.result);
  q->flat = true;
}

inline double operand(const Operand &o) {
  if (!o.cmd) return *o.p;
  return num_var(o.cmd)->value;
}

// Division as the tree divides: by zero gives the largest number, with a note.
double divide(const Node *n, double x, double y) {
  if (fabs(y) < DBL_MIN) {
    if (infolevel >= L_NOTE && !failed) {
      Command *save = current;
      current = n->cmd;
      error(L_NOTE, strf("Division by zero, set to %g", DBL_MAX));
      current = save;
    }
    return DBL_MAX;
  }
  return x / y;
}

// An element of a one-dimensional numeric array, read or stored as the tree
// does it.
double element1(const Node *n, double index, double value) {
  Command *c = n->cmd;
  Symbol *sym = (Symbol *)c->ref;
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  int v = to_int(index);
  if (!a || c->iarg1 != 1 || a->dims != 1 || a->kind != 'd' || !a->elements || v < 0 || v >= a->bounds[0])
    return array_by_handler(*n, &index, value);
  double *el = (double *)a->elements + v;
  if (n->op == N_AREAD) return *el;
  *el = value;
  return 0;
}

double run_code(Quick *q, const Item &it) {
  double *r = q->regs.data();
  const Op *op = q->code.data() + it.begin, *end = q->code.data() + it.end;
#define BINARY(expr)                \
  {                                 \
    double x = operand(op->a);      \
    double y = operand(op->b);      \
    r[op->dst] = (expr);            \
    continue;                       \
  }
  for (; op != end; op++) {
    switch (op->code) {
      case O_TREE: r[op->dst] = eval_node(*op->node); continue;
      case O_LOAD: r[op->dst] = operand(op->a); continue;
      case O_NEG: r[op->dst] = -operand(op->a); continue;
      case O_NOT: r[op->dst] = !to_int(operand(op->a)); continue;
      case O_AREAD1: {
        double i = operand(op->a);
        r[op->dst] = failed ? 0 : element1(op->node, i, 0);
        continue;
      }
      case O_ASET1: {
        double i = operand(op->a);
        double v = operand(op->b);
        r[op->dst] = failed ? 0 : element1(op->node, i, v);
        continue;
      }
      case O_ADD: BINARY(x + y)
      case O_MIN: BINARY(x - y)
      case O_MUL: BINARY(x * y)
      case O_DIV: BINARY(divide(op->node, x, y))
      case O_LT: BINARY(x < y)
      case O_GT: BINARY(x > y)
      case O_LE: BINARY(x <= y)
      case O_GE: BINARY(x >= y)
      case O_EQ: BINARY(x == y)
      case O_NE: BINARY(x != y)
      case O_AND: BINARY(to_int(x) && to_int(y))
      default: BINARY(to_int(x) || to_int(y))
    }
  }
#undef BINARY
  return operand(it.result);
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
    if (it.kind == I_STRSET) {
      View v = eval_view(q->nodes[it.root]);
      if (failed) {
        current = failed;
        return true;
      }
      set_var_text(str_var(it.cmd), v.p, (size_t)measured(v));
      continue;
    }
    double v = q->flat ? run_code(q, it) : eval(q, it.root);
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

// Pushes a variable's own text for a reader, without a copy.
void push_borrowed(Symbol *s) {
  StackEntry *e = push();
  e->kind = stSTRING;
  e->text = s->payload;
  e->value = BORROWED_MARK;
  borrow_text = s->payload;
  borrow_len = s->sized == s->payload ? (long long)s->size : -1;
}

// Runs the commands of the items from middle[from] on by their handlers
// (a variable's text is pushed without a copy, since only the items' readers
// take it) and evaluates the items that are trees, in order; then takes
// every item's text and length (the values of the handlers' items from the
// stack, the last on top). False when the run ends.
bool collect_items(Quick *q, size_t from, const char **text, size_t *len) {
  size_t n = q->concats.size();
  bool trees = q->views && arrays_ready(q);
  failed = nullptr;
  size_t begin = 0;
  for (size_t k = 0; k < n; k++) {
    size_t end = q->item_end[k];
    if (trees && q->item_view[k] >= 0) {
      View v = eval_view(q->nodes[q->item_view[k]]);
      if (failed) {
        current = failed;
        return false;
      }
      text[k] = v.p;
      len[k] = (size_t)measured(v, q->nodes[q->item_view[k]]);
    } else {
      for (size_t i = begin > from ? begin : from; i < end; i++) {
        Command *p = q->middle[i];
        current = p;
        if (p->type == PUSHSTRSYM && p->name) {
          Symbol *s = str_var(p);
          if (s->payload) {
            push_borrowed(s);
            continue;
          }
        }
        handlers[p->type](p);
        if (endreason) return false;
      }
      text[k] = nullptr;
    }
    begin = end;
  }
  for (size_t k = n; k-- > 0;) {
    if (text[k]) continue;
    current = q->concats[k];
    StackEntry *e = pop(stSTRING);
    text[k] = e->text ? (const char *)e->text : "";
    long long known = borrowed_length(e);  // only for a borrowed text: an owned one may reuse its address
    len[k] = known >= 0 ? (size_t)known : strlen(text[k]);
  }
  return !endreason;
}

// Appends xl bytes to *slot, whose text has `ol` bytes; the buffer grows by
// doubling. False when memory runs out.
// Makes *slot hold at least `need` bytes, keeping its text; room to spare
// when memory allows, so that appends take amortised constant time. A failure
// is the error the plain concatenation gives for the same text.
bool reserve_text(char **slot, size_t need) {
  char *old = *slot;
  if (old && malloc_usable_size(old) >= need) return true;
  size_t cap = need < 32 ? 32 : need * 2;
  char *buf = (char *)realloc(old, cap);
  if (!buf && cap > need) buf = (char *)realloc(old, cap = need);
  if (!buf) {
    error(L_FATAL, strf("Can't malloc %zu bytes of memory", need));
    return false;
  }
  if (!old) buf[0] = 0;
  *slot = buf;
  return true;
}

bool grow_text(char **slot, size_t ol, const char *x, size_t xl) {
  if (!reserve_text(slot, ol + xl + 1)) return false;
  memcpy(*slot + ol, x, xl);
  (*slot)[ol + xl] = 0;
  return true;
}

// Appends the n texts (at most 64) to the text in *slot of `ol` bytes;
// returns the new length.
size_t append_texts(char **slot, size_t ol, const char **text, const size_t *len, size_t n) {
  bool alias = false;
  for (size_t k = 0; k < n; k++) alias |= *slot && text[k] >= *slot && text[k] <= *slot + ol;
  if (alias) {
    // items lying in the target itself are copied from where they lie once it
    // has grown: every one ends within the old text, before the bytes written
    size_t off[64], total = 0;
    for (size_t k = 0; k < n; k++) {
      bool in = text[k] >= *slot && text[k] <= *slot + ol;
      off[k] = in ? (size_t)(text[k] - *slot) : SIZE_MAX;
      total += len[k];
    }
    if (!reserve_text(slot, ol + total + 1)) return ol;
    size_t at = ol;
    for (size_t k = 0; k < n; k++) {
      memcpy(*slot + at, off[k] != SIZE_MAX ? *slot + off[k] : text[k], len[k]);
      at += len[k];
    }
    (*slot)[at] = 0;
    return at;
  }
  for (size_t k = 0; k < n; k++) {
    if (!grow_text(slot, ol, text[k], len[k])) return ol;
    ol += len[k];
  }
  return ol;
}

void append_text(Quick *q, const char *x, size_t xl);
void append_items(Quick *q, size_t from);

// The append once the numbers of its start (n of them, at most 64) are
// computed: chr$ of a byte straight from the number, else the numbers pushed
// for the commands that take them.
void append_after(Quick *q, const double *v, size_t n) {
  if (q->chr) {
    int ch = to_int(std::floor(v[0]));
    if (ch >= 0 && ch <= 255) {
      char one = (char)ch;
      append_text(q, &one, ch ? 1 : 0);
      return;
    }
  }
  for (size_t i = 0; i < n; i++) push_number(v[i]);
  append_items(q, q->prefix);
}

bool run_append(Command *head, Quick *q) {
  str_var(head);  // the plain push would have resolved it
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
    append_after(q, v, n);
    return true;
  }
  append_items(q, 0);
  return true;
}

// The items from middle[from] on, appended.
void append_items(Quick *q, size_t from) {
  const char *text[64];
  size_t len[64];
  if (!collect_items(q, from, text, len)) return;
  Symbol *sym = str_var(q->store);
  char *old = (char *)sym->payload;
  size_t ol = old ? (sym->sized == old ? sym->size : strlen(old)) : 0;
  current = q->concats.back();  // an allocation failure is the concatenation's error
  size_t nl = append_texts((char **)&sym->payload, ol, text, len, q->concats.size());
  sym->sized = (char *)sym->payload;
  sym->size = nl;
  if (!endreason) current = q->store;
}

// Appends xl bytes to the variable's own buffer, which grows by doubling.
void append_text(Quick *q, const char *x, size_t xl) {
  Symbol *sym = str_var(q->store);
  char *old = (char *)sym->payload;
  size_t ol = old ? (sym->sized == old ? sym->size : strlen(old)) : 0;
  char *buf = old;
  if (!q->concats.empty()) current = q->concats.back();
  if (!grow_text(&buf, ol, x, xl)) return;
  sym->payload = buf;
  sym->sized = buf;
  sym->size = ol + xl;
  current = q->store;
}

// The lengths of string elements that appends built, by their text. Anything
// else that stores, frees or changes an element in place forgets them all
// (forget_element_lengths), so a text found here has the length given.
std::unordered_map<const char *, size_t> element_length;
const size_t MAX_KNOWN_ELEMENTS = 4096;

Symbol *array_ref(Command *c) {
  if (!c->ref) c->ref = command_sym(c, syARRAY, SYM_FIND);
  return (Symbol *)c->ref;
}

// Both copies of the indices pushed as their commands would have pushed them.
void push_indices(const double *v, int na) {
  for (int copy = 0; copy < 2; copy++) {
    push()->kind = stFREE;
    for (int i = 0; i < na; i++) push_number(v[copy * na + i]);
  }
}

// Computes both copies of the indices (as trees, else by their handlers),
// then appends to the element in place when the element exists and both
// copies name it; otherwise the plain commands go on from the read, with the
// stack as they would have left it.
bool run_element_append(Command *head, Quick *q) {
  Command *read = q->read;
  int na = q->na;
  if (read->type != DOARRAY || read->iarg1 != na || q->store->iarg1 != na) return false;
  int idx[MAX_INDICES];
  bool trees = !q->index_trees.empty() && arrays_ready(q);
  double v[2 * MAX_INDICES];
  if (trees) {
    failed = nullptr;
    for (int i = 0; i < 2 * na; i++) {
      v[i] = eval(q, q->index_trees[(size_t)i]);
      if (failed) {
        current = failed;
        return true;
      }
    }
    current = read->prev;  // on any doubt the plain read goes on from here
    bool same = true;
    for (int i = 0; i < na; i++) {
      idx[i] = to_int(v[na - 1 - i]);  // the last index is the first on the stack
      same = same && to_int(v[2 * na - 1 - i]) == idx[i];
    }
    if (!same) {
      push_indices(v, na);
      return true;
    }
  } else {
    for (Command *p = head; p != read; p = p->next) {
      current = p;
      handlers[p->type](p);
      if (endreason) return true;
    }
    current = read->prev;  // on any doubt the plain read goes on from here
    StackEntry *e = stackhead->next;
    for (int i = 0; i < na; i++, e = e->next) {
      if (e->kind != stNUMBER) return true;
      idx[i] = to_int(e->value);
    }
    if (e->kind != stFREE) return true;
    e = e->next;
    for (int i = 0; i < na; i++, e = e->next)
      if (e->kind != stNUMBER || to_int(e->value) != idx[i]) return true;
    if (e->kind != stFREE) return true;
  }
  Symbol *sym = array_ref(read);
  ArrayRecord *a = sym && array_ref(q->store) == sym ? (ArrayRecord *)sym->payload : nullptr;
  bool in = a && a->kind == 's' && a->dims == na && a->elements;
  for (int i = 0; in && i < na; i++) in = idx[i] >= 0 && idx[i] < a->bounds[i];
  if (!in) {
    if (trees) push_indices(v, na);
    return true;
  }
  if (!trees)
    for (int i = 0; i <= na; i++) pop(stANY);  // the read's indices and marker
  const char *text[64];
  size_t len[64];
  if (!collect_items(q, 0, text, len)) return true;
  char **slot = (char **)a->elements + ind_to_off(idx, a);
  char *old = *slot;
  size_t ol = 0;
  auto it = old ? element_length.find(old) : element_length.end();
  if (old) ol = it != element_length.end() ? it->second : strlen(old);
  current = q->concats.back();  // an allocation failure is the concatenation's error
  size_t nl = append_texts(slot, ol, text, len, q->concats.size());
  if (!trees)
    for (int i = 0; i <= na; i++) pop(stANY);  // the store's indices and marker
  if (it != element_length.end() && *slot == old) {
    it->second = nl;  // grown in place
  } else {
    if (it != element_length.end()) element_length.erase(it);
    if (element_length.size() >= MAX_KNOWN_ELEMENTS) element_length.clear();
    if (*slot) {
      element_length[*slot] = nl;
      element_lengths_known = true;
    }
  }
  current = q->store;
  return true;
}

bool run_one(Command *c, Quick *q) {
  switch (q->kind) {
    case Q_NUMERIC: return run_numeric(q);
    case Q_FOR: return run_for(q);
    case Q_APPEND: return run_append(c, q);
    case Q_ELEMENT_APPEND: return run_element_append(c, q);
    case Q_CLEARREFS:
      for (Command *p : q->named) p->ref = nullptr;
      current = c;
      return true;
    case Q_BORROW: {
      if (c->type == PUSHSTR) {
        static char empty[1];
        const char *text = c->operand ? (const char *)c->operand : empty;
        StackEntry *e = push();
        e->kind = stSTRING;
        e->text = (void *)text;
        // the length of the variable borrowed last still holds for its entry,
        // unless its released text's address is now this constant's
        e->value = BORROWED_MARK;
        if (text == borrow_text) borrow_text = nullptr;
        current = c;
        return true;
      }
      Symbol *s = str_var(c);
      if (!s->payload) return false;
      push_borrowed(s);
      current = c;
      return true;
    }
  }
  return false;
}

void link_nodes(Quick *q) {
  for (Node &n : q->nodes) {
    n.lp = n.l >= 0 ? &q->nodes[n.l] : nullptr;
    n.rp = n.r >= 0 ? &q->nodes[n.r] : nullptr;
    for (int i = 0; i < n.na; i++) n.ap[i] = &q->nodes[n.ai[i]];
  }
}

// ------------------------------------------------------------ register code

// Emits the code of node i in the order the plain commands compute it (so
// variables are resolved, and created, in the plain order) and returns its
// register; null when some node below has no register code.
double *emit_node(Quick *q, int i, TierEmitter &e) {
  const Node &n = q->nodes[(size_t)i];
  double *a = nullptr, *b = nullptr;
  int code;
  switch (n.op) {
    case N_CONST: return e.reg(n.k);
    case N_VAR: {
      double *d = e.reg();
      e.load(n.cmd, d);
      return d;
    }
    case N_NEG:
    case N_NOT: {
      if (!(a = emit_node(q, n.l, e))) return nullptr;
      double *d = e.reg();
      TierOp &o = e.op(n.op == N_NEG ? T_NEG : T_NOT, n.cmd);
      o.d = d;
      o.a = a;
      return d;
    }
    case N_FUNC: {
      a = n.l >= 0 ? emit_node(q, n.l, e) : e.reg(0);
      if (!a) return nullptr;
      b = n.r >= 0 ? emit_node(q, n.r, e) : e.reg(0);
      if (!b) return nullptr;
      code = T_FUNC;
      break;
    }

    case N_AREAD:
    case N_ASET: {
      if (n.na != 1 || !(a = emit_node(q, n.ai[0], e))) return nullptr;
      b = n.op == N_ASET ? emit_node(q, n.r, e) : e.reg(0);
      if (!b) return nullptr;
      double *d = e.reg();
      TierOp &o = e.binary(n.op == N_ASET ? T_ASET1 : T_AREAD1, n.cmd, a, b);
      o.d = d;
      o.aux = &n;
      return d;
    }
    case N_ADD: code = T_ADD; goto binary;
    case N_MIN: code = T_MIN; goto binary;
    case N_MUL: code = T_MUL; goto binary;
    case N_DIV: code = T_DIV; goto binary;
    case N_LT: code = T_LT; goto binary;
    case N_GT: code = T_GT; goto binary;
    case N_LE: code = T_LE; goto binary;
    case N_GE: code = T_GE; goto binary;
    case N_EQ: code = T_EQ; goto binary;
    case N_NE: code = T_NE; goto binary;
    case N_AND: code = T_AND; goto binary;
    case N_OR: code = T_OR;
    binary: {
      if (!(a = emit_node(q, n.l, e)) || !(b = emit_node(q, n.r, e))) return nullptr;
      double *d = e.reg();
      e.binary(code, n.cmd, a, b).d = d;
      return d;
    }
    default: {
      // any other value (READ, len of a variable, string comparisons,
      // shortcuts, elements of several dimensions) as the form evaluates it
      if (!value_node(n.op)) return nullptr;
      double *d = e.reg();
      TierOp &o = e.op(n.op == N_READ ? T_READNUM : n.op == N_LENVAR ? T_LENVAR : T_EVAL, n.cmd);
      o.d = d;
      o.aux = &n;
      return d;
    }
  }
  double *d = e.reg();
  TierOp &o = e.op(code, n.cmd);
  o.d = d;
  o.a = a;
  o.b = b;
  o.aux = &n;
  return d;
}

bool emit_items(Quick *q, TierEmitter &e) {
  for (const Item &it : q->items) {
    switch (it.kind) {
      case I_ASSIGN: {
        double *r = emit_node(q, it.root, e);
        if (!r) return false;
        e.store(it.cmd, r);
        break;
      }
      case I_PUSH: {
        if (q->nodes[(size_t)it.root].op == N_MARK) {
          e.op(T_MARK, nullptr);
          break;
        }
        double *r = emit_node(q, it.root, e);
        if (!r) return false;
        e.op(T_PUSH, nullptr).a = r;
        break;
      }
      case I_ASET:
        if (!emit_node(q, it.root, e)) return false;
        break;
      case I_DECIDE: {
        Command *skip = it.cmd->next;
        if (!skip || skip == cmdhead || !skip->next) return false;
        const Node &n = q->nodes[(size_t)it.root];
        if (n.op >= N_LT && n.op <= N_NE) {  // compare and branch in one op
          double *a = emit_node(q, n.l, e);
          double *b = a ? emit_node(q, n.r, e) : nullptr;
          if (!b) return false;
          static const int branch[] = {T_IFLT, T_IFGT, T_IFLE, T_IFGE, T_IFEQ, T_IFNE};
          e.binary(branch[n.op - N_LT], it.cmd, a, b);
          break;
        }
        double *r = emit_node(q, it.root, e);
        if (!r) return false;
        e.op(T_DECIDE, it.cmd).a = r;
        break;
      }
      case I_READSTR: {
        TierOp &o = e.op(T_READSTR, it.cmd);
        o.aux = &it;
        o.va = it.store;
        break;
      }
      case I_STRSET: e.op(T_STRSET, it.cmd).aux = &q->nodes[(size_t)it.root]; break;
      case I_RESTORE: e.op(T_RESTORE, it.cmd); break;
      default: return false;
    }
  }
  return true;
}

// v$ = v$ + chr$(number): the variable resolved, the number in register
// code, then the append.
Command *emit_append_char(Quick *q, Command *c, TierEmitter &e, bool guard) {
  if (!q->chr || q->prefix_trees.size() != 1) return nullptr;
  size_t ops = e.b->ops.size();
  if (guard || !q->arrays.empty()) {
    TierOp &g = e.op(T_GUARD, c);
    g.aux = q;
    if (ops == 0) g.link = e.b;
  }
  e.op(T_STRREF, c);
  double *r = emit_node(q, q->prefix_trees[0], e);
  if (!r) {
    e.b->ops.resize(ops);
    return nullptr;
  }
  TierOp &o = e.op(T_APPENDCHR, c);
  o.a = r;
  o.aux = q;
  return q->last->next;
}

}  // namespace

void tier_append_char(void *form, double v) {
  Quick *q = (Quick *)form;
  int ch = to_int(std::floor(v));
  if (ch > 0 && ch <= 255) {  // one byte more where the buffer has room for it
    Symbol *sym = str_var(q->store);
    char *old = (char *)sym->payload;
    if (old && sym->sized == old && malloc_usable_size(old) >= sym->size + 2) {
      old[sym->size] = (char)ch;
      old[++sym->size] = 0;
      current = q->store;
      return;
    }
  }
  append_after(q, &v, 1);
}

void *tier_build_form(Command *c) {
  Quick *q = for_form(c);
  if (!q) q = append_form(c);
  if (!q) q = element_append_form(c);
  if (!q && (c->type == PUSHSTRSYM || c->type == PUSHSTR)) q = numeric_form(c);
  if (!q) q = borrow_form(c);
  if (!q) q = numeric_form(c);
  if (!q) q = clearrefs_form(c);
  if (!q) return nullptr;
  link_nodes(q);
  all_quick.push_back(q);
  return q;
}

Command *tier_form_last(const void *form) { return ((const Quick *)form)->last; }

bool tier_run_form(Command *c, void *form) { return run_one(c, (Quick *)form); }

bool tier_form_ready(const void *form) {
  const Quick *q = (const Quick *)form;
  if (q->kind == Q_FOR && (q->jump->type != QGOTO || q->jump->target != q->label)) return false;
  return arrays_ready(q);
}

Command *tier_emit_form(void *form, Command *c, TierEmitter &e, bool guard) {
  Quick *q = (Quick *)form;
  if (q->kind == Q_APPEND) return emit_append_char(q, c, e, guard);
  if (q->kind != Q_NUMERIC && q->kind != Q_FOR) return nullptr;
  Command *exit = q->last->next;  // for a loop: the jump out of it, before the body
  if (q->kind == Q_FOR && (!exit || exit == cmdhead)) return nullptr;
  size_t ops = e.b->ops.size();
  if (guard || !q->arrays.empty() || q->kind == Q_FOR) {
    TierOp &g = e.op(T_GUARD, c);
    g.aux = q;
    if (ops == 0) g.link = e.b;  // a passed guard moves the block's entry past itself
  }
  bool ok;
  if (q->kind == Q_NUMERIC) {
    ok = emit_items(q, e);
  } else {
    double *a = emit_node(q, q->a, e);
    double *b = a ? emit_node(q, q->b, e) : nullptr;
    double *s = b ? emit_node(q, q->s, e) : nullptr;
    ok = s != nullptr;
    if (ok) {
      bool bind = tier_fixed(q->store_start) && tier_fixed(q->load1) && tier_fixed(q->store_next) &&
                  tier_fixed(q->load2);
      e.b->fors.push_back(TierFor{q->skip, q->store_start, q->load1, q->store_next, q->load2, q->last, a, b, s,
                                  bind, nullptr, nullptr, nullptr, nullptr});
      TierOp &o = e.op(T_FOR, c);
      o.aux = &e.b->fors.back();
      o.last = q->last;
    }
  }
  if (!ok) {
    // the form runs as one op: its trees get their flat code
    e.b->ops.resize(ops);
    if (q->kind == Q_NUMERIC && !q->flat) flatten_items(q);
    return nullptr;
  }
  return q->kind == Q_FOR ? exit->next : exit;
}

double tier_eval(const void *node) {
  const Node &n = *(const Node *)node;
  if (n.op == N_SREL) return string_relation(n);  // past the general switch, which saves more
  return eval_node(n);
}

// The length of a DATA string, kept in the command (which has no other use
// for iarg1) as length + 1 once measured: 0 while not.
inline size_t data_length(Command *pos) {
  if (pos->iarg1 > 0) return (size_t)pos->iarg1 - 1;
  size_t n = strlen((const char *)pos->operand);
  if (n < INT_MAX - 1) pos->iarg1 = (int)n + 1;
  return n;
}

void tier_read_string(const void *item) {
  const Item &it = *(const Item *)item;
  Command *pos = next_data(it.cmd);
  if (!pos || !pos->operand) {
    read_string(it);
    return;
  }
  Symbol *sym = str_var(it.store);
  size_t n = data_length(pos);
  char *old = (char *)sym->payload;
  if (old && sym->sized == old && sym->size >= n) {  // fits where the old text was
    memcpy(old, pos->operand, n + 1);
    sym->size = n;
  } else {
    set_var_text(sym, (const char *)pos->operand, n);
  }
  it.cmd->lib->data_pos = pos->next_link;
}

void tier_string_set(const void *node, Command *store) {
  View v = eval_view(*(const Node *)node);
  if (failed) return;
  set_var_text(str_var(store), v.p, (size_t)measured(v));
}

double tier_element_by_handler(const void *node, double index, double value) {
  return array_by_handler(*(const Node *)node, &index, value);
}

bool element_lengths_known;

void forget_element_lengths_now(void) {
  element_length.clear();
  element_lengths_known = false;
}

long long borrowed_length(const StackEntry *e) {
  if (!is_borrowed(e) || e->text != borrow_text) return -1;
  return borrow_len;
}
