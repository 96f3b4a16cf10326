// The interpreter's main routine: start-up order, the option loop with its
// matcher, the help and usage texts, initialisation and the single exit path.
#include "driver.h"
#include "unnamed_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <fcntl.h>
#include <unistd.h>

#include "../builtins/builtins.h"
#include "../frontend/frontend.h"
#include "../gui/bridge/bridge.h"
#include "../io/io.h"

#ifndef ZUB_LIBDIR
#define ZUB_LIBDIR "/usr/local/lib/zub"
#endif
#ifndef ZUB_PLATFORM
#define ZUB_PLATFORM "x86_64-pc-linux-gnu"
#endif

ZubInterface *zub;
std::string appdirectory;
int interactive, check_compat, enterkeyflag;
int print_docu, hold_docu;
char *to_bind, *explicit_text;
std::string library_path, library_default;
char *main_file_name, *progname, *interpreter_path;
int is_bound;
int zubargc;
char **zubargv;
volatile int signal_arrived;
int bison_trace;
int in_keyboard_child;

static time_t compilation_start, compilation_end, execution_end;
static FILE *main_file;  // the program file once opened, when it is no regular file
// A regular program file is read whole when it is opened, and closed.
static bool main_text_read;
static std::unique_ptr<char[]> main_text;
static size_t main_text_len;

static const char *notice =
    "  Copyright (c) 2026 the zub developers.\n"
    "  zub comes with ABSOLUTELY NO WARRANTY; it is free software, and you\n"
    "  may redistribute it under certain conditions (see -help-license).\n";

// The licence, as in the file LICENSE installed with the interpreter.
static const char *licence =
    "\nzub is free software under the MIT licence:\n\n"
    "Copyright (c) 2026 the zub developers\n\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n\n";

// The system the interpreter runs on, as "Linux 6.1.0 (x86_64)".
static std::string running_on(void) {
  struct utsname u;
  if (uname(&u) != 0) return "an unknown system";
  return strf("%s %s (%s)", u.sysname, u.release, u.machine);
}

// Where to read on: the manual page and the user guide of this installation.
static void documentation_pointer(FILE *out) {
  fprintf(out, "  Documentation: 'man zub', and the user guide %s/guide.md\n", installed_doc_directory().c_str());
}

static void banner(FILE *out) {
  fputs("\n", out);
  fputs("        zub, an interpreter for structured BASIC. This is version " ZUB_VERSION ",\n", out);
  fprintf(out, "       built on %s at %s, running on %s\n", ZUB_PLATFORM, __DATE__, running_on().c_str());
  fputs("\n", out);
  fputs(notice, out);
  documentation_pointer(out);
  fputs("\n\n", out);
}

static void usage(FILE *out) {
  fputs("\nUsage:        zub [OPTIONS] [FILENAME [ARGUMENTS]]\n\n", out);
  fputs("FILENAME  : file, which contains the zub program; omit it to type\n", out);
  fputs("            in your program on the fly (terminated by a double newline)\n", out);
  fputs("ARGUMENTS : strings, that are available from within the zub program\n\n", out);
  fputs("available OPTIONS:\n", out);
  fputs("   -help               : print help message and other help options\n", out);
  fputs("   -version            : show version of zub\n", out);
  fputs("   -infolevel [dnwefb] : set infolevel to debug,note,warning,error or fatal\n", out);
  fputs("   -execute COMMANDS   : execute zub COMMANDS right away\n", out);
  fputs("   -bind BOUND         : bind interpreter with FILENAME into BOUND\n", out);
  fputs("   -docu NAME          : print embedded docu of program or library\n", out);
  fputs("   -check              : check for possible compatibility problems\n", out);
  fputs("   --                  : pass any subsequent words as arguments to zub\n", out);
  fputs("   -librarypath PATH   : directory to search libraries not found in\n", out);
  fprintf(out, "                         current dir (default %s)\n", library_default.c_str());
  fputs("   -enter              : waits for the user to press the return key after\n", out);
  fputs("                         the program finished\n", out);
  fputs("\n", out);
  fputs("import NAME reads NAME.zub from the first of these folders that has it:\n", out);
  fputs("   the current directory\n", out);
  fputs("   the folder of the importing file\n", out);
  for (const LibraryFolder &f : library_folders(library_path))
    fprintf(out, "   %s (%s)\n", f.dir.c_str(), f.origin);
  fputs("\n", out);
}

int equal(const char *name, const char *word, int min) {
  if (word[0] == '-' && word[1] == '-' && word[2]) word++;
  if (min < 0) return strncmp(name, word, (size_t)-min) == 0 && strlen(word) >= (size_t)-min;
  size_t len = strlen(word);
  return len >= (size_t)min && len <= strlen(name) && strncmp(name, word, len) == 0;
}

