// Fused forms: runs of commands that the run loop executes in one step while
// no debug trace is on (numeric statements, for-loop heads, string appends).
#include <cfloat>
#include <cmath>
#include <cstring>
#include <malloc.h>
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
              N_AND, N_OR, N_NOT, N_FUNC };

struct Node {
  int op;
  Command *cmd;  // the command the node stands for
  double k;      // constant
  int l, r;      // operand nodes, -1 when absent
  const Node *lp, *rp;  // the same as pointers, set once the form is complete
};

enum ItemKind { I_ASSIGN, I_PUSH, I_DECIDE };

struct Item {
  int kind;
  Command *cmd;  // POPDBLSYM of an assignment, DECIDE
  int root;
};

enum QuickKind { Q_NUMERIC, Q_FOR, Q_APPEND, Q_BORROW };

struct Quick {
  int kind;
  Command *last;  // the last command the form covers
  std::vector<Node> nodes;
  std::vector<Item> items;
  // for-loop head
  int a, b, s;
  Command *skip, *jump, *label, *store_start, *load1, *store_next, *load2;
  // string append: the commands between the variable's push and CONCAT
  std::vector<Command *> middle;
  Command *store;  // POPSTRSYM
};

std::vector<Quick *> all_quick;
Command *failed;  // the command whose error ends the run inside a fused form

inline Symbol *num_var(Command *c) {
  if (!c->ref) c->ref = get_sym(c->name, syNUMBER, 3);
  return (Symbol *)c->ref;
}

inline Symbol *str_var(Command *c) {
  if (!c->ref) c->ref = get_sym(c->name, sySTRING, 3);
  return (Symbol *)c->ref;
}

double eval_node(const Node &n);

inline double eval_ptr(const Node *n) {
  if (n->op == N_CONST) return n->k;
  if (n->op == N_VAR && n->cmd->ref) return ((Symbol *)n->cmd->ref)->value;
  return eval_node(*n);
}

inline double eval(const Quick *q, int i) { return eval_ptr(&q->nodes[i]); }

double eval_node(const Node &n) {
  switch (n.op) {
    case N_CONST: return n.k;
    case N_VAR: return num_var(n.cmd)->value;
    case N_NEG: return -eval_ptr(n.lp);
    case N_NOT: {
      int a = engine_to_int(eval_ptr(n.lp));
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
    case N_AND: return engine_to_int(x) && engine_to_int(y);
    case N_OR: return engine_to_int(x) || engine_to_int(y);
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
Command *take_numeric(Quick *q, Command *c, std::vector<int> &trees, bool statements) {
  Command *last = nullptr;
  for (; c && c != cmdhead; c = c->next) {
    int t = c->type;
    Node n{-1, c, 0, -1, -1, nullptr, nullptr};
    if (t == PUSHDBL && c->operand) {
      n.op = N_CONST;
      n.k = *(double *)c->operand;
    } else if (t == PUSHDBLSYM && c->name) {
      n.op = N_VAR;
    } else if (t == NEGATE || t == NOT) {
      if (trees.empty()) break;
      n.op = t == NEGATE ? N_NEG : N_NOT;
      n.l = trees.back();
      trees.pop_back();
    } else if (binary_op(t) >= 0) {
      if (trees.size() < 2) break;
      n.op = binary_op(t);
      n.r = trees.back();
      trees.pop_back();
      n.l = trees.back();
      trees.pop_back();
    } else if (t == FUNCTION && function_is_numeric(c->iarg1) && function_arg_count(c->iarg1) <= 2) {
      int na = function_arg_count(c->iarg1);
      if ((int)trees.size() < na) break;
      n.op = N_FUNC;
      if (na == 2) {
        n.r = trees.back();
        trees.pop_back();
      }
      if (na >= 1) {
        n.l = trees.back();
        trees.pop_back();
      }
    } else if (statements && t == POPDBLSYM && c->name && trees.size() == 1) {
      q->items.push_back({I_ASSIGN, c, trees.back()});
      trees.pop_back();
      last = c;
      continue;
    } else if (statements && t == DECIDE && trees.size() == 1) {
      q->items.push_back({I_DECIDE, c, trees.back()});
      trees.pop_back();
      last = c;
      break;  // a DECIDE moves on by itself
    } else {
      break;
    }
    q->nodes.push_back(n);
    trees.push_back((int)q->nodes.size() - 1);
    last = c;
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
  for (int t : trees) q->items.push_back({I_PUSH, nullptr, t});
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
// they change no variable and pop at most what the run before them pushed.
// Sets how many entries the command pops.
bool pure_value_command(Command *c, int &pops) {
  switch (c->type) {
    case PUSHDBL: pops = 0; return c->operand != nullptr;
    case PUSHSTR:
    case PUSHDBLSYM:
    case PUSHSTRSYM: pops = 0; return true;
    case NEGATE: pops = 1; return true;
    case CONCAT:
    case STREQ: case STRNE: case STRLT: case STRLE: case STRGT: case STRGE:
      pops = 2;
      return true;
    case FUNCTION:
      if (!function_only_reads(c->iarg1)) return false;
      pops = function_arg_count(c->iarg1);
      return true;
    default:
      if (binary_op(c->type) >= 0) {
        pops = 2;
        return true;
      }
      return false;
  }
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

bool run_numeric(Quick *q) {
  failed = nullptr;
  for (const Item &it : q->items) {
    double v = eval(q, it.root);
    if (failed) {
      current = failed;
      return true;
    }
    switch (it.kind) {
      case I_ASSIGN: num_var(it.cmd)->value = v; break;
      case I_PUSH: push_number(v); break;
      case I_DECIDE: current = v != 0.0 ? it.cmd->next : it.cmd; return true;
    }
  }
  current = q->last;
  return true;
}

bool run_for(Quick *q) {
  if (q->jump->type != QGOTO || q->jump->target != q->label) return false;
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

bool run_append(Command *head, Quick *q) {
  str_var(head);  // the plain push would have resolved it
  for (Command *p : q->middle) {
    current = p;
    handlers[p->type](p);
    if (endreason) return true;
  }
  Command *concat = q->store->prev;
  current = concat;
  StackEntry *e = pop(stSTRING);
  if (endreason) return true;
  const char *x = e->text ? (const char *)e->text : "";
  size_t xl = strlen(x);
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
      return true;
    }
    if (!old) buf[0] = 0;
  }
  memcpy(buf + ol, x, xl + 1);
  sym->payload = buf;
  sym->sized = buf;
  sym->size = ol + xl;
  current = q->store;
  return true;
}

}  // namespace

bool run_quick(Command *c) {
  Quick *q = (Quick *)c->quick;
  switch (q->kind) {
    case Q_NUMERIC: return run_numeric(q);
    case Q_FOR: return run_for(q);
    case Q_APPEND: return run_append(c, q);
    case Q_BORROW: {
      Symbol *s = str_var(c);
      if (!s->payload) return false;
      StackEntry *e = push();
      e->kind = stSTRING;
      e->text = s->payload;
      e->value = BORROWED_MARK;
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
  }
}

void build_quick_forms(void) {
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (c->quick) continue;
    Quick *q = for_form(c);
    if (!q) q = append_form(c);
    if (!q) q = borrow_form(c);
    if (!q) q = numeric_form(c);
    if (!q) continue;
    link_nodes(q);
    c->quick = q;
    all_quick.push_back(q);
  }
}
