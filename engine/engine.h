// Engine declarations shared with the front end and the built-ins: the label
// chain and its lookup, the DATA chain, arrays and in-place string targets.
#pragma once

#include "zub.h"

// ---------------------------------------------------------------- labels

// The label chain: LABEL, cSUBLINK, USER_FUNCTION and END_FUNCTION commands
// linked through next_link in order of creation; the name is the operand.
extern Command *labelroot, *labelhead;
void link_label(Command *c);  // append a command to the label chain

// Flags of search_label.
enum {
  slFUNCTION = 1,  // USER_FUNCTION
  slSUBLINK = 2,   // cSUBLINK (the result is the USER_FUNCTION after it)
  slLABEL = 4,     // LABEL
  slNOSUB = 8      // ignore the part of the name from '@' on
};
Command *search_label(const char *name, int flags);
// With the return address just pushed on top of the arguments, reorders
// the stack to read, from the top: a1 .. aN, the marker, the address.
void reshufflestack(void);

// Pops the entries from the top down to `last` at once, n of them, as n
// pops would (the caller has taken what they hold). Inline: the call ops
// run it on every return.
extern int popped_since_push;
inline void pop_entries(StackEntry *last, int n) {
  stackhead = last;
  popped_since_push += n;
}
// A popped string entry into a string variable, as POPSTRSYM stores it.
void store_popped_string(Symbol *s, StackEntry *e);
// A new local of the command's name and type in the innermost list, which
// must not have one yet.
Symbol *new_local(Command *c, int type);
// The key of a command's name, made on first need.
SymKey *symbol_key(Command *c);
// The global symbol of a name's key and type, null when there is none yet.
Symbol *global_symbol(SymKey *key, int type);
// pushsymlist, then a new symbol in it per key and type, in order (made:
// the symbols).
void push_frame(SymKey *const *keys, const int *types, int n, Symbol **made);
// popsymlist for a subroutine's return.
void pop_frame(void);

// ---------------------------------------------------------------- DATA

extern Command *lastdata;   // last DATA command of all libraries, or null
void link_data(Command *c); // append a DATA command to the DATA chain

// ---------------------------------------------------------------- arrays

ArrayRecord *create_array(int kind, int dims);
long long ind_to_off(const int *indices, const ArrayRecord *a);
void off_to_ind(long long offset, const ArrayRecord *a, int *indices);
long long array_elements(const ArrayRecord *a);  // product of the bounds

// ---------------------------------------------------------------- string targets

// The substring assignments and token$/split$ change a string variable or a
// string array element in place. PUSHSTRPTR and DOARRAY mode 4 push a
// reference to the variable or element (kind stSTRINGREF); it is resolved to
// the variable's current text only when it is popped, so an operand that
// reassigns the variable meanwhile cannot leave a stale buffer behind.
// pop(stSTRING) resolves such an entry transparently: it returns an entry of
// kind stSTRINGTEXT whose `text` is the variable's own buffer. The stack never
// releases that buffer, whether or not the consumer clears `text`.
char **string_target_slot(StackEntry *e);
void push_string_target(Symbol *sym, int nidx, const int *idx);  // nidx < 0: a variable  // the char* slot an stSTRINGREF names, or null

// A string entry whose text is a variable's own buffer, pushed by the
// borrowing form of PUSHSTRSYM for a consumer that only reads it
// (engine/tier_forms.cpp);
// its `value` carries the mark, and the stack never releases such a text.
constexpr double BORROWED_MARK = -1.25e-300;
bool is_borrowed(const StackEntry *e);
// The length of a borrowed entry's text when the variable knows it, else -1.
long long borrowed_length(const StackEntry *e);

// ---------------------------------------------------------------- second tier

// While no debug trace is on, the run loop hands over to the second tier
// (engine/tier.cpp), which translates the commands into blocks of ops when
// first reached and runs them, and hands back at a command boundary with
// everything as the plain run would leave it there.
void tier_start(void);    // at the start of the run: reads ZUB_TIER_TEST
bool tier_enabled(void);  // false when every command is to run plain
// Runs from `current` on; false when it ran nothing (the plain loop runs
// `current`), else `current` is the command to run next.
bool tier_run(void);

// The appends to string elements keep the lengths of the texts they built;
// whatever else stores, frees or changes a string element calls this first.
extern bool element_lengths_known;
void forget_element_lengths_now(void);
inline void forget_element_lengths(void) {
  if (element_lengths_known) forget_element_lengths_now();
}

// ---------------------------------------------------------------- run-time compile

// Set while a `compile` command runs the parser.
extern int compiling_at_runtime;
// The compiler that `compile` hands its text to (the front end's, set at
// start-up): appends the commands; 0 when the text was accepted.
typedef int (*compile_text_fn)(const char *text);
void set_compiler(compile_text_fn fn);

// execute and execute$ in two steps: the subroutine the name on the stack
// names, its entry turned into the arguments' marker (null after an error);
// then the jump to it, as a call jumps.
Command *execute_target(Command *c);
void execute_jump(Command *c, Command *target);

// ---------------------------------------------------------------- helpers