void do_help(const char *word) {
  flush_output();
  const char *w = word;
  if (w[0] == '-' && w[1] == '-') w++;
  const char *dash = strchr(w + 1, '-');
  if (!dash) {
    if (equal("-version", w, 2)) {
      fprintf(stderr, "zub " ZUB_VERSION ", built on %s, running on %s\n", ZUB_PLATFORM, running_on().c_str());
      fputs(notice, stderr);
      documentation_pointer(stderr);
    } else if (equal("-license", w, 2) || equal("-licence", w, 2)) {
      fputs(licence, stderr);
    } else {
      banner(stderr);
      fputs("For more help try one of these options:\n", stderr);
      fputs("  -help-license : show license and conditions of copying\n", stderr);
      fputs("  -help-usage   : invoking zub and commandline options\n\n", stderr);
      fputs("Read the manual page ('man zub') and the user guide for a description of the language.\n\n", stderr);
    }
  } else if (equal("-license", dash, 2) || equal("-licence", dash, 2)) {
    fputs(licence, stderr);
  } else if (equal("-usage", dash, 2)) {
    usage(stderr);
  } else {
    error_with_line(L_ERROR, strf("unknown or ambigous option '%s' (type 'zub -help' for help)", word).c_str(), -1);
  }
  fflush(stderr);
}

static void option_error(const char *text) {
  error_with_line(L_ERROR, text, -1);
  end_it();
}

static void add_argument(const char *word) { zubargv[zubargc++] = my_strdup(word); }

// Opens the program file. A regular file is read whole at once, through one
// descriptor, and closed; anything else (a pipe, a terminal) stays open for
// the scanner, which reads it as it comes. False, with errno, when it
// cannot be opened or is a folder.
static bool open_program_file(const char *name) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  bool regular = known && S_ISREG(st.st_mode);
  if (known && S_ISDIR(st.st_mode)) {
    // a folder opens for reading but yields no text
    close(fd);
    errno = EISDIR;
    return false;
  }
  if (regular) {
    size_t size = st.st_size > 0 ? (size_t)st.st_size : 0;
    size_t room = size + 4096;  // for a file that grew since
    std::unique_ptr<char[]> t(new char[room]);
    size_t got = 0;
    bool failed = false;
    for (;;) {
      if (got == room) {
        std::unique_ptr<char[]> more(new char[room * 2]);
        memcpy(more.get(), t.get(), got);
        t.swap(more);
        room *= 2;
      }
      size_t want = room - got;
      ssize_t n = read(fd, t.get() + got, want);
      if (n < 0 && errno == EINTR) {
        if (signal_arrived) act_on_signal();
        continue;
      }
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += (size_t)n;
      // a short read at the size the file gave is its end; a file that
      // tells no size (as in /proc) is read until a read returns nothing
      if (size > 0 && (size_t)n < want && got >= size) break;
    }
    if (!failed) {
      main_text.swap(t);
      main_text_len = got;
      main_text_read = true;
      close(fd);
      return true;
    }
    // the scanner reads it again and reports the failure as for any input
    lseek(fd, 0, SEEK_SET);
  }
  main_file = fdopen(fd, "r");
  if (!main_file) close(fd);
  return main_file != nullptr;
}

