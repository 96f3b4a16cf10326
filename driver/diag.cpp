// Diagnostics: error() with its levels, location rule and counters, the debug
// trace of commands, the symbol and call dumps, and the allocation helpers.
#include "zub.h"
#include "../engine/handlers.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

// The scratch buffers live in zeroed static memory, whose pages the system
// maps only when written: a program that never fills them never pays for
// clearing 20 KB at start.
static char string_space[STRING_SIZE];
static char errorstring_space[STRING_SIZE];
char *string = string_space;
char *errorstring = errorstring_space;
int errorcode;
int program_state;
int infolevel = L_WARNING;
int errorlevel = L_DEBUG;
int debug_count, note_count, warning_count, error_count;

static int last_line = 0;        // line of the last located message
static int no_located_yet = 1;   // no located message written so far

std::string strf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char small[256];
  va_list ap2;
  va_copy(ap2, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string out;
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  if ((size_t)n < sizeof small) {
    out.assign(small, (size_t)n);
  } else {
    out.resize((size_t)n);
    vsnprintf(&out[0], (size_t)n + 1, fmt, ap2);
  }
  va_end(ap2);
  return out;
}

// Every output stream: the console and the program's files, so that a shell
// command, a message or a reader of those files sees all that was written.
void flush_output(void) { fflush(nullptr); }

static const char *prefix_of(int level) {
  switch (level) {
    case L_FATAL: return "---Fatal";
    case L_ERROR: return "---Error";
    case L_INFO: return "---Info";
    case L_DUMP: return "---Dump";
    case L_WARNING: return "---Warning";
    case L_NOTE: return "---Note";
    default: return "---Debug";
  }
}

void error_with_line(int level, const char *text, int line) {
  bool shown = level <= infolevel;
  if (shown) {
    flush_output();
    if (curinized) terminal_shell_mode();
    std::string msg = prefix_of(level);
    switch (level) {
      case L_ERROR: error_count++; break;
      case L_WARNING: warning_count++; break;
      case L_NOTE: note_count++; break;
      case L_DEBUG: debug_count++; break;
      default: break;
    }
    if (line >= 0) {
      const char *path = nullptr;
      int where = 0;
      if (program_state == STATE_COMPILING) {
        if (currlib) path = currlib->path;
        where = yylineno;
      } else if (program_state == STATE_RUNNING && current && current->line > 0) {
        if (current->lib) path = current->lib->path;
        where = current->line;
      }
      if (path) {
        if (no_located_yet || where != last_line) msg += strf(" in %s, line %d", path, where);
        last_line = where;
        no_located_yet = 0;
      }
    }
    msg += ": ";
    msg += text ? text : "";
    msg += '\n';
    fwrite(msg.data(), 1, msg.size(), stderr);
    fflush(stderr);
    if (program_state == STATE_RUNNING && level <= L_ERROR) dump_sub(1);
  }
  if (level < errorlevel) errorlevel = level;
  if (level <= L_ERROR) {
    program_state = STATE_FINISHED;
    endreason = ENDED_BY_ERROR;
    exitcode = 1;
  }
  if (level == L_FATAL) {
    program_state = STATE_FINISHED;
    fputs("---Immediate exit to system, due to a fatal error.\n", stderr);
    fflush(stderr);
    end_it();
  }
  if (shown && curinized) terminal_program_mode();
}

void error(int level, const char *text) { error_with_line(level, text, 0); }
void error(int level, const std::string &text) { error_with_line(level, text.c_str(), 0); }

void std_diag(const char *name, int type, const char *text) {
  if (infolevel < L_DEBUG) return;
  std::string line;
  if (type >= LAST_COMMAND + 1 || type < 0)
    line = strf("%s Illegal %d ", name, type);
  else if (text)
    line = strf("%s '%s' (%s) ", name, explanation[type], text);
  else
    line = strf("%s '%s' ", name, explanation[type]);
  if (stackhead && stackhead->next && stackhead->next->kind != stROOT && stackhead != stackroot) {
    line += "t[";
    int n = 0, more = 0;
    for (StackEntry *e = stackhead->next; e && e->kind != stROOT; e = e->next) {
      if (n < 5) {
        if (n) line += ",";
        stack_dump_label(e, line);
        n++;
      } else {
        more++;
      }
    }
    if (more) line += strf(";+%d", more);
    line += "]b";
  }
  error(L_DEBUG, line);
}

