// Library records, the stack of files being compiled, switching between
// them, and the qualified and display forms of names.
#include <cstring>
#include <string>

#include "frontend.h"

libfile *currlib = nullptr;
libfile *libfile_stack[MAX_INCLUDE];
libfile *libfile_chain[MAX_LIBFILES];
int libfile_chain_length = 0;
int inlib = 0;
int end_of_import = 0;

static libfile *first_record = nullptr;  // all records in creation order
static int current_level = 0;            // stack level of currlib

libfile *new_file(const char *path, const char *short_name) {
  libfile *last = nullptr;
  for (libfile *l = first_record; l; l = l->next) {
    if (!strcmp(l->path, path)) return is_bound ? l : nullptr;
    last = l;
  }
  libfile *l = (libfile *)my_malloc(sizeof(libfile));
  memset(l, 0, sizeof(libfile));
  l->path = my_strdup(path);
  l->path_len = (int)strlen(path);
  std::string s;
  if (short_name) {
    s = short_name;
  } else {
    const char *base = path;
    for (const char *p = path; *p; p++)
      if (*p == '/' || *p == '\\') base = p + 1;
    s = base;
    // cut at the first '.' that is not the first character
    size_t dot = s.find('.', 1);
    if (dot != std::string::npos) s.erase(dot);
  }
  l->short_name = my_strdup(s.c_str());
  l->short_len = (int)s.size();
  l->lineno = 1;
  if (last)
    last->next = l;
  else
    first_record = l;
  return l;
}

// Forgets every record (the records themselves stay allocated only if a
// command may still point at them; this is used between compilations that
// share nothing).
void reset_libraries(void) {
  libfile *l = first_record;
  while (l) {
    libfile *n = l->next;
    my_free(l->path);
    my_free(l->short_name);
    my_free(l);
    l = n;
  }
  first_record = nullptr;
  currlib = nullptr;
  memset(libfile_stack, 0, sizeof libfile_stack);
  memset(libfile_chain, 0, sizeof libfile_chain);
  libfile_chain_length = 0;
  inlib = 0;
  end_of_import = 0;
  current_level = 0;
}

// The blocks open when each file on the stack began. A library closes
// every block it opens: one left open at its end would swallow the
// importing file's text, and the message at the program's end would name
// the wrong file.
static int open_at_start[MAX_INCLUDE][6];

static void open_blocks(int *n) {
  n[0] = missing_endif;
  n[1] = missing_next;
  n[2] = missing_wend;
  n[3] = missing_until;
  n[4] = missing_loop;
  n[5] = missing_endsub;
}

void library_started(void) {
  if (include_stack_ptr > 0 && include_stack_ptr < MAX_INCLUDE) open_blocks(open_at_start[include_stack_ptr]);
}

static void check_library_end(int level) {
  static const char *what[6] = {"endif(s)", "next(s)", "wend(s)", "until(s)", "loop(s)", "end-sub(s)"};
  const int *line[6] = {&missing_endif_line, &missing_next_line, &missing_wend_line,
                        &missing_until_line, &missing_loop_line, &missing_endsub_line};
  int now[6];
  open_blocks(now);
  for (int i = 0; i < 6; i++)
    if (now[i] > open_at_start[level][i]) {
      error(L_ERROR, strf("%d %s are missing (last at line %d)", now[i] - open_at_start[level][i], what[i], *line[i]));
      return;
    }
}

void switchlib(void) {
  if (include_stack_ptr < 0 || include_stack_ptr >= MAX_INCLUDE || !libfile_stack[include_stack_ptr]) return;
  libfile *next = libfile_stack[include_stack_ptr];
  // a library has ended: still its name and last line for the check
  if (include_stack_ptr < current_level && current_level < MAX_INCLUDE) check_library_end(current_level);
  current_level = include_stack_ptr;
  if (infolevel >= L_DEBUG)
    error(L_DEBUG, strf("switching from '%s' to '%s'", currlib ? currlib->short_name : "", next->short_name));
  currlib = next;
  yylineno = currlib->lineno;
  inlib = include_stack_ptr > 0;
}

static std::string dot_buf;

const char *dotify(const char *name, int with_function) {
  std::string r;
  if (strchr(name, '.'))
    r = name;
  else
    r = std::string(currlib && currlib->short_name ? currlib->short_name : "main") + "." + name;
  if (with_function && !strchr(name, '@')) {
    r += '@';
    r += current_function ? current_function : "";
  }
  dot_buf = r;
  return dot_buf.c_str();
}

static std::string strip_buf;

const char *strip(const char *name) {
  if (infolevel >= L_DEBUG) return name;
  const char *dot = strchr(name, '.');
  strip_buf = dot ? dot + 1 : name;
  size_t at = strip_buf.find('@');
  if (at != std::string::npos) strip_buf.erase(at);
  return strip_buf.c_str();
}