void parse_arguments(int argc, char **argv) {
  // argv[1] may hold several options (as from a "#!/usr/bin/zub -i note"
  // line, which the system hands over as one word): split it at blanks.
  // A first word that is no option is the program file and stays whole,
  // so a script in a folder with a blank in its name still runs.
  static std::vector<std::string> split;  // the words of argv[1], kept for the run
  std::vector<const char *> words;
  words.reserve((size_t)argc + 8);
  words.push_back(argv[0]);
  if (argc >= 2 && argv[1][0] != '-') {
    for (int i = 1; i < argc; i++) words.push_back(argv[i]);
  } else if (argc >= 2) {
    const char *p = argv[1];
    while (*p) {
      while (*p == ' ' || *p == '\t') p++;
      if (!*p) break;
      const char *s = p;
      while (*p && *p != ' ' && *p != '\t') p++;
      split.emplace_back(s, (size_t)(p - s));
    }
    for (const std::string &w : split) words.push_back(w.c_str());
    for (int i = 2; i < argc; i++) words.push_back(argv[i]);
  }
  int n = (int)words.size();
  size_t room = (size_t)argc + (argc >= 2 ? strlen(argv[1]) : 0) + 1;
  zubargv = (char **)my_malloc(room * sizeof(char *));
  zubargc = 0;

  bool all_args = is_bound;
  for (int i = 1; i < n; i++) {
    const char *w = words[(size_t)i];
    if (all_args) {
      add_argument(w);
      continue;
    }
    if (equal("-help", w, -2) || equal("-?", w, 2) || equal("-version", w, 2) || equal("-licence", w, 4) ||
        equal("-license", w, 4)) {
      do_help(w);
      end_it();
    } else if (equal("-check", w, 2)) {
      check_compat = 1;
    } else if (!strcmp(w, "--")) {
      all_args = true;
    } else if (equal("-enter", w, 2)) {
      enterkeyflag = 1;
    } else if (equal("-infolevel", w, 2)) {
      if (i + 1 >= n) option_error("no infolevel specified (type 'zub -help' for help)");
      const char *lv = words[(size_t)++i];
      if (equal("debug", lv, 0))
        infolevel = L_DEBUG;
      else if (equal("note", lv, 0))
        infolevel = L_NOTE;
      else if (equal("warning", lv, 0))
        infolevel = L_WARNING;
      else if (equal("error", lv, 0))
        infolevel = L_ERROR;
      else if (equal("fatal", lv, 0))
        infolevel = L_FATAL;
      else if (equal("bison", lv, 0)) {
        infolevel = L_DEBUG;
        bison_trace = 1;
      } else {
        option_error(strf("there's no infolevel '%s' (type 'zub -help' for help)", lv).c_str());
      }
    } else if (equal("-bind", w, 3)) {
      if (i + 1 >= n) option_error("name of bound program to be written is missing");
      to_bind = my_strdup(words[(size_t)++i]);
    } else if (equal("-execute", w, 2)) {
      if (i + 1 >= n) option_error("no commands specified (-h for help)");
      explicit_text = my_strdup(words[(size_t)++i]);
    } else if (equal("-librarypath", w, 4)) {
      if (i + 1 >= n) option_error("no library path specified (-h for help)");
      library_path = words[(size_t)++i];
    } else if (!print_docu && (!strcmp(w, "-doc") || !strcmp(w, "-docu"))) {
      if (i + 1 >= n) option_error("no filename specified (-h for help)");
      print_docu = 1;
      hold_docu = 0;
      main_file_name = my_strdup(words[(size_t)i + 1]);
    } else if (!print_docu && (!strncmp(w, "-doc_", 5) || !strncmp(w, "-docu_", 6))) {
      print_docu = 1;
      hold_docu = 1;
      main_file_name = my_strdup(strchr(w, '_') + 1);
      i--;  // the same word is examined once more, now as the file word
    } else if (!print_docu && w[0] == '-') {
      option_error(strf("unknown or ambigous option '%s' (type 'zub -help' for help)", w).c_str());
    } else if (is_bound || main_file || main_text_read || explicit_text) {
      // the program's first argument: every word after it is one too
      add_argument(w);
      all_args = true;
    } else {
      if (!main_file_name) main_file_name = my_strdup(w);
      if (!open_program_file(main_file_name)) {
        error_with_line(L_ERROR, strf("could not open '%s': %s", main_file_name, strerror(errno)).c_str(), -1);
        endreason = ENDED_BY_ERROR;
        exitcode = 1;
        end_it();
      }
      const char *base = strrchr(main_file_name, '\\');
      if (!base) base = strrchr(main_file_name, '/');
      progname = my_strdup(base ? base + 1 : main_file_name);
      // Every word after the program file is the program's own, never an
      // option: a "#!" script's caller can neither switch the interpreter's
      // mode nor turn an argument into program text (-execute).
      all_args = true;
    }
  }

  interactive = 0;
  FILE *source = nullptr;
  std::string file_word = main_file_name ? main_file_name : "";  // the word the program file was opened by
  if (is_bound) {
    my_free(main_file_name);
    main_file_name = my_strdup(interpreter_path);
  } else if (!main_file && !main_text_read && !explicit_text) {
    interactive = 1;
    source = stdin;
    my_free(main_file_name);
    main_file_name = my_strdup("standard input");
  } else {
    source = main_file;
  }
  if (explicit_text) {
    my_free(main_file_name);
    main_file_name = my_strdup("command line");
  }
  zi_SetMainFileName(main_file_name, zub);
  bool from_text = main_text_read && !explicit_text;
  zi_ChooseSignature(argc, argv, from_text ? file_word.c_str() : nullptr, main_text.get(), main_text_len, zub);
  if (from_text) {
    open_main_bytes(main_text.get(), main_text_len, main_file_name);
    main_text.reset();  // the scanner holds its own copy
  } else {
    open_main(source, explicit_text, main_file_name);
  }
}

