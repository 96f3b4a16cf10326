// Symbols and scopes: the global list and one list per active subroutine
// invocation, the lookup modes, locals, statics and reference invalidation.
#include "zub.h"
#include "engine.h"
#include "handlers.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

SymbolList *symroot, *symhead;

// Every symbol name has one key, made the first time a symbol of that name
// is created or a command looks its name up, and kept for the whole run. A
// symbol holds its name's key and shares its text, so a lookup compares
// keys, not texts, and making a symbol copies nothing. The key also holds
// the global symbol of each type with its name: globals are only appended
// and never removed, so a global's place in the list (kept beside it) tells
// how many symbols a linear search would have compared.
struct SymKey {
  size_t len;
  SymKey *plain;      // a static's name "x@sub": the key of "x", made on first need
  Symbol *global[4];  // by symbol type
  int pos[4];         // 1-based place of global[type] in the global list
  char text[1];       // len bytes and the terminator
};

namespace {
std::unordered_map<std::string_view, SymKey *> keys;
Symbol *free_symbols;    // released records, reused by the next symbols made
SymbolList *free_lists;  // released lists, reused by pushsymlist

// The keys of names looked up last by their address: a name's text is
// compared with the key's before the key is taken, so a reused address
// cannot hand out a stale key.
struct Recent {
  const char *name;
  SymKey *key;
};
Recent recent[256];

// The keys of command names by their address. Commands and their names are
// never released nor changed, so a name found here needs no comparing.
Recent command_names[4096];
bool command_names_used;
}  // namespace

static SymKey *intern(const char *name, size_t len) {
  auto it = keys.find(std::string_view(name, len));
  if (it != keys.end()) return it->second;
  SymKey *k = (SymKey *)my_malloc(sizeof(SymKey) + len);
  k->len = len;
  k->plain = nullptr;
  for (int t = 0; t < 4; t++) {
    k->global[t] = nullptr;
    k->pos[t] = 0;
  }
  memcpy(k->text, name, len);
  k->text[len] = 0;
  keys.emplace(std::string_view(k->text, len), k);
  return k;
}

static inline Recent &recent_slot(const char *name) {
  uintptr_t p = (uintptr_t)name;
  return recent[((p >> 4) ^ (p >> 12)) & 255];
}

static inline Recent &command_name_slot(const char *name) {
  uintptr_t p = (uintptr_t)name;
  return command_names[((p >> 4) ^ (p >> 16)) & 4095];
}

// key_of for a name that is not a command's: the recent keys, then the table.
[[gnu::noinline]] static SymKey *key_of_text(const char *name, bool create) {
  Recent &r = recent_slot(name);
  if (r.name == name && !strcmp(name, r.key->text)) return r.key;
  size_t len = strlen(name);
  SymKey *k;
  if (create) {
    k = intern(name, len);
  } else {
    auto it = keys.find(std::string_view(name, len));
    if (it == keys.end()) return nullptr;
    k = it->second;
  }
  r.name = name;
  r.key = k;
  return k;
}

// The key of a name, or null when no symbol has that name yet (create: make it).
static inline SymKey *key_of(const char *name, bool create) {
  Recent &cn = command_name_slot(name);
  if (cn.name == name) return cn.key;
  return key_of_text(name, create);
}

static inline SymKey *command_key(Command *c) {
  if (!c->key) c->key = intern(c->name, strlen(c->name));
  return c->key;
}

void forget_command_names(void) {
  if (!command_names_used) return;  // untouched: no page of it is made
  for (Recent &cn : command_names) cn = Recent{nullptr, nullptr};
  command_names_used = false;
}

void key_command_name(Command *c) {
  if (!c->name) return;
  command_key(c);
  Recent &cn = command_name_slot(c->name);
  cn.name = c->name;
  cn.key = c->key;
  command_names_used = true;
}

static void append_symbol(SymbolList *l, Symbol *s) {
  if (l->last)
    l->last->next = s;
  else
    l->first = s;
  l->last = s;
  l->count++;
  if (l == symroot && s->type >= 0 && s->type < 4 && !s->key->global[s->type]) {
    s->key->global[s->type] = s;
    s->key->pos[s->type] = l->count;
  }
}

static Symbol *create_keyed(int type, SymKey *key) {
  Symbol *s = free_symbols;
  if (s)
    free_symbols = s->next;
  else
    s = (Symbol *)my_malloc(sizeof(Symbol));
  s->name = key->text;
  s->key = key;
  s->type = type;
  s->link = nullptr;
  s->next = nullptr;
  s->payload = nullptr;
  s->value = 0;
  s->sized = nullptr;
  s->size = 0;
  return s;
}

Symbol *create_symbol(int type, const char *name) { return create_keyed(type, key_of(name, true)); }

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
  for (auto &kv : keys)
    for (int t = 0; t < 4; t++) {
      kv.second->global[t] = nullptr;
      kv.second->pos[t] = 0;
    }
}

