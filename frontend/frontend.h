// Front-end entry points and state shared with the driver and the engine:
// opening and compiling program text, libraries, names and code generation.
#pragma once

#include <cstddef>
#include <cstdio>

#include "../engine/zub.h"

// ---------------------------------------------------------------- entry points

// Makes the main program's input and record: `text` when given, otherwise
// `stream` (a terminal is read a line at a time), otherwise the compiled-in
// program of a bound interpreter.
void open_main(FILE *stream, const char *text, const char *name);
// The same with text of a known length (may hold zero bytes).
void open_main_bytes(const char *text, size_t len, const char *name);
int compile_program(void);  // runs the parser once; 0 when accepted

// Run-time compile: switch the scanner to a copy of `text`, then call
// yyparse() (0 accepted, 1 aborted, 2 parser stack exhausted) and append END.
void open_string(const char *text);
// Both in one: the compiler the engine's `compile` command calls.
int compile_text(const char *text);
int yyparse(void);
int yylex(void);
void yyerror(const char *message);

// Forgets all scanner buffers and parser state (used between independent
// compilations, for example by the fuzz target).
void reset_frontend(void);
// the parts reset_frontend resets: libraries, code generation, the grammar
void reset_libraries(void);
void reset_codegen(void);
void reset_parser(void);
// the text of the token the scanner read last, for syntax errors ("" when none)
const char *last_token_text(void);

// ---------------------------------------------------------------- libraries

enum { MAX_INCLUDE = 5, MAX_LIBFILES = 100 };
extern libfile *libfile_stack[MAX_INCLUDE];
extern libfile *libfile_chain[MAX_LIBFILES];
extern int libfile_chain_length;
extern int include_stack_ptr;
extern int inlib;
extern int end_of_import;

libfile *new_file(const char *path, const char *short_name);
void switchlib(void);
// Notes the blocks open as a library begins, for the check at its end.
void library_started(void);
int import_lib(const char *text);
// Finds and opens a library file: the current directory, the importing
// file's folder, then the folders of library_search (driver.h);
// `path_out` receives the path tried last.
FILE *open_library(const char *name, char **path_out, int try_plain);
// Makes `text` the input of the library at include_stack_ptr (scanner).
void push_library_text(const char *text, size_t len);
const char *dotify(const char *name, int with_function);

// ---------------------------------------------------------------- scanner state

extern int fi_pending;  // one-line ifs still waiting for their implicit endif
extern int flex_line;   // newlines seen by the scanner

// ---------------------------------------------------------------- parser state

extern int function_type;  // 0 outside a subroutine, 1 numeric, 2 string
extern char *current_function;
extern int exported;
extern int in_loop;
extern int missing_endif, missing_next, missing_wend, missing_until, missing_loop, missing_endsub;
extern int missing_endif_line, missing_next_line, missing_wend_line, missing_until_line,
    missing_loop_line, missing_endsub_line;
extern int tileol;

// ---------------------------------------------------------------- code generation

// hidden labels made so far (the label and DATA chains are the engine's)
extern int labelcount;
// documentation lines (next_link from docuhead)
extern Command *docuhead, *docutail;
extern int docucount;

void report_missing(int level, const char *message);
void pushlabel(void);
void poplabel(void);
void pushgoto(void);
void popgoto(void);
void storelabel(void);
void matchgoto(void);

void create_pushdbl(double value);
void create_pushstr(const char *text);
void create_goto(const char *label);
void create_gosub(const char *label);
void create_call(const char *name);
void create_label(const char *name, int type);
void create_sublink(const char *name);
void create_makelocal(const char *name, int type);
void create_makestatic(const char *name, int type);
void create_numparam(void);
void create_require(int kind);
void create_retval(int supplied, int returns);
void create_endfunction(void);
void create_dim(const char *name, int kind);
void create_doarray(const char *name, int mode);
void create_arraylink(const char *name, int kind);
void create_pusharrayref(const char *name, int kind);
void create_function(int code);
void create_break_mark(int switch_levels, int loop_levels);
void create_clean_switch_mark(int keep, int to_return);
void push_switch_id(void);
void pop_switch_id(void);
void create_readdata(int kind);
void create_dbldata(double value);
void create_strdata(const char *text);
void create_restore(const char *label);
void create_execute(int is_string);
void create_exception(int flag);
void create_myopen(int flags);
void create_myread(int kind, int eol);
void create_colour(int kind);
void create_pps(int type, int input);
void create_poke(int kind);
void create_changestring(int code);
void create_dblrelop(int op);
void create_strrelop(int op);
void create_boole(int op);
void create_docu(const char *text);
void create_print(int kind);
void create_openwin(void);  // window open: after its six arguments
Command *create_named(int type, const char *name);  // a command on a name (q'd by the caller)
