// The interpreter's own file and the program it carries (in a section, appended
// or compiled in), writing a bound executable, and the documentation array.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "driver.h"
#include "unnamed_file.h"
#include "../frontend/frontend.h"
#include "../builtins/builtins.h"
#include "../engine/handlers.h"

// Trailer of a bound executable: "rem %08d\n" with the byte count of the
// library and main program parts, then the cookie line.
static const char *cookie = "__ZeLoKaR_MaGiC_CoOkIe__";
static const size_t count_line_len = 4 + 8 + 1;
static const size_t cookie_line_len = 4 + 24 + 1;
static const size_t trailer_len = count_line_len + cookie_line_len;
static const char *end_part = "\nend\n";
static const size_t end_part_len = 5;
// The markers that end the libraries and start the main program.
static const char *main_marker = "\nimport main\n\nimport __END_OF_IMPORT\n";
static const size_t main_marker_len = 13 + 24;

int isparsed;

// What a bound interpreter carries: where it came from, its libraries by
// short name in bind order, and the main program.
static int carried;                 // 0 nothing, 1 appended by bind, 2 compiled in
static std::string appended;        // parts after the interpreter's own bytes
static off_t interpreter_size = -1;  // bytes of the plain interpreter (appended case)
static std::vector<std::pair<std::string, std::string>> carried_libs;
static std::string carried_main;     // the main program's own text
static std::string carried_source;   // what the scanner compiles as main
static bool unpacked;
// A program bound by this interpreter lives in sections of the executable
// (where strip keeps it): the text of the appended layout, trailer
// included, and for a GUI program the GUI library.
static const char *own_sections = ".zub.";
static const char *program_section = ".zub.program";
static const char *gui_section = ".zub.gui";
static bool in_section;               // the program came from its section
static off_t gui_offset;
static size_t gui_size;

// ------------------------------------------------------------ own file

// Our own file, opened by find_interpreter when it proves the path
// readable; isbound looks at it through the same descriptor and closes it.
static int own_fd = -1;

static bool readable(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  own_fd = fd;
  return true;
}

char *find_interpreter(const char *argv0) {
  // The kernel knows our executable; the name we were started with can be
  // anything the caller chose, and a file of that name in the current
  // directory need not be us.
  const std::string &exe = executable_path();
  if (!exe.empty() && readable(exe)) return my_strdup(exe.c_str());
  if (!argv0) argv0 = "";
  if (readable(argv0)) return my_strdup(argv0);
  if (!strchr(argv0, '/')) {
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (!dir.empty()) {
        std::string cand = dir;
        if (cand.back() != '/') cand += '/';
        cand += argv0;
        if (readable(cand)) return my_strdup(cand.c_str());
      }
      start = end + 1;
    }
  }
  return my_strdup(argv0);
}

namespace {
// Bytes of a file of `size` bytes, or of a text in memory (no `look`).
struct FileBytes {
  int fd;
  off_t size;
  const ElfSections *look;
  const char *text;

  // n bytes from `at`, or null when they cannot be read
  const char *get(off_t at, size_t n, std::string &spare) const {
    if (!look) return text + at;
    return look->bytes(fd, at, n, spare);
  }
};
}  // namespace

// Reads the trailer at the end of the bytes; on success keeps the appended
// program text and the size of the plain interpreter.
static bool read_layout(const FileBytes &f) {
  off_t size = f.size;
  if (size < (off_t)(trailer_len + end_part_len)) return false;
  std::string spare;
  const char *tail = f.get(size - (off_t)trailer_len, trailer_len, spare);
  if (!tail) return false;
  if (memcmp(tail, "rem ", 4) != 0 || tail[12] != '\n') return false;
  if (memcmp(tail + count_line_len, "rem ", 4) != 0 || memcmp(tail + count_line_len + 4, cookie, 24) != 0 ||
      tail[trailer_len - 1] != '\n')
    return false;
  off_t count = 0;
  for (int i = 4; i < 12; i++) {
    if (tail[i] < '0' || tail[i] > '9') return false;
    count = count * 10 + (tail[i] - '0');
  }
  off_t start = size - (off_t)trailer_len - (off_t)end_part_len - count;
  if (start < 0) return false;
  size_t n = (size_t)(count + (off_t)end_part_len);
  const char *at = f.get(start, n, spare);
  if (!at) return false;
  std::string text(at, n);
  if (text.compare(text.size() - end_part_len, end_part_len, end_part) != 0) return false;
  // bind always writes the start of a library or of the main program first,
  // and the markers before the main program
  if (text.compare(0, 8, "\nimport ") != 0 || text.find(main_marker) == std::string::npos) return false;
  appended.swap(text);
  interpreter_size = start;
  return true;
}

