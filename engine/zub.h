// Shared types, globals and routines of the interpreter core: the command
// list, the value stack, symbols, arrays, library records and diagnostics.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "cmdtypes.h"

class ZubInterface;  // the application object; opaque to the core

// ---------------------------------------------------------------- levels

enum DiagLevel {
  L_FATAL = 0,
  L_ERROR = 1,
  L_INFO = 2,
  L_DUMP = 3,
  L_WARNING = 4,
  L_NOTE = 5,
  L_DEBUG = 6
};

// ---------------------------------------------------------------- records

struct libfile;
struct SymKey;  // one per distinct symbol name (engine/symbols.cpp)

struct Command {
  int type;
  Command *prev, *next;
  void *operand;        // constant operand, owned unless a command pointer
  void *ref;            // cache filled on first execution; null = unresolved
  Command *target;      // resolved jump target
  char *name;           // qualified name, private copy, or null
  SymKey *key;          // the symbol key of `name` (engine/symbols.cpp), null until made
  Command *next_named;  // chain of named commands (reset by CLEARREFS)
  Command *next_link;   // label chain or DATA chain
  int iarg1, iarg2;
  int line;
  libfile *lib;
  int switch_id;
  void *tier;  // the second tier's record of the command (engine/tier.cpp), null until reached there
  int frame_pos;  // a subroutine's parameter it names: the parameter's place in the subroutine's list, else 0
};

// Kinds of value-stack entries (and the extra kinds a pop may request).
enum StackKind {
  stGOTO = 0,
  stSTRING = 1,
  stSTRINGARRAYREF = 2,
  stNUMBER = 3,
  stNUMBERARRAYREF = 4,
  stLABEL = 5,
  stRETADD = 6,
  stRETADDCALL = 7,
  stFREE = 8,
  stROOT = 9,
  stANY = 10,
  stSTRING_OR_NUMBER = 11,
  stARRAYREF = 12,
  stSWITCH_MARK = 13,
  stSWITCH_STRING = 14,
  stSWITCH_NUMBER = 15,
  // in-place string targets (see engine/engine.h)
  stSTRINGREF = 16,  // reference to a string variable or element, owned record
  stSTRINGTEXT = 17  // a popped target: `text` is the variable's own buffer, not owned
};

struct StackEntry {
  int kind;
  StackEntry *prev;  // toward the free nodes
  StackEntry *next;  // toward the root
  void *text;        // owned string (kinds 0,1,2,4,5,14) or a Command pointer
  double value;
};

enum SymbolType { sySTRING = 0, syNUMBER = 1, syARRAY = 3 };

struct Symbol {
  int type;
  Symbol *link;   // alias target, or null
  Symbol *next;   // next in the same list
  char *name;     // qualified name: the text of `key`, shared by every symbol of that name
  void *payload;  // string (owned, null reads "") or ArrayRecord (owned)
  double value;
  char *sized;     // the string payload whose length is `size` (null: not known)
  size_t size;
  SymKey *key;     // the name's key: two symbols have the same name exactly when their keys are one
};

struct SymbolList {
  Symbol *first;
  Symbol *last;
  SymbolList *inner;  // toward the innermost list
  SymbolList *outer;  // toward the global list
  int count;
};

struct ArrayRecord {
  int bounds[10];
  int dims;
  void *elements;  // doubles or owned char* strings (a null string reads as "")
  char kind;       // 'd' or 's'
};

struct libfile {
  char *path;
  int path_len;
  char *short_name;
  int short_len;
  int lineno;
  Command *data_pos;
  Command *first_data;
  libfile *next;
};

// ---------------------------------------------------------------- globals

// command list
extern Command *cmdroot, *cmdhead, *lastcmd, *current;
extern Command *firstref, *lastref;
extern int commandcount;
extern const char *explanation[LAST_COMMAND + 1];
// Why the run loop stops (endreason): not yet, an error, EXIT or END.
enum EndReason { ENDED_NOT = 0, ENDED_BY_ERROR = 1, ENDED_BY_EXIT = 2, ENDED_BY_END = 3 };
extern int endreason;  // an EndReason
extern int exitcode;
extern int skip_advance;  // set by a handler that positioned `current` itself
extern int current_switch_id;

// value stack
extern StackEntry *stackroot, *stackhead;

// symbols
extern SymbolList *symroot, *symhead;

// libraries (the front end fills these)
extern libfile *currlib;
extern int yylineno;

// driver and diagnostics
extern ZubInterface *zub;
extern char *string;  // shared 10000-byte scratch buffer
enum { STRING_SIZE = 10000 };
extern char *errorstring;
extern int errorcode;
// Where the interpreter is (program_state).
enum ProgramState {
  STATE_STARTING = 0,
  STATE_INITIALISED = 1,
  STATE_COMPILING = 2,
  STATE_RUNNING = 3,
  STATE_FINISHED = 4,
};
extern int program_state;  // a ProgramState
extern int infolevel, errorlevel;
extern int debug_count, note_count, warning_count, error_count;
extern int interactive, check_compat, enterkeyflag;
extern int print_docu, hold_docu;
extern char *to_bind, *explicit_text;
extern std::string library_path, library_default;
extern char *main_file_name, *progname, *interpreter_path;
extern std::string appdirectory;
extern int is_bound;
extern int zubargc;
extern char **zubargv;
extern volatile int signal_arrived;  // last signal recorded by the handler
extern int bison_trace;

