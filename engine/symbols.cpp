// Symbols and scopes: the global list and one list per active subroutine
// invocation, the lookup modes, locals, statics and reference invalidation.
#include "zub.h"
#include "engine.h"
#include "handlers.h"

#include <cstring>
#include <malloc.h>
#include <string_view>
#include <unordered_map>

SymbolList *symroot, *symhead;

// The global list is indexed by type and name. Symbols are only appended to
// it and never removed, so a symbol's place in the list (kept beside it)
// tells how many symbols a linear search would have compared.
namespace {
struct GlobalSlot {
  Symbol *sym;
  int pos;  // 1-based place in the global list
};
std::unordered_map<std::string_view, GlobalSlot> global_index[4];
SymbolList *indexed_list;  // the global list the index belongs to
Symbol *free_symbols;      // released records, reused by create_symbol
SymbolList *free_lists;    // released lists, reused by pushsymlist
}  // namespace

static void append_symbol(SymbolList *l, Symbol *s) {
  if (l->last)
    l->last->next = s;
  else
    l->first = s;
  l->last = s;
  l->count++;
  if (l == symroot && s->type >= 0 && s->type < 4 && indexed_list == symroot)
    global_index[s->type].emplace(std::string_view(s->name), GlobalSlot{s, l->count});
}

// A name buffer for len bytes and the terminator, with room to spare so that
// the record, once released, takes the other names of a subroutine's
// locals without a new allocation.
static char *new_name_buffer(size_t len) {
  size_t size = len + 1 < 48 ? 48 : len + 1;
  return (char *)my_malloc(size);
}

Symbol *create_symbol(int type, const char *name) {
  Symbol *s = free_symbols;
  size_t len = strlen(name);
  if (s) {
    free_symbols = s->next;
    // a released record keeps its name buffer (and its size) for the next use
    if (!s->name || s->size <= len) {
      my_free(s->name);
      s->name = new_name_buffer(len);
    }
    memcpy(s->name, name, len + 1);
  } else {
    s = (Symbol *)my_malloc(sizeof(Symbol));
    s->name = new_name_buffer(len);
    memcpy(s->name, name, len + 1);
  }
  s->namelen = len;
  s->type = type;
  s->link = nullptr;
  s->next = nullptr;
  s->payload = nullptr;
  s->value = 0;
  s->sized = nullptr;
  s->size = 0;
  return s;
}

void pushsymlist(void) {
  SymbolList *l = free_lists;
  if (l)
    free_lists = l->outer;
  else
    l = (SymbolList *)my_malloc(sizeof(SymbolList));
  l->first = l->last = nullptr;
  l->inner = nullptr;
  l->count = 0;
  l->outer = symhead;
  if (symhead) symhead->inner = l;
  symhead = l;
}

void init_symbols(void) {
  symroot = symhead = nullptr;
  pushsymlist();
  symroot = symhead;
  for (auto &m : global_index) m.clear();
  indexed_list = symroot;
}

const char *sym_string(Symbol *s) { return s->payload ? (const char *)s->payload : ""; }

void sym_set_string(Symbol *s, const char *text) {
  char *old = (char *)s->payload;
  s->payload = my_strdup(text);
  s->sized = nullptr;
  if (old) my_free(old);
}

static const char *array_mark(int type) { return type == syARRAY ? "()" : ""; }

// Search one list; counts the symbols compared.
static Symbol *search(SymbolList *l, const char *name, int type, int *compared) {
  size_t len = strlen(name);
  for (Symbol *s = l->first; s; s = s->next) {
    (*compared)++;
    if (s->type == type && s->namelen == len && !memcmp(s->name, name, len)) return s;
  }
  return nullptr;
}

// Search the global list through its index, counting as the linear search
// would: up to and including the match, or the whole list.
static Symbol *search_global(const char *name, int type, int *compared) {
  if (indexed_list != symroot || type < 0 || type >= 4) return search(symroot, name, type, compared);
  auto it = global_index[type].find(std::string_view(name));
  if (it == global_index[type].end()) {
    *compared += symroot->count;
    return nullptr;
  }
  *compared += it->second.pos;
  return it->second.sym;
}

// A new symbol in the innermost list, for a name known to be missing there.
static Symbol *create_local(const char *name, int type) {
  Symbol *s = create_symbol(type, name);
  append_symbol(symhead, s);
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("created local symbol %s%s", name, array_mark(type)));
  return s;
}