// Whether the cookie stands near the end of the bytes, as after a bind.
static bool cookie_near_end(const FileBytes &f) {
  off_t from = f.size > 2 * 64 ? f.size - 2 * 64 : 0;
  std::string spare;
  size_t n = (size_t)(f.size - from);
  const char *tail = f.get(from, n, spare);
  for (size_t i = 0; tail && i + 24 <= n; i++)
    if (tail[i] == cookie[0] && memcmp(tail + i, cookie, 24) == 0) return true;
  return false;
}

// 1: a program is appended; 0: none; -1: the cookie is there but the
// layout around it does not hold (a cut or altered file).
static int read_trailer(const FileBytes &f) {
  if (read_layout(f)) return 1;
  return cookie_near_end(f) ? -1 : 0;
}

// A bound program that cannot be read as it was written ends the run.
static void damaged_bound_program(void) {
  error_with_line(L_ERROR, "bound program is damaged", -1);
  end_it();
}

// The program section of our own file, read as the appended layout; also
// notes where a GUI library lies. A section that is there but cannot be
// read is a damaged program, never a reason to run as a plain interpreter
// that takes the words as options.
static bool read_program_section(int fd, const ElfSections &look) {
  off_t at;
  size_t size;
  if (!look.find(program_section, at, size)) {
    // our own file cut short: the section table, and with it the program,
    // is lost
    if (look.table_cut) damaged_bound_program();
    return false;
  }
  std::string spare;
  const char *data = look.bytes(fd, at, size, spare);
  bool ok = data && read_trailer(FileBytes{-1, (off_t)size, nullptr, data}) == 1;
  if (!ok) damaged_bound_program();
  in_section = true;
  interpreter_size = -1;
  if (!look.find(gui_section, gui_offset, gui_size)) gui_size = 0;
  return true;
}

bool carried_gui_library(off_t &offset, size_t &size) {
  if (!in_section || !gui_size) return false;
  offset = gui_offset;
  size = gui_size;
  return true;
}

// Whether a bound program needs the GUI library: it has GUI statements, or
// compiles text at run time, which may hold them.
bool program_uses_gui(void) {
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next) {
    if (c->type == COMPILE) return true;
    if (c->type >= OPENWIN && c->type < LAST_COMMAND) return true;
    if (c->type == FUNCTION && function_is_gui(c->iarg1)) return true;
  }
  return false;
}

