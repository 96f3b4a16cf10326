// Native calls: a subroutine that only computes with its numeric parameters,
// locals and existing global variables, branches forward, calls such
// subroutines and returns a number runs on frames of its own.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "tier.h"
#include "tier_calls.h"

// While such a call runs, nothing but its own code looks at the symbols, the
// stack or the cached references, so they are left as they were when it
// started. Where control has to leave (a call or return where a signal or a
// testing aid hands back, a division by zero, a frame or register stack
// full) the state the commands would have made is built from the frames:
// every frame's symbol list with numparams and the parameters, the entries
// its commands have on the value stack, the return addresses, and the
// references its commands would have cached. A return from the outermost
// frame leaves what the commands leave: the value on the stack, and the
// references of every subroutine that ran cleared (its last return cleared
// them).
//
// References: a CLEARREFS at every entry and return of a subroutine clears
// the cached references of all its commands. So at any point they are those
// of the commands its innermost frame ran since that frame was entered or
// last came back from a call during which another frame of the subroutine
// was entered; a frame keeps that set as bits (`ran`), and a subroutine
// counts the frames entered (`entries`) so that a frame coming back from a
// call can tell.

namespace {

enum VKind { V_REG, V_CONST, V_MARK };

// What the value stack would hold at a place of a subroutine's commands: a
// number in a register of the frame, a constant, or an argument list's marker.
struct VEntry {
  int kind;
  int reg;
  double k;
  bool operator==(const VEntry &o) const { return kind == o.kind && reg == o.reg; }
};

#define N_BINARY(X) X(ADD, x + y) X(MIN, x - y) X(MUL, x * y) X(LT, (double)(x < y)) X(GT, (double)(x > y)) \
  X(LE, (double)(x <= y)) X(GE, (double)(x >= y)) X(EQ, (double)(x == y)) X(NE, (double)(x != y))
#define N_BRANCHES(X) X(LT, x < y) X(GT, x > y) X(LE, x <= y) X(GE, x >= y) X(EQ, x == y) X(NE, x != y)

// Binary ops in three forms: RR r[d] = r[a] op r[b], RK r[d] = r[a] op k,
// KR r[d] = k op r[a]; IF ops go to `to` when the comparison is false.
enum NCode {
  N_LOADK,  // r[d] = k
  N_MOVE,   // r[d] = r[a]
  N_NEG,    // r[d] = -r[a]
  N_NOT,    // r[d] = not r[a]
  N_NOP,
  N_GLOAD,    // r[d] = global *g
  N_GSTORE,   // global *g = r[a]
  N_GSTOREK,  // global *g = k
  N_GOTO,   // a GOTO not yet resolved (cmd): resolved to `label` as its first run resolves it, then to `to`;
            // from then on the op at b goes to `to` itself
#define N_CODES(name, expr) N_##name##_RR, N_##name##_RK, N_##name##_KR,
  N_BINARY(N_CODES)
#undef N_CODES
  N_DIV_RR, N_DIV_RK, N_DIV_KR,  // the RR and KR forms leave at a zero divisor
#define N_CODES(name, expr) N_IF##name##_RR, N_IF##name##_RK, N_IF##name##_KR,
  N_BRANCHES(N_CODES)
#undef N_CODES
  N_JUMPZ,  // to `to` when r[a] is zero
  N_JUMP,   // to `to`
  N_CALL,   // the subroutine `callee` with its arguments from r[d + 1] on, its value to r[d]
  N_RET,    // return r[a]
  N_RETK,   // return k
  N_COUNT
};

struct NativeSub;

struct NOp {
  int code;
  int d, a, b;
  double k;
  int to;             // a branch's target: the op's index
  int map;            // where it may leave: the stack as the commands have it before `cmd`, else -1
  int mark;           // N_CALL: the place of its marker in that stack
  uint64_t bits;      // the commands since the op before that cache a reference
  Command *cmd;       // the command where control goes on when it leaves
  NativeSub *callee;  // N_CALL
  Command *label;     // N_GOTO
  double *g;          // N_GLOAD, N_GSTORE, N_GSTOREK
};

struct NativeSub {
  TierEntry *entry;
  std::vector<NOp> code;
  std::vector<std::vector<VEntry>> maps;
  int params = 0;  // the parameters: the locals' registers follow them
  int vars = 0;    // parameters and locals
  int nregs = 0;  // a frame's registers: the parameters, the locals, then one per stack place
  uint64_t entry_bits = 0;  // the parameters' stores, which the opening commands run
  // By bit: what its command names: a parameter or local (its place among
  // them, from 0), numparams (-1) or a global variable (-2: bit_sym).
  std::vector<int> bit_slot;
  std::vector<Symbol *> bit_sym;
  std::vector<Command *> locals;  // the MAKELOCAL of each numeric local, in order
  unsigned entries = 0;
  bool touched = false;  // it ran since the outermost call started
  const struct NFrame *innermost = nullptr;  // while control leaves
};

struct NFrame {
  NativeSub *sub;
  double *base;
  const NOp *at;  // a caller: its N_CALL; the innermost frame: where it leaves
  uint64_t ran;
  unsigned mark;  // its subroutine's entries when it made the call
};

// ---------------------------------------------------------------- translation

NativeSub *translate(TierEntry &t);
const int MAX_BITS = 64;

struct Translator {
  NativeSub *s;
  TierEntry &t;
  int n;     // parameters
  int vars;  // parameters and locals: the registers before the stack's
  std::vector<VEntry> vs;
  uint64_t bits = 0;
  bool live = true;
  size_t barrier = 0;  // ops before it are before a label: not to be fused with
  size_t depth = 0;
  std::unordered_map<Command *, int> bit_of;
  struct Label {
    std::vector<int> jumps;
    std::vector<VEntry> shape;
  };
  std::unordered_map<Command *, Label> labels;
  std::unordered_map<Command *, int> place;  // the body's commands in order

