// Placeholder front end: accepts only a program made of blanks and line
// ends, until the real scanner and parser replace it.
#include <cstring>
#include <string>

#include "frontend.h"
#include "../driver/driver.h"

// Takes in a whole program text and accepts it only when it holds nothing but spaces, tabs,
// carriage returns and line feeds. open_main has to run first: it fills source and makes the main
// record current, and compile_program then walks source, counting lines in yylineno.
int yylineno = 1;
libfile *currlib;
libfile *libfile_chain[100];
int libfile_chain_length;

static std::string source;

static libfile *new_main_record(const char *name) {
  libfile *l = (libfile *)my_malloc(sizeof(libfile));
  memset(l, 0, sizeof(libfile));
  l->path = my_strdup(name);
  l->path_len = (int)strlen(name);
  l->short_name = my_strdup("main");
  l->short_len = 4;
  l->lineno = 1;
  return l;
}

// An explicit text wins over the stream; the bound program's text is used only when neither is
// given.
void open_main(FILE *stream, const char *text, const char *name) {
  if (text) {
    source = text;
  } else if (!stream && is_bound) {
    size_t len;
    const char *t = bound_program_text(&len);
    source.assign(t, len);
  } else if (stream) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, stream)) > 0) source.append(buf, n);
  }
  currlib = new_main_record(name);
  libfile_chain[0] = currlib;
  libfile_chain_length = 1;
  yylineno = 1;
}

// Stops at the first other character: "\n\nx" returns 1 with yylineno at 3.
int compile_program(void) {
  for (char c : source) {
    if (c == '\n') {
      yylineno++;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      error(L_ERROR, "syntax error");
      return 1;
    }
  }
  return 0;
}

static std::string dot_buf;
const char *dotify(const char *name, int) {
  if (strchr(name, '.')) return name;
  dot_buf = std::string(currlib ? currlib->short_name : "main") + "." + name;
  return dot_buf.c_str();
}

static std::string strip_buf;
// Below debug level "main.x@f" gives "x", held in strip_buf until the next call.
const char *strip(const char *name) {
  if (infolevel >= L_DEBUG) return name;
  const char *dot = strchr(name, '.');
  strip_buf = dot ? dot + 1 : name;
  size_t at = strip_buf.find('@');
  if (at != std::string::npos) strip_buf.erase(at);
  return strip_buf.c_str();
}