// One look at our own file: its section table, and its last bytes for a
// program appended after it.
int isbound(void) {
  if (!interpreter_path || !*interpreter_path) error(L_FATAL, "interpreter_path is not set !");
  size_t embedded_len = 0;
  bool embedded = embedded_program(&embedded_len) != nullptr;
  int fd = own_fd >= 0 ? own_fd : open(interpreter_path, O_RDONLY | O_CLOEXEC);
  own_fd = -1;
  if (fd < 0) {
    error(L_WARNING, strf("Couldn't open '%s' to check, if it is bound: %s", interpreter_path, strerror(errno)));
  } else {
    ElfSections look;
    look.read(fd);
    if (read_program_section(fd, look)) {
      close(fd);
      carried = 1;
      return 1;
    }
    int appended_here = read_trailer(FileBytes{fd, look.size, &look, nullptr});
    close(fd);
    if (appended_here < 0) damaged_bound_program();
    if (appended_here) {
      carried = 1;
      return 1;
    }
  }
  if (embedded) {
    carried = 2;
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------ carried text

static std::string inflate_embedded(void) {
  size_t len = 0;
  const char *data = embedded_program(&len);
  std::string out;
  z_stream z;
  memset(&z, 0, sizeof z);
  int rc = inflateInit(&z);
  if (rc == Z_OK) {
    z.next_in = (Bytef *)data;
    z.avail_in = (uInt)len;
    char buf[65536];
    do {
      z.next_out = (Bytef *)buf;
      z.avail_out = sizeof buf;
      rc = inflate(&z, Z_NO_FLUSH);
      out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
  }
  // the array ends in one blank after the stream, which is not inflated
  if (rc != Z_STREAM_END)
    error(L_FATAL, strf("the embedded program is damaged and could not be inflated (%s)",
                        z.msg ? z.msg : zError(rc)));
  return out;
}

static bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
static bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Splits a program text of the bound layout into its libraries and its main
// program. Each library starts with a line "import NAME" after a newline;
// since a library's own import of another library comes before the line
// that starts that library, the last such line for a name is the one that
// starts it. A text without the markers is a plain main program.
static void split_bound_text(const std::string &all, bool appended_layout) {
  size_t p = all.find(main_marker);
  if (p == std::string::npos || (p > 0 && all.compare(0, 8, "\nimport ") != 0)) {
    carried_main = all;
    carried_source = all;
    return;
  }
  // The names some file really imports: those of the main program, and those
  // of the libraries up to a library's own "import __END_OF_IMPORT" (no
  // import was made after that line).
  auto imports_in = [&](size_t from, size_t to, std::set<std::string> &names) {
    size_t end = to;
    for (size_t i = from; i < to; i++) {
      if (i > 0 && all[i - 1] != '\n') continue;
      if (all.compare(i, 6, "import") != 0) continue;
      size_t s = i + 6;
      if (s >= to || (all[s] != ' ' && all[s] != '\t')) continue;
      while (s < to && (all[s] == ' ' || all[s] == '\t')) s++;
      size_t e = s;
      if (e < to && is_name_start(all[e]))
        while (e < to && is_name_char(all[e])) e++;
      std::string name = all.substr(s, e - s);
      if (name == "__END_OF_IMPORT") {
        end = i;
        break;
      }
      if (!name.empty() && name != "main") names.insert(name);
    }
    return end;
  };
  std::set<std::string> imported;
  imports_in(0, p, imported);
  imports_in(p + main_marker_len, all.size(), imported);

  // each library starts at the last line "import NAME" before the main
  // program: its importer's own import line always comes earlier
  std::map<std::string, size_t> last;
  for (size_t i = all.find("\nimport "); i != std::string::npos && i < p; i = all.find("\nimport ", i + 1)) {
    size_t s = i + 8, e = s;
    if (e < p && is_name_start(all[e]))
      while (e < p && is_name_char(all[e])) e++;
    if (e == s || e >= p || all[e] != '\n') continue;
    std::string name = all.substr(s, e - s);
    if (imported.count(name)) last[name] = i;
  }
  std::vector<std::pair<size_t, std::string>> starts;
  for (auto &kv : last) starts.push_back({kv.second, kv.first});
  std::sort(starts.begin(), starts.end());
  if (p > 0 && (starts.empty() || starts[0].first != 0)) {
    carried_main = all;
    carried_source = all;
    return;
  }
  for (size_t k = 0; k < starts.size(); k++) {
    size_t body = starts[k].first + 8 + starts[k].second.size() + 1;
    size_t end = k + 1 < starts.size() ? starts[k + 1].first : p;
    carried_libs.push_back({starts[k].second, all.substr(body, end - body)});
  }
  carried_source = all.substr(p + main_marker_len);
  carried_main = carried_source;
  // bind appends "\nend\n" after the main program; it is compiled, but is
  // not part of the program when the program is bound again
  if (appended_layout) carried_main.resize(carried_main.size() - end_part_len);
}

static void unpack(void) {
  if (unpacked) return;
  unpacked = true;
  if (carried == 1) {
    split_bound_text(appended, true);
    appended.clear();
  } else if (carried == 2) {
    split_bound_text(inflate_embedded(), false);
  }
}

const char *bound_program_text(size_t *len) {
  unpack();
  *len = carried_source.size();
  return carried_source.c_str();
}

const char *bound_library_text(const char *name, size_t *len) {
  unpack();
  for (auto &lib : carried_libs)
    if (lib.first == name) {
      *len = lib.second.size();
      return lib.second.c_str();
    }
  *len = 0;
  return nullptr;
}

int zread_length(void) {
  size_t len;
  bound_program_text(&len);
  return len > (size_t)INT_MAX ? INT_MAX : (int)len;
}

int zread(char *buffer, int room) {
  if (isparsed || room <= 0) return 0;
  isparsed = 1;
  size_t len;
  const char *text = bound_program_text(&len);
  if (len > (size_t)room) len = (size_t)room;
  memcpy(buffer, text, len);
  return (int)len;
}

// ------------------------------------------------------------ binding

namespace {
// One part of the bound file: a file to copy (from its start, at most
// `limit` bytes when limit >= 0) or a text in memory.
struct Part {
  std::string path;
  const std::string *text = nullptr;
  off_t limit = -1;
  FILE *f = nullptr;
};

bool same_file(const struct stat &a, const char *path) {
  struct stat b;
  return stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct Writer {
  FILE *out;
  long long count = 0;
  bool counting = false;
  bool failed = false;

  std::string *sink = nullptr;  // collects the bytes instead of `out` when set

  void put(const char *data, size_t n) {
    if (failed || !n) return;
    if (sink)
      sink->append(data, n);
    else if (fwrite(data, 1, n, out) != n)
      failed = true;
    if (counting) count += (long long)n;
  }
  void put(const std::string &s) { put(s.data(), s.size()); }
  // copies a part; false after reporting a read error
  bool copy(Part &p) {
    if (p.text) {
      put(*p.text);
      return true;
    }
    char buf[65536];
    off_t left = p.limit;
    while (!failed && (p.limit < 0 || left > 0)) {
      size_t want = sizeof buf;
      if (p.limit >= 0 && (off_t)want > left) want = (size_t)left;
      size_t n = fread(buf, 1, want, p.f);
      if (!n) break;
      put(buf, n);
      left -= (off_t)n;
    }
    if (ferror(p.f)) {
      error(L_ERROR, strf("could not read '%s': %s", p.path.c_str(), strerror(errno)));
      return false;
    }
    return true;
  }
};

bool open_part(Part &p) {
  if (p.text) return true;
  p.f = fopen(p.path.c_str(), "rb");
  if (!p.f) {
    error(L_ERROR, strf("could not open '%s' for reading: %s", p.path.c_str(), strerror(errno)));
    return false;
  }
  return true;
}

void close_part(Part &p) {
  if (p.f) fclose(p.f);
  p.f = nullptr;
}
}  // namespace

// The GUI library a bound GUI program takes along: the one this
// interpreter carries itself, else the one it would load. Without one the
// bound program looks for an installed library, as the interpreter does.
static bool gui_library_bytes(std::string &out) {
  off_t at;
  size_t size;
  std::string from = interpreter_path;
  if (!carried_gui_library(at, size)) {
    from = gui_library_file();
    at = 0;
    size = 0;
    if (from.empty()) {
      error(L_WARNING, "the GUI library libzubgui.so was not found; the bound program needs it installed");
      return false;
    }
  }
  FILE *f = fopen(from.c_str(), "rb");
  if (!f) return false;
  if (!size) {
    fseeko(f, 0, SEEK_END);
    off_t end = ftello(f);
    size = end > 0 ? (size_t)end : 0;
  }
  out.assign(size, '\0');
  bool ok = size && fseeko(f, at, SEEK_SET) == 0 && fread(&out[0], 1, size, f) == size;
  fclose(f);
  if (!ok) error(L_WARNING, strf("could not read the GUI library '%s'; the bound program needs it installed", from.c_str()));
  return ok;
}

int mybind(const char *path) {
  if (interactive) {
    error(L_ERROR, "cannot bind a program when called interactive");
    return 0;
  }
  if (!path || !*path) {
    error(L_ERROR, "could not open '' for writing: No such file or directory");
    return 0;
  }
  unpack();

  // what goes into the bound file
  Part interp;
  interp.path = interpreter_path;
  if (carried == 1 && !in_section) interp.limit = interpreter_size;
  Part main_part;
  main_part.path = main_file_name ? main_file_name : "";
  if (is_bound)
    main_part.text = &carried_main;
  else if (explicit_text) {
    static std::string command_text;
    command_text = explicit_text;
    main_part.text = &command_text;
  }
  std::vector<Part> libs;
  std::vector<std::string> lib_names;
  for (int i = 1; i < libfile_chain_length; i++) {
    libfile *l = libfile_chain[i];
    if (!l) continue;
    Part p;
    p.path = l->path;
    if (is_bound) {
      bool found = false;
      for (auto &lib : carried_libs)
        if (lib.first == l->short_name) {
          p.text = &lib.second;
          found = true;
        }
      if (!found) {
        error(L_ERROR, strf("could not open '%s' for reading: %s", l->path, strerror(ENOENT)));
        return 0;
      }
    }
    libs.push_back(p);
    lib_names.push_back(l->short_name);
  }

  // never write over one of our own inputs, whatever name it goes by
  struct stat target;
  // Where the bound file goes. An existing regular file is replaced whole
  // (through a symbolic link: the file it names, the link stays); anything
  // else that exists (a pipe, a terminal, a device) is written to as it is,
  // never replaced.
  std::string dest = path;
  bool direct = false;
  bool exists = stat(path, &target) == 0;
  if (exists) {
    if (!S_ISREG(target.st_mode)) {
      direct = true;
    } else if (char *real = realpath(path, nullptr)) {
      dest = real;
      free(real);
    }
  }
  if (exists) {
    std::vector<const Part *> inputs = {&interp, &main_part};
    for (auto &p : libs) inputs.push_back(&p);
    for (const Part *p : inputs) {
      if (p->text && p != &interp) continue;
      if (same_file(target, p->path.c_str())) {
        error(L_ERROR, strf("will not overwrite '%s' with '%s'", path, p->path.c_str()));
        return 0;
      }
    }
    // nor the GUI library, the interpreter's other part (and the bound
    // file's, when its program opens windows)
    std::string gui = gui_library_file();
    if (!gui.empty() && same_file(target, gui.c_str())) {
      error(L_ERROR, strf("will not overwrite '%s' with '%s'", path, gui.c_str()));
      return 0;
    }
  }

  bool ok = open_part(interp) && open_part(main_part);
  for (auto &p : libs) ok = ok && open_part(p);
  Writer w;
  w.out = nullptr;
  UnnamedFile uf;
  if (ok) {
    // write a file without a name beside the target and name it once
    // complete, so that a failure or a kill leaves no partial file and an
    // existing file stays as it was
    if (direct) {
      w.out = fopen(path, "wb");
    } else if (unnamed_open(uf, dest, 0777) >= 0) {
      w.out = fdopen(uf.fd, "wb");
    }
    if (!w.out) {
      error(L_ERROR, strf("could not open '%s' for writing: %s", path, strerror(errno)));
      if (uf.fd >= 0) {
        close(uf.fd);
        unnamed_discard(uf);
      }
      ok = false;
    }
  }
  if (ok) {
    if (infolevel >= L_DEBUG)
      error(L_DEBUG, strf("binding %s and %s into %s", interp.path.c_str(), main_part.path.c_str(), path));
    // the interpreter and the program are collected first: the program
    // goes into a section of the interpreter's file
    std::string interp_bytes, program_bytes;
    w.sink = &interp_bytes;
    ok = w.copy(interp);
    w.sink = &program_bytes;
    w.counting = true;
    for (size_t i = 0; ok && i < libs.size(); i++) {
      w.put("\nimport " + lib_names[i] + "\n");
      ok = w.copy(libs[i]);
    }
    if (ok) {
      w.put("\nimport main\n");
      w.put("\nimport __END_OF_IMPORT\n");
      ok = w.copy(main_part);
    }
    w.counting = false;
    if (ok && w.count > 99999999) {
      error(L_ERROR, strf("cannot bind more than 99999999 bytes of program text into '%s'", path));
      ok = false;
    }
    if (ok) {
      w.put(end_part, end_part_len);
      w.put(strf("rem %08lld\n", w.count));
      w.put(strf("rem %s\n", cookie));
      w.sink = nullptr;
      std::vector<std::pair<std::string, std::string>> sections = {{program_section, program_bytes}};
      std::string gui;
      if (program_uses_gui() && gui_library_bytes(gui)) sections.push_back({gui_section, gui});
      std::string bound;
      if (elf_with_sections(interp_bytes, sections, own_sections, bound)) {
        w.put(bound);
      } else {
        // not an executable we can add sections to: the program follows it
        w.put(interp_bytes);
        w.put(program_bytes);
      }
      if (w.failed) error(L_ERROR, strf("could not write '%s': %s", path, strerror(errno)));
      ok = !w.failed;
    }
  }
  close_part(interp);
  close_part(main_part);
  for (auto &p : libs) close_part(p);
  if (w.out && direct) {
    if (fclose(w.out) != 0 && ok) {
      error(L_ERROR, strf("could not write '%s': %s", path, strerror(errno)));
      ok = false;
    }
  } else if (w.out) {
    // the bound file is a program: executable for whoever may read it
    mode_t mask = umask(0);
    umask(mask);
    if (ok && fchmod(fileno(w.out), 0777 & ~mask) != 0) ok = false;
    if (fflush(w.out) != 0 && ok) {
      error(L_ERROR, strf("could not write '%s': %s", path, strerror(errno)));
      ok = false;
    }
    if (ok && !unnamed_commit(uf, dest)) {
      error(L_ERROR, strf("could not open '%s' for writing: %s", path, strerror(errno)));
      ok = false;
    }
    if (fclose(w.out) != 0 && ok) {
      error(L_ERROR, strf("could not write '%s': %s", path, strerror(errno)));
      ok = false;
    }
    if (!ok) unnamed_discard(uf);
  }
  return ok ? 1 : 0;
}

// ------------------------------------------------------------ documentation

void create_docu_array(void) {
  // the documentation lines compiled for the main program, in source order
  std::vector<const char *> lines;
  for (Command *c = cmdroot; c && c != cmdhead; c = c->next)
    if (c->type == DOCU) lines.push_back(c->operand ? (const char *)c->operand : "");

  Symbol *s = get_sym("main.docu$", syARRAY, SYM_GLOBAL);
  ArrayRecord *a = (ArrayRecord *)my_malloc(sizeof(ArrayRecord));
  memset(a, 0, sizeof *a);
  a->dims = 1;
  a->bounds[0] = (int)lines.size() + 1;
  a->kind = 's';
  char **el = (char **)my_malloc(sizeof(char *) * (size_t)a->bounds[0]);
  el[0] = my_strdup("");
  for (size_t i = 0; i < lines.size(); i++) el[i + 1] = my_strdup(lines[i]);
  a->elements = el;
  s->payload = a;
}

// ------------------------------------------------------------ BIND

void run::do_bind(Command *) {
  StackEntry *e = pop(stSTRING);
  std::string target = e->text ? (const char *)e->text : "";
  mybind(target.c_str());
}