  Translator(NativeSub *s_, TierEntry &t_) : s(s_), t(t_), n(t_.n), vars(t_.n) {}
  int reg(size_t pos) const { return vars + (int)pos; }
  NOp &emit(int code, Command *cmd) {
    NOp o{};
    o.code = code;
    o.cmd = cmd;
    o.map = -1;
    o.bits = bits;
    bits = 0;
    s->code.push_back(o);
    return s->code.back();
  }
  void push(VEntry e) {
    vs.push_back(e);
    if (vs.size() > depth) depth = vs.size();
  }
  void materialize(size_t i, Command *cmd) {
    VEntry &e = vs[i];
    if (e.kind == V_MARK || (e.kind == V_REG && e.reg == reg(i))) return;
    NOp &o = emit(e.kind == V_CONST ? N_LOADK : N_MOVE, cmd);
    o.d = reg(i);
    o.a = e.reg;
    o.k = e.k;
    e = VEntry{V_REG, reg(i), 0};
  }
  void materialize_all(Command *cmd) {
    for (size_t i = 0; i < vs.size(); i++) materialize(i, cmd);
  }
  int save_map() {
    s->maps.push_back(vs);
    return (int)s->maps.size() - 1;
  }
  // What a numeric command's name is here: a parameter or local (its
  // register), numparams (-1), a global variable that exists (-2, *g) or
  // none of these (-3).
  int var_of(Command *c, Symbol **g) const {
    if (!c->name) return -3;
    int k = c->frame_pos;
    if (k >= 1 && k <= n && c->key == t.keys[k]) return k - 1;
    SymKey *key = symbol_key(c);
    for (int i = 0; i <= n; i++)
      if (key == t.keys[i]) return i ? -3 : -1;  // a parameter not marked as one: left alone
    for (size_t j = 0; j < s->locals.size(); j++)
      if (key == symbol_key(s->locals[j])) return n + (int)j;
    Symbol *sym = global_symbol(key, syNUMBER);
    if (!sym || sym->link) return -3;
    *g = sym;
    return -2;
  }
  bool note_bit(Command *c, int slot, Symbol *g = nullptr) {
    auto it = bit_of.find(c);
    if (it == bit_of.end()) return false;
    bits |= (uint64_t)1 << it->second;
    s->bit_slot[it->second] = slot;
    s->bit_sym[it->second] = g;
    return true;
  }
  // The op `from` jumps to the label: its target is set when the label is
  // reached (an index below zero: the stub of a GOTO not yet resolved).
  bool jump_to(Command *label, int from) {
    if (label->type != LABEL) return false;
    Label &l = labels[label];
    if (!l.jumps.empty() && !(l.shape == vs)) return false;
    l.shape = vs;
    l.jumps.push_back(from);
    return true;
  }
  std::vector<NOp> stubs;
  // The op just emitted goes where the jump `go` goes, forward in the body.
  bool branch(Command *go) {
    int from = (int)s->code.size() - 1;
    Command *label = go->target;
    if (go->type == GOTO) {  // resolved where the plain run would resolve it, and as it would
      label = search_label(go->operand ? (const char *)go->operand : "", slFUNCTION | slSUBLINK | slLABEL);
      if (!label || label->switch_id != go->switch_id) return false;
    } else if (go->type != QGOTO) {
      return false;
    }
    auto at = place.find(label), here = place.find(go);
    if (!label || at == place.end() || here == place.end() || at->second <= here->second) return false;
    if (go->type == QGOTO) return jump_to(label, from);
    NOp stub{};
    stub.code = N_GOTO;
    stub.cmd = go;
    stub.label = label;
    stub.b = from;
    stub.map = -1;
    stubs.push_back(stub);
    int k = -(int)stubs.size();
    s->code[from].to = k;
    return jump_to(label, k);
  }
  void patch(const Label &l) {
    int here = (int)s->code.size();
    for (int j : l.jumps) (j >= 0 ? s->code[j] : stubs[-j - 1]).to = here;
  }
  bool binary(Command *c);
  bool decide(Command *c, Command *go);
  bool call(Command *c);
  bool leave(Command *c);
  bool run();
};

bool Translator::binary(Command *c) {
  size_t pos = vs.size() - 2;  // where the result goes
  if (vs.size() < 2 || vs[pos].kind == V_MARK || vs[pos + 1].kind == V_MARK) return false;
  int base;
  switch (c->type) {
    case DBLADD: base = N_ADD_RR; break;
    case DBLMIN: base = N_MIN_RR; break;
    case DBLMUL: base = N_MUL_RR; break;
    case DBLDIV: base = N_DIV_RR; break;
    case LT: base = N_LT_RR; break;
    case GT: base = N_GT_RR; break;
    case LE: base = N_LE_RR; break;
    case GE: base = N_GE_RR; break;
    case EQ: base = N_EQ_RR; break;
    case NE: base = N_NE_RR; break;
    default: return false;
  }
  bool div = c->type == DBLDIV;
  int map = div ? save_map() : -1;
  // two constants: the left one to its register, for an RK form; a constant
  // zero divisor to its register too, so that the division leaves at it as
  // at any zero
  if (vs[pos].kind == V_CONST && vs[pos + 1].kind == V_CONST) materialize(pos, c);
  if (div && vs[pos + 1].kind == V_CONST && !(std::fabs(vs[pos + 1].k) >= DBL_MIN)) materialize(pos + 1, c);
  VEntry x = vs[pos], y = vs[pos + 1];
  vs.resize(pos);
  NOp *o;
  if (x.kind == V_REG && y.kind == V_REG) {
    o = &emit(base, c);
    o->a = x.reg;
    o->b = y.reg;
  } else if (x.kind == V_REG) {
    o = &emit(base + 1, c);
    o->a = x.reg;
    o->k = y.k;
  } else {
    o = &emit(base + 2, c);
    o->a = y.reg;
    o->k = x.k;
  }
  o->d = reg(pos);
  o->map = map;
  push(VEntry{V_REG, reg(pos), 0});
  return true;
}

// DECIDE c and the jump go after it: on at the command after go when the
// value is true, else to go's label.
bool Translator::decide(Command *c, Command *go) {
  if (vs.empty() || !go || vs.back().kind == V_MARK) return false;
  size_t pos = vs.size() - 1;
  // a comparison that the op right before computed for this DECIDE alone
  // becomes the branch itself
  NOp cmp{};
  bool fuse = vs[pos].kind == V_REG && vs[pos].reg == reg(pos) && s->code.size() > barrier &&
              s->code.back().d == reg(pos) && s->code.back().code >= N_LT_RR && s->code.back().code <= N_NE_KR;
  if (fuse) {
    cmp = s->code.back();
    s->code.pop_back();
    bits |= cmp.bits;
  } else {
    materialize(pos, c);
  }
  int cond = vs[pos].reg;
  vs.pop_back();
  materialize_all(c);
  if (fuse) {
    NOp &o = emit(cmp.code - N_LT_RR + N_IFLT_RR, c);
    o.a = cmp.a;
    o.b = cmp.b;
    o.k = cmp.k;
  } else {
    emit(N_JUMPZ, c).a = cond;
  }
  return branch(go);
}

bool Translator::call(Command *c) {
  Command *target = c->target;
  if (!target || target->type != USER_FUNCTION || !target->next || target->next->type != PUSHSYMLIST) return false;
  TierBlock *b = tier_block_at(target->next);
  if (b->ops.empty() || b->ops[0].code != T_ENTER) return false;
  TierEntry *callee = (TierEntry *)b->ops[0].aux;
  NativeSub *to;
  if (callee == &t) {
    to = s;
  } else {
    to = (NativeSub *)callee->native;
    if (!to) to = translate(*callee);  // mutual recursion: this one is found in progress
    if (!to) return false;
  }
  size_t m = vs.size();
  while (m > 0 && vs[m - 1].kind != V_MARK) m--;
  if (m == 0 || (int)(vs.size() - m) != callee->n) return false;
  for (size_t i = m; i < vs.size(); i++) materialize(i, c);
  NOp &o = emit(N_CALL, c);
  o.d = reg(m - 1);
  o.mark = (int)m - 1;
  o.callee = to;
  o.map = save_map();
  vs.resize(m - 1);
  push(VEntry{V_REG, reg(m - 1), 0});
  return true;
}

// CLEARREFS c, POPSYMLIST, RETVAL, RET_FROM_FUN: the return of a number.
bool Translator::leave(Command *c) {
  Command *pop = c->next, *retval = pop ? pop->next : nullptr, *ret = retval ? retval->next : nullptr;
  if (!pop || pop->type != POPSYMLIST || !retval || retval->type != RETVAL || !ret || ret->type != RET_FROM_FUN)
    return false;
  int supplied = retval->iarg1, wanted = retval->iarg2;
  if (wanted != 1 || (supplied != 0 && supplied != 1) || vs.size() != (size_t)supplied) return false;
  int map = save_map();
  NOp *o;
  if (!supplied) {
    o = &emit(N_RETK, c);
    o->k = 0;
  } else if (vs[0].kind == V_CONST) {
    o = &emit(N_RETK, c);
    o->k = vs[0].k;
  } else if (vs[0].kind == V_REG) {
    o = &emit(N_RET, c);
    o->a = vs[0].reg;
  } else {
    return false;
  }
  o->map = map;
  vs.clear();
  live = false;
  return true;
}

bool Translator::run() {
  Command *first = t.last->next;
  // numeric locals made right at the start, under names of their own
  for (; first && first->type == MAKELOCAL && first->iarg1 == syNUMBER && first->name; first = first->next) {
    SymKey *key = symbol_key(first);
    for (int i = 0; i <= n; i++)
      if (key == t.keys[i]) return false;  // the command reports it
    for (Command *l : s->locals)
      if (key == symbol_key(l)) return false;
    s->locals.push_back(first);
  }
  vars = n + (int)s->locals.size();
  int steps = 0;
  for (Command *c = first; c && c != cmdhead && c->type != END_FUNCTION; c = c->next) {
    if (++steps > 4096) return false;
    place[c] = steps;
  }
  for (Command *c = first;; c = c->next) {
    if (!c || c == cmdhead) return false;
    int type = c->type;
    if (type == END_FUNCTION) break;
    if (type == LABEL) {
      auto it = labels.find(c);
      bool jumped = it != labels.end();
      if (live) {
        materialize_all(c);
        if (bits) emit(N_NOP, c);
        if (jumped && !(it->second.shape == vs)) return false;
      } else if (jumped) {
        vs = it->second.shape;
        live = true;
      }
      if (jumped) patch(it->second);
      if (jumped) labels.erase(it);
      barrier = s->code.size();
      continue;
    }
    if (!live) continue;
    switch (type) {
      case PUSHDBL:
        push(VEntry{V_CONST, 0, *(double *)c->operand});
        break;
      case PUSHDBLSYM: {
        Symbol *g = nullptr;
        int v = var_of(c, &g);
        if (v == -3 || !note_bit(c, v, g)) return false;
        if (v == -1) {
          push(VEntry{V_CONST, 0, (double)n});
        } else if (v == -2) {  // read now: a call may change it before it is used
          NOp &o = emit(N_GLOAD, c);
          o.d = reg(vs.size());
          o.g = &g->value;
          push(VEntry{V_REG, o.d, 0});
        } else {
          push(VEntry{V_REG, v, 0});
        }
        break;
      }
      case POPDBLSYM: {
        Symbol *g = nullptr;
        int v = var_of(c, &g);
        if (v == -3 || v == -1 || vs.empty() || vs.back().kind == V_MARK) return false;
        if (v >= 0)
          for (size_t i = 0; i + 1 < vs.size(); i++)  // the variable's old value, still on the stack
            if (vs[i].kind == V_REG && vs[i].reg == v) materialize(i, c);
        VEntry e = vs.back();
        vs.pop_back();
        if (!note_bit(c, v, g)) return false;
        NOp &o = emit(v == -2 ? (e.kind == V_CONST ? N_GSTOREK : N_GSTORE) : (e.kind == V_CONST ? N_LOADK : N_MOVE), c);
        o.d = v;
        o.a = e.reg;
        o.k = e.k;
        if (v == -2) o.g = &g->value;
        break;
      }
      case NOT: case NEGATE: {
        if (vs.empty() || vs.back().kind == V_MARK) return false;
        size_t pos = vs.size() - 1;
        materialize(pos, c);
        NOp &o = emit(type == NOT ? N_NOT : N_NEG, c);
        o.d = o.a = reg(pos);
        break;
      }
      case DBLADD: case DBLMIN: case DBLMUL: case DBLDIV: case LT: case GT: case LE: case GE: case EQ: case NE:
        if (!binary(c)) return false;
        break;
      case DECIDE:
        if (!decide(c, c->next)) return false;
        c = c->next;  // the jump
        break;
      case QGOTO: case GOTO:
        materialize_all(c);
        emit(N_JUMP, c);
        if (!branch(c)) return false;
        vs.clear();
        live = false;
        break;
      case PUSHFREE:
        push(VEntry{V_MARK, 0, 0});
        break;
      case QCALL:
        if (!call(c)) return false;
        break;
      case CLEARREFS:
        if (!leave(c)) return false;
        c = c->next->next->next;
        break;
      default:
        return false;
    }
  }
  if (live || !labels.empty()) return false;
  int first_stub = (int)s->code.size();
  for (NOp &o : s->code)
    if (o.to < 0) o.to = first_stub - o.to - 1;
  s->code.insert(s->code.end(), stubs.begin(), stubs.end());
  for (const NOp &o : s->code)
    if ((o.code == N_JUMP || o.code == N_JUMPZ || o.code == N_GOTO || (o.code >= N_IFLT_RR && o.code <= N_IFNE_KR)) &&
        (o.to <= 0 || o.to >= (int)s->code.size()))
      return false;
  s->params = n;
  s->vars = vars;
  s->nregs = vars + (int)depth + 1;
  return true;
}

// The subroutines translated while a translation runs, for callees: they
// are kept when the outermost one succeeds (some may call it), else dropped.
std::vector<NativeSub *> group;
int translating;

// The native code of the subroutine of entry t, or null when it has none.
NativeSub *translate(TierEntry &t) {
  if (!t.last || translating >= 16) return nullptr;
  for (int i = 0; i < t.n; i++)
    if (t.params[i].kind != stNUMBER) return nullptr;
  if (!t.named.pending.empty()) t.named.settle();
  if (!t.named.pending.empty() || t.named.cmds.size() > (size_t)MAX_BITS) return nullptr;
  NativeSub *s = new NativeSub();
  s->entry = &t;
  s->bit_slot.assign(t.named.cmds.size(), 0);
  s->bit_sym.assign(t.named.cmds.size(), nullptr);
  Translator tr(s, t);
  for (size_t i = 0; i < t.named.cmds.size(); i++) tr.bit_of[t.named.cmds[i]] = (int)i;
  bool ok = true;
  for (int i = 0; i < t.n; i++) ok = ok && tr.note_bit(t.params[i].store, i);
  s->entry_bits = tr.bits;
  tr.bits = 0;
  t.native = s;  // a call of itself finds it
  translating++;
  ok = ok && tr.run();
  translating--;
  if (ok) group.push_back(s);
  else t.native = nullptr;
  if (!translating) {
    if (!ok)
      for (NativeSub *g : group) {
        g->entry->native = nullptr;
        delete g;
      }
    group.clear();
  }
  if (!ok) {
    delete s;
    return nullptr;
  }
  return s;
}

// ---------------------------------------------------------------- running

const int MAX_FRAMES = 200000;
const size_t MAX_REGS = (size_t)1 << 21;
NFrame *frames;
double *regs;
std::vector<NativeSub *> touched;

inline void touch(NativeSub *s) {
  if (s->touched) return;
  s->touched = true;
  touched.push_back(s);
}

StackEntry *push_kind(int kind, void *text) {
  StackEntry *e = push();
  e->kind = kind;
  e->text = text;
  return e;
}

// The plain state at the op `at` of the innermost frame fp, from the call
// `call` on: see the top of the file.
[[gnu::noinline, gnu::cold]] void leave_native(Command *call, NFrame *fp, const NOp *at, uint64_t ran) {
  fp->at = at;
  fp->ran = ran;
  for (NativeSub *s : touched) {
    s->entry->named.clear();
    s->innermost = nullptr;
  }
  for (NFrame *f = fp; f >= frames; f--)
    if (!f->sub->innermost) f->sub->innermost = f;
  push_kind(stRETADDCALL, call);
  std::vector<Symbol *> locals;
  for (NFrame *f = frames; f <= fp; f++) {
    NativeSub *s = f->sub;
    const TierEntry &t = *s->entry;
    Symbol *made[MAX_FAST_PARAMS + 1];
    push_frame(t.keys, t.types, t.n + 1, made);
    made[0]->value = (double)t.n;
    for (int i = 0; i < t.n; i++) made[i + 1]->value = f->base[i];
    locals.resize(s->locals.size());
    for (size_t j = 0; j < locals.size(); j++) {
      locals[j] = new_local(s->locals[j], syNUMBER);
      locals[j]->value = f->base[t.n + j];
    }
    if (s->innermost == f && (f == fp || s->entries == f->mark))
      for (size_t b = 0; b < t.named.cmds.size(); b++) {
        if (!(f->ran >> b & 1)) continue;
        int slot = s->bit_slot[b];
        t.named.cmds[b]->ref = slot == -2 ? s->bit_sym[b] : slot == -1 ? made[0]
                               : slot < t.n ? made[slot + 1] : locals[slot - t.n];
      }
    const std::vector<VEntry> &map = s->maps[f->at->map];
    size_t upto = f == fp ? map.size() : (size_t)f->at->mark;
    for (size_t i = 0; i < upto; i++) {
      if (map[i].kind == V_MARK)
        push_kind(stFREE, nullptr);
      else
        push_number(map[i].kind == V_CONST ? map[i].k : f->base[map[i].reg]);
    }
    if (f != fp) push_kind(stRETADDCALL, f->at->cmd);
  }
  for (NativeSub *s : touched) {
    s->touched = false;
    s->innermost = nullptr;
  }
  touched.clear();
  current = at->cmd;
}

// Runs the call from its first op with the arguments in regs[1..]; 1 when it
// returned (its value pushed), -1 when control left.
int run_native(Command *call, NativeSub *s) {
#define N_LABELS(name, expr) &&L_##name##_RR, &&L_##name##_RK, &&L_##name##_KR,
#define N_IFLABELS(name, expr) &&L_IF##name##_RR, &&L_IF##name##_RK, &&L_IF##name##_KR,
  static const void *const table[N_COUNT] = {&&L_LOADK, &&L_MOVE, &&L_NEG, &&L_NOT, &&L_NOP, &&L_GLOAD, &&L_GSTORE, &&L_GSTOREK, &&L_GOTO, N_BINARY(N_LABELS)
                                                 &&L_DIV_RR, &&L_DIV_RK, &&L_DIV_KR, N_BRANCHES(N_IFLABELS)
                                                     &&L_JUMPZ, &&L_JUMP, &&L_CALL, &&L_RET, &&L_RETK};
#undef N_LABELS
#undef N_IFLABELS
#define DISPATCH() goto *table[op->code]
  const bool testing = tier_testing();
  NFrame *fp = frames;
  NFrame *const last_frame = frames + MAX_FRAMES - 1;
  double *const regs_end = regs + MAX_REGS;
  NativeSub *sub = s;
  double *base = regs + 1;
  fp->sub = s;
  fp->base = base;
  s->entries++;
  touch(s);
  for (int j = s->params; j < s->vars; j++) base[j] = 0;
  uint64_t ran = s->entry_bits;
  const NOp *code = s->code.data(), *op = code;
  double v;
  DISPATCH();
L_LOADK:
  ran |= op->bits;
  base[op->d] = op->k;
  op++;
  DISPATCH();
L_MOVE:
  ran |= op->bits;
  base[op->d] = base[op->a];
  op++;
  DISPATCH();
L_NEG:
  ran |= op->bits;
  base[op->d] = -base[op->a];
  op++;
  DISPATCH();
L_NOT:
  ran |= op->bits;
  base[op->d] = !to_int(base[op->a]);
  op++;
  DISPATCH();
L_NOP:
  ran |= op->bits;
  op++;
  DISPATCH();
L_GLOAD:
  ran |= op->bits;
  base[op->d] = *op->g;
  op++;
  DISPATCH();
L_GSTORE:
  ran |= op->bits;
  *op->g = base[op->a];
  op++;
  DISPATCH();
L_GSTOREK:
  ran |= op->bits;
  *op->g = op->k;
  op++;
  DISPATCH();
L_GOTO : {
  Command *g = op->cmd;
  if (g->type == GOTO) {
    g->target = op->label;
    g->type = QGOTO;
  }
  NOp *from = (NOp *)code + op->b;
  from->to = op->to;
  op = code + op->to;
  DISPATCH();
}
#define N_CASES(name, expr)              \
  L_##name##_RR : {                      \
    ran |= op->bits;                     \
    double x = base[op->a], y = base[op->b]; \
    base[op->d] = expr;                  \
    op++;                                \
    DISPATCH();                          \
  }                                      \
  L_##name##_RK : {                      \
    ran |= op->bits;                     \
    double x = base[op->a], y = op->k;   \
    base[op->d] = expr;                  \
    op++;                                \
    DISPATCH();                          \
  }                                      \
  L_##name##_KR : {                      \
    ran |= op->bits;                     \
    double x = op->k, y = base[op->a];   \
    base[op->d] = expr;                  \
    op++;                                \
    DISPATCH();                          \
  }
  N_BINARY(N_CASES)
