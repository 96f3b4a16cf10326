// Arrays: records of up to ten dimensions, dim with enlarging, element access,
// array parameters by reference, shape queries and the call-or-array choice.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "handlers.h"

// Keeps numeric and string arrays as flat element blocks and carries out the commands that create,
// index, pass and measure them. Indices come off the stack last written first and stay in that
// order, so bounds[0] belongs to the last written index and error texts count back with n - i. A
// symbol's payload holds the record: dim puts it there, doarray reaches it through a reference
// cached in the command, and arraylink ties a parameter to the caller's symbol or gives it a
// dummy. function_or_array settles an ambiguous name by rewriting the command.
enum { MAX_DIMS = 10 };

// The memset leaves elements null and the bounds zero for the caller to fill. With dims 0 the
// record serves as the dummy of an array parameter that was not supplied.
ArrayRecord *create_array(int kind, int dims) {
  ArrayRecord *a = (ArrayRecord *)my_malloc(sizeof(ArrayRecord));
  memset(a, 0, sizeof(ArrayRecord));
  a->kind = (char)kind;
  a->dims = dims;
  return a;
}

long long array_elements(const ArrayRecord *a) {
  long long n = 1;
  for (int i = 0; i < a->dims; i++) n *= a->bounds[i];
  return n;
}

// Position 0 varies fastest. With bounds {8, 4} and indices {2, 3} the offset is 2 + 3 * 8 = 26.
// Ranges are not checked here, so the caller must have done it.
long long ind_to_off(const int *indices, const ArrayRecord *a) {
  long long off = 0, factor = 1;
  for (int i = 0; i < a->dims; i++) {
    off += (long long)indices[i] * factor;
    factor *= a->bounds[i];
  }
  return off;
}

// Inverse of ind_to_off: with bounds {8, 4}, offset 26 gives 26 % 8 = 2, then 26 / 8 = 3 and 3 % 4
// = 3.
void off_to_ind(long long offset, const ArrayRecord *a, int *indices) {
  for (int i = 0; i < a->dims; i++) {
    indices[i] = (int)(offset % a->bounds[i]);
    offset /= a->bounds[i];
  }
}

// Zeroed element storage; an impossible size is fatal like any failed allocation.
static void *alloc_elements(const long long *sizes, int dims, size_t elsize) {
  // Before each multiplication the total is at most PTRDIFF_MAX, and dim passes sizes up to
  // INT_MAX, so the 128-bit product cannot wrap before it is compared. Once it is too big only
  // `shown` goes on growing, for the message.
  unsigned __int128 total = elsize;
  long double shown = (long double)elsize;
  bool too_big = false;
  for (int i = 0; i < dims; i++) {
    shown *= (long double)sizes[i];
    if (!too_big) {
      total *= (unsigned __int128)sizes[i];
      if (total > (unsigned __int128)PTRDIFF_MAX) too_big = true;
    }
  }
  void *p = too_big ? nullptr : calloc((size_t)total ? (size_t)total : 1, 1);
  if (!p) error(L_FATAL, strf("Can't malloc %.0Lf bytes of memory", shown));
  return p;
}

static Command *conflicting_sub(const char *name) { return search_label(name, slFUNCTION | slSUBLINK); }

// ------------------------------------------------------------ dim