// Two runs started within the same second must not draw the same numbers:
// the system's random source, or else the clock's nanoseconds mixed with
// the process id.
static unsigned random_seed(void) {
  unsigned seed;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == (ssize_t)sizeof seed) return seed;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (unsigned)ts.tv_sec * 2654435761u ^ (unsigned)ts.tv_nsec ^ ((unsigned)getpid() << 16);
}

void initialize(void) {
  errorlevel = L_DEBUG;
  debug_count = note_count = warning_count = error_count = 0;
  init_symbols();
  srand(random_seed());
  init_stack();
  init_command_list();
  Symbol *os = get_sym("zubos$", sySTRING, SYM_GLOBAL);
  sym_set_string(os, "BeOS");
  io_initialize();
  register_handlers();
  start_clock();
}

// A crash or arithmetic fault anywhere ends the process with its message
// and status 1; the handler runs on a stack of its own, so that a runaway
// recursion that exhausted the thread's stack still gets its message out.
static void install_fault_handlers(void) {
  static char altstack[1 << 16];
  stack_t ss;
  memset(&ss, 0, sizeof ss);
  ss.ss_sp = altstack;
  ss.ss_size = sizeof altstack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = signal_handler;
  sa.sa_flags = SA_ONSTACK;
  sigaction(SIGSEGV, &sa, nullptr);
  sigaction(SIGFPE, &sa, nullptr);
}

static void open_signal_pipe(void);
static void install_default_actions(void);

int mmain(int argc, char **argv, ZubInterface *application) {
  install_fault_handlers();
  open_signal_pipe();
  install_default_actions();
  zub = application;
  appdirectory = zi_GetApplicationDirectory(zub);
  string[0] = 0;
  errorstring[0] = 0;
  errorcode = 0;
  program_state = STATE_STARTING;
  infolevel = L_WARNING;
  library_path.clear();
  library_default = installed_library_directory();

  interpreter_path = find_interpreter(argv[0]);
  is_bound = isbound();

  parse_arguments(argc, argv);

  bool path_given = !library_path.empty();
  if (library_path.empty()) library_path = library_default;
  if (!library_path.empty() && (library_path.back() == '/' || library_path.back() == '\\'))
    library_path.pop_back();
  for (const LibraryFolder &f : library_folders(path_given ? library_path : "")) library_search.push_back(f.dir);

  compilation_start = time(nullptr);
  if (infolevel >= L_DEBUG) error(L_DEBUG, "this is zub " ZUB_VERSION);

  initialize();
  program_state = STATE_INITIALISED;
  error(L_NOTE, "calling parser/compiler");

  if (interactive) {
    banner(stdout);
    fputs("Enter your program and type RETURN twice when done.\n\n", stdout);
    fputs("Your program will execute immediately and CANNOT BE SAVED;\n", stdout);
    fputs("create your program with an EXTERNAL EDITOR, if you want to keep it.\n", stdout);
    fputs("See the documentation for more information.\n\n", stdout);
    flush_output();
  }

  program_state = STATE_COMPILING;
  if (compile_program() != 0 && errorlevel > L_ERROR) error(L_ERROR, "Couldn't parse program");
  if (errorlevel > L_ERROR) create_docu_array();

  add_command(END, nullptr);
  // the notes are formatted only when they are shown
  if (infolevel >= L_NOTE) error(L_NOTE, strf("read %d line(s) and generated %d command(s)", yylineno, commandcount));
  compilation_end = time(nullptr);

  if (to_bind) {
    if (errorlevel > L_ERROR && mybind(to_bind))
      error(L_INFO, strf("Successfully bound '%s' and '%s' into '%s'", interpreter_path, main_file_name, to_bind));
    else
      error(L_ERROR, strf("could not bind '%s' and '%s' into '%s'", interpreter_path, main_file_name, to_bind));
    end_it();
  }

  if (errorlevel <= L_ERROR || check_compat) {
    program_state = STATE_FINISHED;
    if (check_compat) {
      flush_output();
      printf("Check for possible compatibility problems done\nProgram will not be executed, %d possible problem(s) reported\n",
             warning_count);
    } else {
      error(L_ERROR, "Program not executed");
    }
  } else {
    program_state = STATE_RUNNING;
    run_it(zub);
  }
  program_state = STATE_FINISHED;
  if (infolevel >= L_NOTE) {
    error(L_NOTE, strf("%d debug(s), %d note(s), %d warning(s), %d error(s)", debug_count, note_count,
                       warning_count, error_count));
    execution_end = time(nullptr);
    error(L_NOTE, strf("compilation time %g second(s), execution %g", (double)(compilation_end - compilation_start),
                       (double)(execution_end - compilation_end)));
  }
  end_it();
}