#undef N_CASES
L_DIV_RR : {
  ran |= op->bits;
  double y = base[op->b];
  if (__builtin_expect(!(std::fabs(y) >= DBL_MIN), 0)) goto leave;
  base[op->d] = base[op->a] / y;
  op++;
  DISPATCH();
}
L_DIV_RK:
  ran |= op->bits;
  base[op->d] = base[op->a] / op->k;
  op++;
  DISPATCH();
L_DIV_KR : {
  ran |= op->bits;
  double y = base[op->a];
  if (__builtin_expect(!(std::fabs(y) >= DBL_MIN), 0)) goto leave;
  base[op->d] = op->k / y;
  op++;
  DISPATCH();
}
#define N_CASES(name, expr)                  \
  L_IF##name##_RR : {                        \
    ran |= op->bits;                         \
    double x = base[op->a], y = base[op->b]; \
    op = (expr) ? op + 1 : code + op->to;    \
    DISPATCH();                              \
  }                                          \
  L_IF##name##_RK : {                        \
    ran |= op->bits;                         \
    double x = base[op->a], y = op->k;       \
    op = (expr) ? op + 1 : code + op->to;    \
    DISPATCH();                              \
  }                                          \
  L_IF##name##_KR : {                        \
    ran |= op->bits;                         \
    double x = op->k, y = base[op->a];       \
    op = (expr) ? op + 1 : code + op->to;    \
    DISPATCH();                              \
  }
  N_BRANCHES(N_CASES)