void run::dim(Command *c) {
  // A negative count means the indices have not been counted yet; the result is kept in the
  // command for later passes.
  if (c->iarg1 < 0) {
    int n = count_args(0);
    if (n < 0) {
      error(L_ERROR, "only numerical indices allowed for arrays");
      return;
    }
    c->iarg1 = n;
  }
  int n = c->iarg1;
  // Lower-case 'd' and 's' make a local array, other letters a global one.
  bool local = c->iarg2 == 'd' || c->iarg2 == 's';
  char kind = (c->iarg2 == 's' || c->iarg2 == 'S') ? 's' : 'd';
  Symbol *sym = command_sym(c, syARRAY, local ? SYM_LOCAL : SYM_GLOBAL);
  if (!sym) return;
  if (conflicting_sub(c->name)) {
    error(L_ERROR, strf("array '%s()' conflicts with user subroutine", strip(c->name)));
    return;
  }
  if (n > MAX_DIMS) {
    error(L_ERROR, "more than 10 indices");
    return;
  }
  if (n < 1) {
    error(L_ERROR, "only numerical indices allowed for arrays");
    return;
  }
  ArrayRecord *old = (ArrayRecord *)sym->payload;
  if (old && old->dims != n) {
    error(L_ERROR, strf("cannot change dimension of '%s()' from %d to %d", strip(c->name), old->dims, n));
    return;
  }
  // indices come off the stack last written first; stored order is the same
  long long sizes[MAX_DIMS];
  bool enlarge = !old;
  for (int i = 0; i < n; i++) {
    double v = pop(stNUMBER)->value;
    // Index 0 is valid too, so a highest index v needs v + 1 slots. Adding in long long keeps v =
    // INT_MAX from overflowing.
    long long size = (long long)to_int(v) + 1;
    if (size <= 1) {
      error(L_ERROR, strf("array index %d is less or equal zero", n - i));
      return;
    }
    // A bound never shrinks. After dim a(3,7) the bounds are {8, 4}; dim a(5,2) asks for {3, 6}
    // and ends with {8, 6}.
    if (old && old->bounds[i] >= size) {
      size = old->bounds[i];
    } else if (old) {
      enlarge = true;
    }
    sizes[i] = size;
  }
  pop(stFREE);
  if (!enlarge) return;
  // Bounds are stored as int, so a size of INT_MAX + 1 has to be stopped before the cast below.
  for (int i = 0; i < n; i++)
    if (sizes[i] > INT_MAX) {
      long double shown = kind == 's' ? sizeof(char *) : sizeof(double);
      for (int j = 0; j < n; j++) shown *= (long double)sizes[j];
      error(L_FATAL, strf("Can't malloc %.0Lf bytes of memory", shown));
      return;
    }
  size_t elsize = kind == 's' ? sizeof(char *) : sizeof(double);
  void *storage = alloc_elements(sizes, n, elsize);
  ArrayRecord *a = create_array(kind, n);
  for (int i = 0; i < n; i++) a->bounds[i] = (int)sizes[i];
  a->elements = storage;
  if (old) {
    // every old element keeps its indices in the larger shape
    long long total = array_elements(old);
    int idx[MAX_DIMS];
    for (long long off = 0; off < total; off++) {
      off_to_ind(off, old, idx);
      // A grown bound changes the factors: going from {8, 4} to {10, 4}, the element at {2, 3}
      // moves from offset 26 to 32, so a plain block copy would misplace it.
      long long to = ind_to_off(idx, a);
      if (kind == 's')
        ((char **)a->elements)[to] = ((char **)old->elements)[off];
      else
        ((double *)a->elements)[to] = ((double *)old->elements)[off];
    }
    my_free(old->elements);  // the strings moved over
    my_free(old);
  }
  // The symbol gets the new record only once it is filled; the error returns above leave the old
  // array in place.
  sym->payload = a;
}

// ------------------------------------------------------------ elements

static Symbol *resolve_array(Command *c) {
  // Only a successful lookup is cached; after a null result the next pass searches again.
  if (!c->ref) c->ref = command_sym(c, syARRAY, SYM_FIND);
  return (Symbol *)c->ref;
}

// Pops the indices of an element access (last written first) into stored
// order; reports the first one out of range.
static bool pop_indices(ArrayRecord *a, int n, int *idx) {
  bool ok = true;
  for (int i = 0; i < n; i++) {
    int v = to_int(pop(stNUMBER)->value);
    idx[i] = v;
    // After the first bad index the loop still pops the rest, so the caller finds the argument
    // marker on top; `ok` keeps further messages back.
    if (ok && (v < 0 || v >= a->bounds[i])) {
      error(L_ERROR, strf("index %d (=%d) out of range", n - i, v));
      ok = false;
    }
  }
  return ok;
}

