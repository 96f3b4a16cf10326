// The import statement: finding a library file (current directory, the
// importing file's folder, then the library path), or the text a bound
// program carries, and starting it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend.h"
#include "../driver/driver.h"

// Opens `path` for reading when it is a regular file; the search goes on
// past directories and other things that cannot be read as program text.
// The open does not wait, so a pipe of the library's name cannot hang it.
static FILE *open_regular(const char *path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, "r");
  if (!f) close(fd);
  return f;
}

static std::string folder_of(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folders of the file being compiled, when it has one other than the
// current directory (none for a program from the command line or typed in):
// the folder of the name it was opened by, then, when that name is a
// symbolic link, the folder of the file it leads to, so that a program
// linked into another folder (such as ~/bin) still finds the libraries
// beside it.
static std::vector<std::string> importing_directories(void) {
  if (is_bound || include_stack_ptr < 0 || include_stack_ptr >= MAX_INCLUDE) return {};
  libfile *l = libfile_stack[include_stack_ptr];
  if (!l || !l->path) return {};
  if (include_stack_ptr == 0 && (interactive || explicit_text)) return {};
  std::vector<std::string> out;
  std::string dir = folder_of(l->path);
  if (!dir.empty()) out.push_back(dir);
  struct stat st;
  if (lstat(l->path, &st) == 0 && S_ISLNK(st.st_mode))
    if (char *real = realpath(l->path, nullptr)) {
      std::string target = folder_of(real);
      free(real);
      if (!target.empty() && target != dir) out.push_back(target);
    }
  return out;
}

static bool is_quote_or_blank(char c) { return c == ' ' || c == '"' || c == '\'' || c == '`'; }

FILE *open_library(const char *given, char **path_out, int try_plain) {
  // the path tried last; it stays valid until the next call
  static std::string path;
  path.clear();

  // The name is taken whole: cutting it short would open some other file
  // than the one the program names.
  const char *p = given;
  while (*p && is_quote_or_blank(*p)) p++;
  std::string name;
  while (*p && !is_quote_or_blank(*p)) name += *p++;

  *path_out = &path[0];
  if (name.find('.') != std::string::npos) {
    error(L_ERROR, strf("library name '%s' contains '.'", name.c_str()));
    return nullptr;
  }
  if (name == "main") {
    if (!is_bound) error(L_ERROR, "invalid library name 'main'");
    return nullptr;
  }

  FILE *f = nullptr;
  auto attempt = [&](const std::string &candidate) {
    path = candidate;
    f = open_regular(path.c_str());
    return f != nullptr;
  };

  auto attempt_in = [&](std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return attempt(dir + name + ".zub") || (try_plain && attempt(dir + name));
  };
  bool found = attempt_in("");
  // then the folder of the file that imports, so that a program finds the
  // libraries beside it from wherever it is started
  for (const std::string &dir : found ? std::vector<std::string>() : importing_directories())
    if (!found) found = attempt_in(dir);
  for (size_t i = 0; !found && i < library_search.size(); i++) found = attempt_in(library_search[i]);
  *path_out = &path[0];
  if (found) return f;
  error(L_ERROR, strf("couldn't open library '%s'", path.c_str()));
  return nullptr;
}

// Reads a library file whole; false after reporting a read error.
static bool read_library(FILE *f, const char *path, std::string &text) {
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
  if (ferror(f)) {
    error(L_ERROR, strf("couldn't read library '%s': %s", path, strerror(errno)));
    return false;
  }
  return true;
}

int import_lib(const char *text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\f' || *text == '\v') text++;
  std::string name = text;

  if (name == "__END_OF_IMPORT") end_of_import = 1;
  if (end_of_import) return 1;

  if (include_stack_ptr >= 0 && include_stack_ptr < MAX_INCLUDE && libfile_stack[include_stack_ptr])
    libfile_stack[include_stack_ptr]->lineno = yylineno;

  if (include_stack_ptr + 1 >= MAX_INCLUDE) {
    error(L_ERROR, strf("Could not import '%s': nested too deep", name.c_str()));
    return 0;
  }

  std::string path, body;
  if (is_bound) {
    // a bound program carries its libraries; no file is opened
    if (name.find('.') != std::string::npos) {
      error(L_ERROR, strf("library name '%s' contains '.'", name.c_str()));
      return 0;
    }
    size_t len;
    const char *carried = bound_library_text(name.c_str(), &len);
    if (!carried) {
      error(L_ERROR, strf("couldn't open library '%s'", name.c_str()));
      return 0;
    }
    path = name;
    // a library compiled once already is not compiled again
    for (int i = 0; i < libfile_chain_length; i++)
      if (libfile_chain[i] && path == libfile_chain[i]->path) return 1;
    body.assign(carried, len);
  } else {
    char *found = nullptr;
    FILE *f = open_library(name.c_str(), &found, 0);
    if (!f) return 0;
    path = found;
    bool ok = read_library(f, path.c_str(), body);
    fclose(f);
    if (!ok) return 0;
  }

  if (libfile_chain_length >= MAX_LIBFILES - 1) {
    error(L_ERROR, strf("Cannot import more than %d libraries", MAX_LIBFILES));
    return 0;
  }
  libfile *record = new_file(path.c_str(), nullptr);
  if (!record) {
    error(L_ERROR, strf("library '%s' has already been imported", path.c_str()));
    return 0;
  }

  include_stack_ptr++;
  libfile_stack[include_stack_ptr] = record;
  libfile_chain[libfile_chain_length++] = record;
  push_library_text(body.data(), body.size());
  library_started();
  if (!is_bound) error(L_NOTE, strf("importing from file '%s'", path.c_str()));
  return 1;
}