// Integer conversion, wherever a number must become an int: truncate toward
// zero to 32 bits; out of range and NaN give -2147483648.
inline int to_int(double d) {
  if (!(d >= -2147483648.0 && d < 2147483648.0)) return -2147483647 - 1;
  return (int)d;
}

// A NaN's sign bit depends on the operation and the code path that made it
// (the two tiers' evaluations may differ): every NaN is written
// without it, so it always reads "nan".
inline double unsigned_nan(double d) { return d != d ? __builtin_fabs(d) : d; }

// ---------------------------------------------------------------- handlers

typedef void (*handler_fn)(Command *);
extern handler_fn handlers[LAST_COMMAND + 1];
void set_handler(int type, handler_fn fn);

// ---------------------------------------------------------------- command list

Command *add_command(int type, const char *name);
void init_command_list(void);
void run_it(ZubInterface *application);

// ---------------------------------------------------------------- value stack

void init_stack(void);
StackEntry *push(void);
StackEntry *pop(int kind);
void swap(void);
// Exchanges the contents of two entries; each node keeps its place.
inline void exchange_entries(StackEntry *a, StackEntry *b) {
  int kind = a->kind;
  void *text = a->text;
  double value = a->value;
  a->kind = b->kind;
  a->text = b->text;
  a->value = b->value;
  b->kind = kind;
  b->text = text;
  b->value = value;
}
int count_args(int skip_top);
void pushname(const char *text);
const char *stackkind_description(int kind, char *buf, size_t size);
void stack_dump_label(StackEntry *e, std::string &out);
// push helpers: the stack takes ownership of an already-allocated string
void push_number(double value);
void push_string_copy(const char *text);
void push_string_owned(char *text);

// ---------------------------------------------------------------- symbols

void init_symbols(void);
// How get_sym looks for a name (its mode):
enum SymLookup {
  SYM_FIND = 0,        // the current list, then the global one
  SYM_FIND_OUTER = 1,  // the caller's list (or the global one), then the global one
  SYM_LOCAL = 2,       // the current list only, created there when missing
  SYM_GLOBAL = 3,      // the current list, then the global one, created there when missing
  SYM_FIND_LOCAL = 4,  // the current list only
};
Symbol *get_sym(const char *name, int type, int mode);
// get_sym for the command's own name, measured and keyed once per command.
Symbol *command_sym_by_name(Command *c, int type, int mode);
inline Symbol *command_sym(Command *c, int type, int mode) {
  // A parameter, named in its subroutine, is at its place in the innermost
  // list: the parameters come first there, under names of their own, so
  // the symbol found there is the first of its name and type.
  if (int k = c->frame_pos) {
    if (symhead != symroot && infolevel < L_DEBUG && mode != SYM_FIND_OUTER) {
      Symbol *s = symhead->first;
      while (s && k--) s = s->next;
      if (s && s->key == c->key && s->type == type && !s->link) return s;
    }
  }
  return command_sym_by_name(c, type, mode);
}
// Keys a new command's name, so that get_sym of that very text (c->name,
// which is never released) finds its key without measuring or comparing.
void key_command_name(Command *c);
void forget_command_names(void);  // when a new command list starts (the old one may be released)
Symbol *create_symbol(int type, const char *name);
void pushsymlist(void);
void popsymlist(void);
void link_symbols(Symbol *alias, Symbol *target);
void clearrefs(Command *cmd);
void freesym(Symbol *sym);
const char *strip(const char *name);  // display form of a qualified name
const char *sym_string(Symbol *s);    // a string variable's text ("" if unset)
void sym_set_string(Symbol *s, const char *text);

// ---------------------------------------------------------------- diagnostics

void error(int level, const char *text);
void error(int level, const std::string &text);
void error_with_line(int level, const char *text, int line);
std::string strf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void std_diag(const char *name, int type, const char *text);
void dump_sym(void);
void dump_sub(int quiet);
void *my_malloc(size_t size);
void my_free(void *p);
char *my_strdup(const char *s);
char *my_strndup(const char *s, size_t n);
void flush_output(void);  // flush buffered program output before it can be observed
void act_on_signal(void);  // call after a blocking wait when signal_arrived is set
// Read end signal_pipe[0] becomes readable when a signal was recorded: poll it
// beside the descriptor a wait is for, then drain_signal_pipe() and act.
extern int signal_pipe[2];
void drain_signal_pipe(void);

// driver
void initialize(void);
[[noreturn]] void end_it(void);
void signal_handler(int sig);

// the text terminal as the diagnostics and the shell commands use it (io/terminal.cpp)
extern int curinized;  // the text terminal is active
void terminal_shell_mode(void);
void terminal_program_mode(void);
void terminal_end(void);
void terminal_emergency_restore(void);  // async-signal-safe