// An element of a one-dimensional numeric array read or set with its index
// in range: what the general path below does, without its checks.
static bool numeric_element(Command *c, ArrayRecord *a) {
  int mode = c->iarg2;
  // An iarg1 still at -1 fails here, so the general path counts the indices first and later passes
  // can come this way.
  if (c->iarg1 != 1 || a->dims != 1 || a->kind != 'd' || mode > 1) return false;
  // Entries are inspected before any is popped, so returning false leaves the stack intact for the
  // general path. From the top it holds the value when assigning, then the index, then the marker.
  StackEntry *e = stackhead->next;
  if (mode == 1) {
    if (e->kind != stNUMBER) return false;
    e = e->next;
  }
  if (e->kind != stNUMBER || e->next->kind != stFREE) return false;
  int i = to_int(e->value);
  if (i < 0 || i >= a->bounds[0]) return false;
  double *el = (double *)a->elements + i;
  if (mode == 1) *el = pop(stNUMBER)->value;
  pop(stNUMBER);
  pop(stFREE);
  if (mode == 0) push_number(*el);
  return true;
}

// iarg2 selects the access: 0 reads a number, 1 stores one, 2 reads a string, 3 stores one, 4
// pushes a reference for changing a string element in place.
void run::doarray(Command *c) {
  int mode = c->iarg2;
  Symbol *sym = resolve_array(c);
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  if (a && numeric_element(c, a)) return;
  if (!a) {
    error(L_ERROR, strf("'%s()' is neither array nor subroutine", strip(c->name ? c->name : "")));
    return;
  }
  bool assign = mode == 1 || mode == 3;
  if (c->iarg1 < 0) {
    int n = count_args(assign);
    if (n < 0) {
      error(L_ERROR, "only numerical indices allowed for arrays");
      return;
    }
    c->iarg1 = n;
  }
  int n = c->iarg1;
  // Without indices the whole array is meant: its name is pushed for arraylink or query_array to
  // look up. This comes before the dims test, so a dummy can be passed on as well.
  if (n == 0) {
    pop(stFREE);
    StackEntry *e = push();
    e->kind = mode == 0 ? stNUMBERARRAYREF : stSTRINGARRAYREF;
    e->text = my_strdup(c->name);
    return;
  }
  if (a->dims == 0) {
    error(L_ERROR, strf("array parameter '%s()' has not been supplied", strip(c->name)));
    return;
  }
  if (n != a->dims) {
    error(L_ERROR, strf("%d indices supplied, %d expected for '%s()'", n, a->dims, strip(c->name)));
    return;
  }
  bool want_string = mode >= 2;
  if ((a->kind == 's') != want_string) {
    error(L_ERROR, strf("'%s()' is neither array nor subroutine", strip(c->name)));
    return;
  }
  double number = 0;
  char *text = nullptr;
  // The assigned value lies above the indices and must come off first.
  if (mode == 1) number = pop(stNUMBER)->value;
  if (mode == 3) {
    StackEntry *se = pop(stSTRING);
    if (se->kind == stSTRING && se->text) {
      text = (char *)se->text;  // take the popped string over
      se->text = nullptr;
    } else {
      text = my_strdup((const char *)se->text);
    }
  }
  int idx[MAX_DIMS];
  bool ok = pop_indices(a, n, idx);
  pop(stFREE);
  // Value, indices and marker are all popped by now, so the stack is balanced. A string taken over
  // from it has no slot to go to and is released here.
  if (!ok) {
    my_free(text);
    return;
  }
  long long off = ind_to_off(idx, a);
  switch (mode) {
    case 0: push_number(((double *)a->elements)[off]); break;
    case 1: ((double *)a->elements)[off] = number; break;
    case 2: {
      // Element storage starts zeroed, so a string never assigned is null and reads as empty.
      const char *s = ((char **)a->elements)[off];
      push_string_copy(s ? s : "");
      break;
    }
    case 3: {
      char **slot = (char **)a->elements + off;
      // Remembered lengths describe the current texts, so they are dropped before the old text is
      // freed.
      forget_element_lengths();
      my_free(*slot);
      *slot = text;
      break;
    }
    case 4: push_string_target(sym, n, idx); break;
  }
}