const char *sym_string(Symbol *s) { return s->payload ? (const char *)s->payload : ""; }

void sym_set_string(Symbol *s, const char *text) {
  char *old = (char *)s->payload;
  s->payload = my_strdup(text);
  s->sized = nullptr;
  if (old) my_free(old);
}

static const char *array_mark(int type) { return type == syARRAY ? "()" : ""; }

// Search one list; counts the symbols compared. A name without a key names
// no symbol.
static inline Symbol *search(SymbolList *l, const SymKey *key, int type, int *compared) {
  if (!key) {
    *compared += l->count;
    return nullptr;
  }
  int n = 0;
  for (Symbol *s = l->first; s; s = s->next) {
    n++;
    if (s->key == key && s->type == type) {
      *compared += n;
      return s;
    }
  }
  *compared += n;
  return nullptr;
}

// Search the global list through the keys, counting as the linear search
// would: up to and including the match, or the whole list.
static inline Symbol *search_global(const SymKey *key, int type, int *compared) {
  if (type < 0 || type >= 4) return search(symroot, key, type, compared);
  if (!key || !key->global[type]) {
    *compared += symroot->count;
    return nullptr;
  }
  *compared += key->pos[type];
  return key->global[type];
}

// The trace lines of lookups, out of the way of the lookups themselves.
[[gnu::cold, gnu::noinline]] static void report_found(const char *name, Symbol *found, int type, int compared,
                                                       int lists) {
  if (found->link)
    error(L_DEBUG, strf("found symbol '%s%s', linked to %s after searching %d symbol(s) in %d stack(s)", name,
                        array_mark(type), found->link->name, compared, lists));
  else
    error(L_DEBUG, strf("found symbol '%s%s' after searching %d symbol(s) in %d stack(s)", name, array_mark(type),
                        compared, lists));
}

[[gnu::cold, gnu::noinline]] static void report_created(const char *where, const char *name, int type) {
  error(L_DEBUG, strf("created %s symbol %s%s", where, name, array_mark(type)));
}

// A new symbol in the innermost list, for a name known to be missing there.
[[gnu::noinline]] static Symbol *create_local(SymKey *key, int type) {
  Symbol *s = create_keyed(type, key);
  append_symbol(symhead, s);
  if (infolevel >= L_DEBUG) report_created("local", key->text, type);
  return s;
}

[[gnu::noinline]] static Symbol *lookup(const char *name, SymKey *key, int type, int mode) {
  int compared = 0, lists = 1;
  SymbolList *first = symhead;
  if (mode == SYM_FIND_OUTER) first = symhead->outer ? symhead->outer : symroot;
  Symbol *found;
  if (first == symroot) {
    found = search_global(key, type, &compared);
  } else {
    found = search(first, key, type, &compared);
    if (!found && mode != SYM_LOCAL && mode != SYM_FIND_LOCAL) {
      lists = 2;
      found = search_global(key, type, &compared);
    }
  }
  if (found) {
    if (infolevel >= L_DEBUG) report_found(name, found, type, compared, lists);
    return found->link ? found->link : found;
  }
  if (mode == SYM_LOCAL) return create_local(key ? key : key_of(name, true), type);
  if (mode == SYM_GLOBAL) {
    Symbol *s = create_keyed(type, key ? key : key_of(name, true));
    append_symbol(symroot, s);
    if (infolevel >= L_DEBUG) report_created("global", name, type);
    return s;
  }
  return nullptr;
}

// The symbol of a name and type in a list other than the global one.
static inline Symbol *find_in(const SymbolList *l, const SymKey *key, int type) {
  for (Symbol *s = l->first; s; s = s->next)
    if (s->key == key && s->type == type) return s;
  return nullptr;
}

static inline Symbol *global_of(const SymKey *key, int type) {
  return type >= 0 && type < 4 ? key->global[type] : nullptr;
}

// lookup without the counting while no trace is on, for a name with a key:
// a symbol found in the innermost list or among the globals is taken at
// once; any other case goes the whole way.
static inline Symbol *resolve(const char *name, SymKey *key, int type, int mode) {
  if (infolevel >= L_DEBUG || !key || mode == SYM_FIND_OUTER) return lookup(name, key, type, mode);
  Symbol *s;
  if (symhead != symroot) {
    s = find_in(symhead, key, type);
    if (!s) {
      if (mode == SYM_LOCAL) return create_local(key, type);
      if (mode == SYM_FIND_LOCAL) return nullptr;
      s = global_of(key, type);
    }
  } else {
    s = global_of(key, type);
  }
  if (!s) return lookup(name, key, type, mode);
  return s->link ? s->link : s;
}

