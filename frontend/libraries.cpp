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
}

void switchlib(void) {
  if (include_stack_ptr < 0 || include_stack_ptr >= MAX_INCLUDE || !libfile_stack[include_stack_ptr]) return;
  libfile *next = libfile_stack[include_stack_ptr];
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