#undef N_CASES
L_JUMPZ:
  ran |= op->bits;
  op = base[op->a] != 0.0 ? op + 1 : code + op->to;
  DISPATCH();
L_JUMP:
  ran |= op->bits;
  op = code + op->to;
  DISPATCH();
L_CALL : {
  ran |= op->bits;
  NativeSub *callee = op->callee;
  double *callee_base = base + op->d + 1;
  if (__builtin_expect(signal_arrived || fp == last_frame || callee_base + callee->nregs > regs_end, 0) ||
      (testing && tier_hand_back()))
    goto leave;
  fp->at = op;
  fp->ran = ran;
  fp->mark = sub->entries;
  fp++;
  fp->sub = sub = callee;
  fp->base = base = callee_base;
  sub->entries++;
  if (!sub->touched) touch(sub);
  for (int j = sub->params; __builtin_expect(j < sub->vars, 0); j++) base[j] = 0;
  ran = sub->entry_bits;
  op = code = sub->code.data();
  DISPATCH();
}
L_RET:
  v = base[op->a];
  goto ret;
L_RETK:
  v = op->k;
ret:
  ran |= op->bits;
  if (__builtin_expect(signal_arrived, 0) || (testing && tier_hand_back())) goto leave;
  if (fp == frames) {
    for (NativeSub *t : touched) {
      t->entry->named.clear();
      t->touched = false;
    }
    touched.clear();
    push_number(v);
    return 1;
  }
  base[-1] = v;
  fp--;
  sub = fp->sub;
  base = fp->base;
  ran = sub->entries == fp->mark ? fp->ran : 0;
  code = sub->code.data();
  op = fp->at + 1;
  DISPATCH();