Symbol *get_sym(const char *name, int type, int mode) {
  if (!name) return nullptr;
  return resolve(name, key_of(name, false), type, mode);
}

Symbol *command_sym_by_name(Command *c, int type, int mode) {
  if (!c->name) return nullptr;
  return resolve(c->name, command_key(c), type, mode);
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
  s->name = nullptr;  // the text belongs to the name's key
  s->key = nullptr;
}

[[gnu::cold, gnu::noinline]] static void report_removed(int n) {
  error(L_DEBUG, strf("removed symbol list with %d symbols", n));
}

// Unlinks the innermost list l, whose contents are freed already; its
// records and the list itself are reused by the next ones made.
static inline void release_list(SymbolList *l) {
  if (l->last) {
    l->last->next = free_symbols;
    free_symbols = l->first;
  }
  symhead = l->outer;
  symhead->inner = nullptr;
  l->outer = free_lists;
  free_lists = l;
}

void popsymlist(void) {
  SymbolList *l = symhead;
  if (l == symroot) return;  // the global list is never released
  int n = 0;
  for (Symbol *s = l->first; s; s = s->next) {
    if (s->link || s->type != syNUMBER || infolevel >= L_DEBUG) free_contents(s);
    n++;
  }
  if (infolevel >= L_DEBUG) report_removed(n);
  release_list(l);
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

Symbol *new_local(Command *c, int type) {
  SymbolList *l = symhead;
  if (l == symroot || infolevel >= L_DEBUG) return create_local(command_key(c), type);
  Symbol *s = create_keyed(type, command_key(c));
  append_symbol(l, s);
  return s;
}

SymKey *symbol_key(Command *c) { return command_key(c); }

Symbol *global_symbol(SymKey *key, int type) { return global_of(key, type); }

// The traced forms of push_frame and pop_frame, out of the way of the fast ones.
[[gnu::cold, gnu::noinline]] static void push_frame_traced(SymKey *const *keys, const int *types, int n,
                                                            Symbol **made) {
  for (int i = 0; i < n; i++) made[i] = create_local(keys[i], types[i]);
}

[[gnu::noinline]] static void free_frame_contents(Symbol *s) {
  for (; s; s = s->next)
    if (s->link || s->type != syNUMBER) free_contents(s);
}

void push_frame(SymKey *const *keys, const int *types, int n, Symbol **made) {
  pushsymlist();
  if (infolevel >= L_DEBUG) return push_frame_traced(keys, types, n, made);
  SymbolList *l = symhead;
  Symbol **link = &l->first, *s = nullptr;
  for (int i = 0; i < n; i++) {
    s = create_keyed(types[i], keys[i]);
    *link = made[i] = s;
    link = &s->next;
  }
  l->last = s;
  l->count = n;
}

void pop_frame(void) {
  SymbolList *l = symhead;
  if (l == symroot || infolevel >= L_DEBUG) return popsymlist();
  for (Symbol *s = l->first; s; s = s->next)
    if (s->link || s->type != syNUMBER) {
      free_frame_contents(s);
      break;
    }
  release_list(l);
}

void run::makelocal(Command *c) {
  if (!c->name) return;
  if (command_sym(c, c->iarg1, SYM_FIND_LOCAL)) {  // one search: the miss is not traced
    error(L_ERROR, strf("local variable '%s' already defined within this subroutine", strip(c->name)));
    return;
  }
  create_local(command_key(c), c->iarg1);  // what SYM_LOCAL does for a missing name
}

void run::makestatic(Command *c) {
  if (!c->name) {  // a static without a name: the empty name, as any other
    if (get_sym("", c->iarg1, SYM_FIND_LOCAL)) {
      error(L_ERROR, strf("static variable '%s' already defined within this subroutine", strip("")));
      return;
    }
    Symbol *global = get_sym("", c->iarg1, SYM_GLOBAL);
    link_symbols(get_sym("", c->iarg1, SYM_LOCAL), global);
    return;
  }
  SymKey *full = command_key(c);
  if (!full->plain) {
    const char *at = strchr(full->text, '@');
    full->plain = at ? intern(full->text, (size_t)(at - full->text)) : full;
  }
  SymKey *plain = full->plain;
  if (lookup(plain->text, plain, c->iarg1, SYM_FIND_LOCAL)) {
    error(L_ERROR, strf("static variable '%s' already defined within this subroutine", strip(plain->text)));
    return;
  }
  Symbol *global = lookup(c->name, full, c->iarg1, SYM_GLOBAL);
  Symbol *local = lookup(plain->text, plain, c->iarg1, SYM_LOCAL);
  link_symbols(local, global);
}

void run::numparam(Command *c) {
  Symbol *s = command_sym(c, syNUMBER, SYM_LOCAL);
  int n = count_args(0);
  s->value = n < 0 ? -n : n;
}