// ------------------------------------------------------------ parameters

void run::arraylink(Command *c) {
  if (command_sym(c, syARRAY, SYM_FIND_LOCAL)) {
    error(L_ERROR, strf("'%s()' already defined within this subroutine", strip(c->name)));
    return;
  }
  StackEntry *e = pop(c->iarg1);
  Symbol *caller = get_sym((const char *)e->text, syARRAY, SYM_FIND_OUTER);
  Symbol *param = command_sym(c, syARRAY, SYM_LOCAL);
  // A caller's name without a record is no error yet: the parameter gets a dummy, which reports 0
  // dimensions and fails once it is indexed.
  if (caller && caller->payload) {
    link_symbols(param, caller);
    return;
  }
  if (infolevel >= L_DEBUG) error(L_DEBUG, "creating dummy array");
  param->payload = create_array(c->iarg1 == stSTRINGARRAYREF ? 's' : 'd', 0);
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("creating 0-dimensional dummy array '%s()'", strip(c->name)));
}

void run::pusharrayref(Command *c) {
  StackEntry *e = push();
  e->kind = c->iarg1;
  e->text = my_strdup(c->name);
}

void run::query_array(Command *c) {
  int which = 0;
  if (c->type == ARRAYSIZE) which = to_int(pop(stNUMBER)->value);
  StackEntry *e = pop(stARRAYREF);
  const char *name = e->text ? (const char *)e->text : "";
  // Once ref is set, the popped name serves only the error text.
  if (!c->ref) c->ref = get_sym(name, syARRAY, SYM_FIND);
  Symbol *sym = (Symbol *)c->ref;
  ArrayRecord *a = sym ? (ArrayRecord *)sym->payload : nullptr;
  if (!a) {
    error(L_ERROR, strf("array '%s()' is not defined", strip(name)));
    return;
  }
  if (c->type == ARRAYDIMENSION) {
    push_number(a->dims);
    return;
  }
  if (which < 1 || which > a->dims) {
    error(L_ERROR, strf("only indices between 1 and %d allowed", a->dims));
    return;
  }
  // Subtracting from dims turns the written position into the stored one, and the - 1 gives back
  // the highest index. For dim a(3,7) with bounds {8, 4}, which = 1 reads bounds[1] and yields 3.
  push_number(a->bounds[a->dims - which] - 1);
}

// A subroutine exported by a library also answers to its name in any file
// that defines neither a subroutine nor an array of that name, as a call
// statement would find it.
static bool exported_sub(const char *name) {
  const char *dot = name ? strchr(name, '.') : nullptr;
  if (!dot) return false;
  Symbol *a = get_sym(name, syARRAY, SYM_FIND);
  if (a && a->payload) return false;
  // `dot` still includes the dot, so "lib.draw" becomes "main.draw".
  std::string main_name = std::string("main") + dot;
  return search_label(main_name.c_str(), slSUBLINK) != nullptr;
}

// name(...) before it is known whether name is a subroutine or an array.
void run::function_or_array(Command *c) {
  if (conflicting_sub(c->name) || exported_sub(c->name)) {
    // The name string moves to operand, where a call keeps its target; clearing name leaves it
    // with one owner, and the key made from that name goes too.
    c->operand = c->name;
    c->name = nullptr;
    c->key = nullptr;
    c->type = CALL;
    if (infolevel >= L_DEBUG) error(L_DEBUG, "converting FUNCTION_OR_ARRAY to FUNCTION");
  } else {
    // Mode 0 reads a number and 2 a string; the count of -1 makes doarray count the indices on its
    // first pass.
    c->iarg2 = c->type == FUNCTION_OR_ARRAY ? 0 : 2;
    c->iarg1 = -1;
    c->type = DOARRAY;
    if (infolevel >= L_DEBUG) error(L_DEBUG, "converting FUNCTION_OR_ARRAY to ARRAY");
  }
  // The command has only been retyped, so it must run again under its new type before execution
  // moves on.
  skip_advance = 1;
}