leave:
  leave_native(call, fp, op, ran);
  return -1;
#undef DISPATCH
}

}  // namespace

int tier_native_call(Command *call, const void *entry) {
  TierEntry &t = *(TierEntry *)entry;
  NativeSub *s = (NativeSub *)t.native;
  if (!s) {
    // a testing aid tries from the first call on, so that short runs have it too
    if (t.calls == 0 && tier_testing()) t.next_try = 1;
    if (++t.calls < t.next_try) return 0;
    s = translate(t);
    if (!s) {
      t.next_try = t.next_try < (1 << 24) ? t.next_try * 2 : 0x7fffffff;
      return 0;
    }
  }
  if (!frames) {  // made once, as large as they may grow: only the pages used are ever touched
    frames = (NFrame *)std::malloc(sizeof(NFrame) * MAX_FRAMES);
    regs = (double *)std::malloc(sizeof(double) * MAX_REGS);
    if (!frames || !regs) {
      std::free(frames);
      std::free(regs);
      frames = nullptr;
      regs = nullptr;
      return 0;
    }
  }
  // the stack reads, from the top: aN .. a1, the marker
  StackEntry *e = stackhead->next;
  for (int i = t.n; i > 0; i--, e = e->next) {
    if (e->kind != stNUMBER) return 0;
    regs[i] = e->value;
  }
  if (e->kind != stFREE) return 0;
  pop_entries(e, t.n + 1);
  return run_native(call, s);
}
