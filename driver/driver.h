// Driver declarations shared with the rest of the interpreter: the option
// matcher, help texts, binding hooks and the end-of-run flags.
#pragma once

#include "../engine/zub.h"

#include <elf.h>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

// The interpreter's run: options, compilation, execution; returns only
// when no GUI ends the process.
int mmain(int argc, char **argv, ZubInterface *application);
// Runs the interpreter on its own thread and the GUI event loop on this
// one; returns the process's exit status.
int zub_start(int argc, char **argv);

// Fills the handler table from commands.def, lets the GUI bridge index its
// families' rows, and registers what lower folders call in upper ones.
void register_handlers(void);

int equal(const char *name, const char *word, int min);
void do_help(const char *word);
void parse_arguments(int argc, char **argv);

// binding and the embedded program
char *find_interpreter(const char *argv0);
int isbound(void);
int mybind(const char *target);
void create_docu_array(void);
// the compiled-in program (zlib stream and one blank), or null when none
const char *embedded_program(size_t *len);
// Text of a bound program: the main program the scanner compiles, and the
// libraries that travel with it (null when `name` is not carried). Both
// stay valid for the whole run.
const char *bound_program_text(size_t *len);
const char *bound_library_text(const char *name, size_t *len);
// The scanner's input for a bound program: the length of its text, and the
// text itself copied once into `buffer` (0 from then on).
int zread_length(void);
int zread(char *buffer, int room);
extern int isparsed;

// set in a forked keyboard-reader child: end_it leaves at once
extern int in_keyboard_child;

// Folders of the installation (driver/paths.cpp).
const std::string &executable_path(void);  // the running executable, "" when unknown
std::string executable_directory(void);
std::string installed_library_directory(void);
std::string installed_doc_directory(void);
// Where the GUI library may be, in the order tried: beside the executable
// (a build tree), in ../lib/zub from its folder (an installed tree,
// wherever it was moved), in the folder configured at build time.
std::vector<std::string> gui_library_candidates(void);
std::string gui_library_file(void);  // the first of them that exists, or ""
// The folders searched for libraries after the current directory and the
// importing file's folder: the -librarypath folder when one is given,
// otherwise those of ZUB_LIBRARY_PATH followed by the default; each with
// where it came from.
struct LibraryFolder {
  std::string dir;
  const char *origin;
};
std::vector<LibraryFolder> library_folders(const std::string &given);
extern std::vector<std::string> library_search;  // set at start-up

// ELF sections of an executable (driver/elf.cpp). ElfSections::read takes
// one look at the open file: its size, its ELF header, its section table and
// names; false when the file cannot be read. A file that is no ELF file this
// interpreter reads has no sections; table_cut tells one whose section table
// runs past its end (a cut file). find gives where the section `name` lies
// (false when there is none or it lies outside the file); bytes gives `n`
// bytes of the file from `at`: inside what the look read when it holds
// them, else read into `spare` (null when they cannot be read, or with no
// descriptor, fd < 0).
struct ElfSections {
  off_t size = 0;
  bool table_cut = false;
  std::vector<Elf64_Shdr> headers;
  const char *names = nullptr;
  size_t names_size = 0;
  std::unique_ptr<char[]> tail;  // the bytes read at the table: from tail_at to its end
  size_t tail_size = 0;
  off_t tail_at = 0;

  bool read(int fd);
  bool find(const char *name, off_t &offset, size_t &length) const;
  const char *bytes(int fd, off_t at, size_t n, std::string &spare) const;

 private:
  std::string names_read;  // the names, when they lie outside the tail
};
// elf_with_sections makes `out`, the file `in` with the sections of `add`
// (name, contents) in place of any of its sections whose names begin with
// `own_prefix`; false when `in` is no such ELF file.
bool elf_with_sections(const std::string &in, const std::vector<std::pair<std::string, std::string>> &add,
                       const char *own_prefix, std::string &out);

// The GUI library a bound program carries: where it lies in the
// interpreter's own file (false when it carries none).
bool carried_gui_library(off_t &offset, size_t &size);
// Commands of the compiled program include GUI statements or functions.
bool program_uses_gui(void);