Symbol *get_sym(const char *name, int type, int mode) {
  if (!name) return nullptr;
  int compared = 0, lists = 0;
  Symbol *found = nullptr;
  SymbolList *first = (mode == SYM_FIND_OUTER) ? (symhead->outer ? symhead->outer : symroot) : symhead;
  lists++;
  found = first == symroot ? search_global(name, type, &compared) : search(first, name, type, &compared);
  if (!found && mode != SYM_LOCAL && mode != SYM_FIND_LOCAL && first != symroot) {
    lists++;
    found = search_global(name, type, &compared);
  }
  if (found) {
    if (infolevel >= L_DEBUG) {
      if (found->link)
        error(L_DEBUG, strf("found symbol '%s%s', linked to %s after searching %d symbol(s) in %d stack(s)",
                            name, array_mark(type), found->link->name, compared, lists));
      else
        error(L_DEBUG, strf("found symbol '%s%s' after searching %d symbol(s) in %d stack(s)", name,
                            array_mark(type), compared, lists));
    }
    return found->link ? found->link : found;
  }
  if (mode == SYM_LOCAL) return create_local(name, type);
  if (mode == SYM_GLOBAL) {
    Symbol *s = create_symbol(type, name);
    append_symbol(symroot, s);
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("created global symbol %s%s", name, array_mark(type)));
    return s;
  }
  return nullptr;
}

// Releases what a symbol holds except its name.
static void free_contents(Symbol *s) {
  if (s->link) {
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removing linked symbol '%s'", s->name));
  } else if (s->type == sySTRING) {
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removing string symbol '%s'", s->name));
    my_free(s->payload);
    s->sized = nullptr;
  } else if (s->type == syARRAY) {
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removing array symbol '%s()'", s->name));
    ArrayRecord *a = (ArrayRecord *)s->payload;
    if (a && a->kind == 's') forget_element_lengths();
    if (a) {
      if (a->dims > 0 && a->elements) {
        if (a->kind == 's') {
          size_t total = 1;
          for (int i = 0; i < a->dims; i++) total *= (size_t)a->bounds[i];
          char **el = (char **)a->elements;
          for (size_t i = 0; i < total; i++) my_free(el[i]);
        }
        my_free(a->elements);
      }
      my_free(a);
    }
  } else {
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removing numeric symbol '%s'", s->name));
  }
  s->payload = nullptr;
}

void freesym(Symbol *s) {
  free_contents(s);
  my_free(s->name);
  s->name = nullptr;
}

void popsymlist(void) {
  SymbolList *l = symhead;
  if (l == symroot) return;  // the global list is never released
  int n = 0;
  for (Symbol *s = l->first; s;) {
    Symbol *nx = s->next;
    free_contents(s);
    s->size = s->name ? malloc_usable_size(s->name) - 4 : 0;  // the name buffer's size, for reuse
    s->next = free_symbols;
    free_symbols = s;
    n++;
    s = nx;
  }
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removed symbol list with %d symbols", n));
  symhead = l->outer;
  symhead->inner = nullptr;
  l->outer = free_lists;
  free_lists = l;
}

void link_symbols(Symbol *alias, Symbol *target) {
  alias->link = target;
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("linking symbol '%s' to '%s'", alias->name, target->name));
}

void clearrefs(Command *cmd) {
  int n = 0;
  for (Command *c = cmd->next_named; c && c != cmd; c = c->next_named) {
    c->ref = nullptr;
    n++;
  }
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("removed references from %d symbols", n));
}

// ------------------------------------------------------------ handlers

void run::h_pushsymlist(Command *) { pushsymlist(); }
void run::h_popsymlist(Command *) { popsymlist(); }
void run::h_clearrefs(Command *c) { clearrefs(c); }

void run::makelocal(Command *c) {
  if (get_sym(c->name, c->iarg1, SYM_FIND_LOCAL)) {
    error(L_ERROR, strf("local variable '%s' already defined within this subroutine", strip(c->name)));
    return;
  }
  if (c->name) create_local(c->name, c->iarg1);  // what get_sym's SYM_LOCAL does for a missing name
}

void run::makestatic(Command *c) {
  std::string full = c->name ? c->name : "";
  std::string plain = full.substr(0, full.find('@'));
  if (get_sym(plain.c_str(), c->iarg1, SYM_FIND_LOCAL)) {
    error(L_ERROR, strf("static variable '%s' already defined within this subroutine", strip(plain.c_str())));
    return;
  }
  Symbol *global = get_sym(full.c_str(), c->iarg1, SYM_GLOBAL);
  Symbol *local = get_sym(plain.c_str(), c->iarg1, SYM_LOCAL);
  link_symbols(local, global);
}

void run::numparam(Command *c) {
  Symbol *s = get_sym(c->name, syNUMBER, SYM_LOCAL);
  int n = count_args(0);
  s->value = n < 0 ? -n : n;
}