void dump_sub(int quiet) {
  if (!quiet) error(L_DUMP, "Executing in:");
  if (stackhead) {
    // After an error, a runaway recursion would list millions of calls: show
    // the innermost ones and count the rest.
    const long shown_after_error = 100;
    long listed = 0, skipped = 0;
    for (StackEntry *e = stackhead->next; e; e = e->next) {
      if (e->kind != stRETADDCALL || !e->text) continue;
      Command *caller = (Command *)e->text;
      if (caller->type != CALL && caller->type != QCALL) continue;
      if (quiet && listed >= shown_after_error) {
        skipped++;
        continue;
      }
      listed++;
      // a call holds the subroutine's name as its operand
      const char *name = caller->operand ? (const char *)caller->operand : caller->name ? caller->name : "";
      const char *dot = strchr(name, '.');
      error(L_DUMP, strf("sub %s() called in %s,%d", dot ? dot + 1 : name,
                         caller->lib ? caller->lib->path : "", caller->line));
    }
    if (skipped) error(L_DUMP, strf("... and %ld more call(s)", skipped));
  }
  if (!quiet) error(L_DUMP, "main program");
}

void dump_sym(void) {
  error(L_DUMP, "head of symbol stack");
  for (SymbolList *l = symhead; l; l = l->outer) {
    for (Symbol *s = l->first; s; s = s->next) {
      const char *kind = s->type == sySTRING ? " STRING:" : s->type == syNUMBER ? " NUMBER:" : " ARRAY:";
      error(L_DUMP, strf("%s%s", kind, s->name));
    }
  }
  error(L_DUMP, "root of symbol stack");
}

void run::do_error(Command *cmd) {
  if (stackhead) {
    for (StackEntry *e = stackhead->next; e; e = e->next) {
      if (e->kind == stRETADDCALL && e->text) {
        Command *caller = (Command *)e->text;
        cmd->line = caller->line;
        cmd->lib = caller->lib;
        break;
      }
    }
  }
  StackEntry *e = pop(stSTRING);
  std::string text = e->text ? (const char *)e->text : "";
  error(L_ERROR, text);
}


// A block held back for the way out: when memory runs out it is released so
// that the fatal message and the exit path can still allocate.
static void *emergency_reserve;
static bool reserve_made;

static void release_reserve(void) {
  free(emergency_reserve);
  emergency_reserve = nullptr;
}

// operator new failing: first give back the reserve and retry, then stop.
static void out_of_memory(void) {
  if (emergency_reserve) {
    release_reserve();
    return;
  }
  static const char msg[] = "---Fatal: Can't malloc memory\n---Immediate exit to system, due to a fatal error.\n";
  if (write(2, msg, sizeof msg - 1) < 0) {
  }
  _exit(1);
}

void *my_malloc(size_t size) {
  if (!reserve_made) {
    reserve_made = true;
    emergency_reserve = malloc(1 << 20);
    std::set_new_handler(out_of_memory);
  }
  void *p = size <= SIZE_MAX - 4 ? malloc(size + 4) : nullptr;
  if (!p) {
    release_reserve();
    // format without allocating: the heap is exhausted
    snprintf(string ? string : (char *)"", string ? STRING_SIZE : 0, "Can't malloc %zu bytes of memory", size);
    error(L_FATAL, string ? string : "Can't malloc memory");
  }
  return p;
}

void my_free(void *p) { free(p); }

char *my_strdup(const char *s) {
  if (!s) s = "";
  size_t n = strlen(s);
  char *p = (char *)my_malloc(n + 1);
  memcpy(p, s, n + 1);
  return p;
}

char *my_strndup(const char *s, size_t n) {
  if (!s) s = "";
  size_t len = strnlen(s, n);
  char *p = (char *)my_malloc(len + 1);
  memcpy(p, s, len);
  p[len] = 0;
  return p;
}