void end_it(void) {
  unnamed_signal_cleanup();  // a bound file half written (fatal error, signal)
  if (!in_keyboard_child) flush_at_end();  // a failed write still changes the exit code
  flush_output();
  if (enterkeyflag) {
    fputs("---Press RETURN to continue ", stdout);
    fflush(stdout);
    getchar();
  }
  if (in_keyboard_child) _exit(1);
  if ((curinized || window_opened) && endreason != ENDED_BY_EXIT) {
    if (curinized) terminal_shell_mode();
    fputs("---Program done, press RETURN---\n", stdout);
    fflush(stdout);
    char buf[4];
    if (!fgets(buf, 2, stdin)) clearerr(stdin);
  }
  if (curinized) terminal_end();
  flush_output();
  fflush(stderr);
  zi_exit(exitcode, zub);
}

// ------------------------------------------------------------ signals

static void write_all(const char *s) {
  size_t n = strlen(s);
  while (n) {
    ssize_t w = write(2, s, n);
    if (w <= 0) return;
    s += w;
    n -= (size_t)w;
  }
}

// Runs in signal context: only records the signal (or, for faults, writes
// the message with write() and leaves at once).
void signal_handler(int sig) {
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  if (program_state == STATE_FINISHED) _exit(1);
  if (sig == SIGSEGV || sig == SIGFPE) {
    write_all(sig == SIGSEGV ? "---Fatal: segmentation fault, cannot proceed.\n"
                             : "---Fatal: floating point exception, cannot proceed.\n");
    write_all("---Immediate exit to system, due to a fatal error.\n");
    if (curinized) terminal_emergency_restore();
    _exit(1);
  }
  if (sig == SIGINT || sig == SIGHUP || sig == SIGQUIT || sig == SIGABRT) {
    signal_arrived = sig;
    // wake a wait that began just before the signal came
    if (signal_pipe[1] >= 0) {
      char b = 1;
      ssize_t w = write(signal_pipe[1], &b, 1);
      (void)w;
    }
  }
}

// The self-pipe a waiting read polls besides its own descriptor, so that a
// signal arriving between the check of signal_arrived and the wait cannot
// leave the wait blocked.
int signal_pipe[2] = {-1, -1};

static void open_signal_pipe(void) {
  if (pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) signal_pipe[0] = signal_pipe[1] = -1;
}

void drain_signal_pipe(void) {
  char buf[64];
  if (signal_pipe[0] >= 0)
    while (read(signal_pipe[0], buf, sizeof buf) > 0) {
    }
}

// Until the program says "on interrupt", SIGINT, SIGTERM and SIGHUP keep
// their default action, but what the program printed reaches its files
// first: while it runs, the handler only records the signal, and the
// interpreter flushes and raises it again at its next command or wait. A
// second delivery before that acts at once. Signals that were ignored when
// the interpreter started (nohup, background jobs) stay ignored.
static volatile sig_atomic_t default_pending;

static void default_action_handler(int sig) {
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  if (program_state != 3 || default_pending) {
    unnamed_signal_cleanup();
    if (curinized) terminal_emergency_restore();
    raise(sig);  // delivered once this handler returns
    return;
  }
  default_pending = sig;
  signal_arrived = sig;
  if (signal_pipe[1] >= 0) {
    char b = 1;
    ssize_t w = write(signal_pipe[1], &b, 1);
    (void)w;
  }
}

static void install_default_actions(void) {
  const int sigs[] = {SIGINT, SIGTERM, SIGHUP};
  for (int s : sigs) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = default_action_handler;  // no SA_RESTART: waits return to act
    sigaction(s, &sa, nullptr);
  }
}

// Called on the interpreter thread once a recorded signal is noticed.
void act_on_signal(void) {
  int sig = signal_arrived;
  if (!sig) return;
  signal_arrived = 0;
  if (default_pending == sig) {
    unnamed_signal_cleanup();
    flush_output();
    if (curinized) terminal_end();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action ends the process
  }
  const char *text = "keyboard interrupt, cannot proceed.";
  if (sig == SIGHUP) text = "received signal HANGUP, cannot proceed.";
  if (sig == SIGQUIT) text = "received signal QUIT, cannot proceed.";
  if (sig == SIGABRT) text = "received signal ABORT, cannot proceed.";
  error(L_FATAL, text);
}

