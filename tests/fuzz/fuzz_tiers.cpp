// Fuzz target for the fast path: the input's bytes choose a small program
// (numbers, strings, arrays, loops, subroutines, appends, errors, traces and
// notes switched on and off, run-time compile), which runs in two child
// processes, fast and with ZUB_TIER_TEST set to plain, step or random points;
// standard output, standard error and exit code must be the same.
//
// Each run is a fresh fork of this process, so no run sees what another left
// behind. The fast run copies its coverage counters back through shared
// memory before it exits, so libFuzzer is guided by the fast path's code.
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "engine/zub.h"

// The coverage counters of this binary, as the instrumentation hands them to
// libFuzzer at start-up (the build links with --wrap on that call).
static uint8_t *counters, *counters_end;
extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop);
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop) {
  if (!counters) {
    counters = start;
    counters_end = stop;
  }
  __real___sanitizer_cov_8bit_counters_init(start, stop);
}

static uint8_t *shared_counters;  // where the fast run leaves its counters
static bool in_child, copy_counters;
static std::string folder;

static size_t counters_size(void) { return counters ? (size_t)(counters_end - counters) : 0; }

// zi_exit() of the bridge, as renamed by the linker: the way every run ends
// (the program's end, a fatal error, a fault). A child must not run the
// fuzzer's exit handlers.
extern "C" void __real__Z7zi_exitiP12ZubInterface(int, ZubInterface *);
extern "C" void __wrap__Z7zi_exitiP12ZubInterface(int code, ZubInterface *app) {
  if (!in_child) __real__Z7zi_exitiP12ZubInterface(code, app);
  fflush(stdout);
  fflush(stderr);
  if (copy_counters && shared_counters) memcpy(shared_counters, counters, counters_size());
  _exit(code & 0xff);
}

namespace {

// The input read as a stream of choices; once it is used up every choice is
// the first, so every input gives a complete, small program.
struct Choices {
  const uint8_t *p;
  size_t n;
  int pick(int k) {
    if (!n) return 0;
    n--;
    return *p++ % k;
  }
  bool chance(int percent) { return pick(100) < percent; }
};

const char *const num_vars[] = {"a", "b", "c"};
const char *const loop_vars[] = {"i", "j"};

struct Gen {
  Choices &in;
  int loops = 0;      // loop variables in scope (i, then j)
  int compiled = 0;   // subroutines compiled at run time so far
  int statements = 0;
  explicit Gen(Choices &c) : in(c) {}

  std::string constant() {
    static const char *const k[] = {"0", "1", "2", "3", "7", "10", "0.5", "-1", "2.25"};
    return k[in.pick(9)];
  }
  std::string var() {
    int k = in.pick(3 + loops);
    return k < 3 ? num_vars[k] : loop_vars[k - 3];
  }
  std::string index(int d, int size = 10) {
    if (in.chance(6)) return num(d);  // may be out of range: an error in every mode
    return "mod(abs(int(" + num(d) + ")), " + std::to_string(size + 1) + ")";
  }
  std::string num(int d = 0) {
    if (d >= 3 || in.chance(30)) return in.chance(40) ? constant() : var();
    static const char *const ops[] = {"+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>", " and ", " or ", "^"};
    switch (in.pick(12)) {
      case 0: case 1: case 2: case 3:
        return "(" + num(d + 1) + ops[in.pick(13)] + num(d + 1) + ")";
      case 4: return "-" + num(d + 1);
      case 5: return "mod(" + num(d + 1) + ", " + (in.chance(50) ? std::string("3") : num(d + 1)) + ")";
      case 6: return "int(" + num(d + 1) + ")";
      case 7: return "len(" + str(d + 1) + ")";
      case 8: return "n(" + index(d + 1) + ")";
      case 9: return "m(" + index(d + 1, 4) + ", " + index(d + 1, 4) + ")";
      case 10: return "(" + str(d + 1) + (in.chance(50) ? " = " : " < ") + str(d + 1) + ")";
      default: return "f(" + num(d + 1) + ")";
    }
  }
  std::string str(int d = 0) {
    static const char *const leaves[] = {"\"ab\"", "\"\"", "\"xyz\"", "s$", "t$", "\"Q\""};
    if (d >= 3 || in.chance(35)) return leaves[in.pick(6)];
    switch (in.pick(7)) {
      case 0: return "str$(" + num(d + 1) + ")";
      case 1: return "mid$(" + str(d + 1) + ", " + num(d + 1) + ", " + num(d + 1) + ")";
      case 2: return "left$(" + str(d + 1) + ", " + num(d + 1) + ")";
      case 3: return "chr$(65 + mod(abs(int(" + num(d + 1) + ")), 26))";
      case 4: return "w$(" + index(d + 1, 6) + ")";
      case 5: return "upper$(" + str(d + 1) + ")";
      default: return "(" + str(d + 1) + " + " + str(d + 1) + ")";
    }
  }
  // appended items, of bounded length so texts grow slowly
  std::string items() {
    std::string out;
    for (int k = in.pick(3); k >= 0; k--) out += (out.empty() ? "left$(" : " + left$(") + str(1) + ", 3)";
    return out;
  }

  void stmt(std::vector<std::string> &out, int depth) {
    statements++;
    std::string ind(2 * depth, ' ');
    switch (in.pick(18)) {
      case 0: case 1:
        out.push_back(ind + num_vars[in.pick(3)] + " = " + num());
        return;
      case 2: {
        std::string v = in.chance(50) ? "s$" : "t$";
        out.push_back(ind + "if len(" + v + ") < 300 " + v + " = " + v + " + " + items());
        return;
      }
      case 3: {
        std::string i = index(1, 6);
        out.push_back(ind + "w$(" + i + ") = w$(" + i + ") + " + items());
        return;
      }
      case 4: out.push_back(ind + "n(" + index(1) + ") = " + num()); return;
      case 5: out.push_back(ind + "m(" + index(1, 4) + ", " + index(1, 4) + ") = " + num()); return;
      case 6: out.push_back(ind + (in.chance(50) ? "print " + num() : "print " + str())); return;
      case 7:
        if (depth < 2) {
          out.push_back(ind + "if " + num() + " then");
          block(out, depth + 1);
          if (in.chance(50)) {
            out.push_back(ind + "else");
            block(out, depth + 1);
          }
          out.push_back(ind + "endif");
          return;
        }
        break;
      case 8: case 9:
        if (depth < 2 && loops < 2) {
          const char *v = loop_vars[loops];
          int lo = in.pick(6) - 2, hi = in.pick(9);
          static const char *const steps[] = {"", "", " step 2", " step -1", " step 0.5"};
          int s = in.pick(5);
          if (s == 3) std::swap(lo, hi);
          out.push_back(ind + "for " + v + " = " + std::to_string(lo) + " to " + std::to_string(hi) + steps[s]);
          loops++;
          block(out, depth + 1);
          loops--;
          out.push_back(ind + "next " + v);
          return;
        }
        break;
      case 10:
        if (depth < 2) {
          std::string k = "k" + std::to_string(depth);  // a counter for each depth, so every loop ends
          out.push_back(ind + k + " = 0");
          out.push_back(ind + "while (" + k + " < 3 and " + num() + ")");
          out.push_back(ind + "  " + k + " = " + k + " + 1");
          block(out, depth + 1);
          out.push_back(ind + "wend");
          return;
        }
        break;
      case 11: out.push_back(ind + "c = c + g(" + num() + ", " + str() + ")"); return;
      case 12: {
        static const char *const levels[] = {"debug", "warning", "note", "debug", "warning"};
        out.push_back(ind + "poke \"infolevel\", \"" + levels[in.pick(5)] + "\"");
        return;
      }
      case 13: out.push_back(ind + (in.chance(50) ? "restore : read a, b" : "read c, t$")); return;
      case 14: out.push_back(ind + "e(" + num() + ")"); return;
      case 15: {
        std::string v = in.chance(50) ? "s$" : "w$(" + index(1, 6) + ")";
        out.push_back(ind + "if len(" + v + ") < 200 " + v + " = " + v + " + h$(" + num() + ") + " + items());
        return;
      }
      case 16:
        if (compiled < 3) {
          // a subroutine of its own name each time; a compile reached twice
          // defines it again, an error in every mode
          std::string name = "q" + std::to_string(compiled++);
          out.push_back(ind + "compile \"sub " + name + "(x)\" + nl$ + \"a = a + x\" + nl$ + \"return x * 2 + b\" + nl$ + \"end sub\"");
          out.push_back(ind + "b = b + " + name + "(" + num() + ")");
          return;
        }
        break;
      default: break;
    }
    out.push_back(ind + num_vars[in.pick(3)] + " = " + num_vars[in.pick(3)] + " + " + num());
  }

  void block(std::vector<std::string> &out, int depth) {
    for (int k = in.pick(4); k >= 0 && statements < 60; k--) stmt(out, depth);
  }

  std::string program() {
    std::vector<std::string> out = {"dim n(10), m(4, 4), w$(6)", "nl$ = chr$(10)", "s$ = \"s\""};
    block(out, 0);
    while (in.n && statements < 60) stmt(out, 0);
    const char *const tail[] = {
        "poke \"infolevel\", \"warning\"",
        "print a, b, c, len(s$), len(t$)", "print s$", "print t$",
        "for i = 0 to 6 : print w$(i) : next i",
        "for i = 0 to 10 : print n(i); : next i", "print",
        "sub f(x)", "  local k", "  k = x * 2", "  return k + a", "end sub",
        "sub g(x, y$)", "  static z", "  z = z + 1", "  t$ = left$(t$ + y$, 50)", "  return z + x", "end sub",
        "sub h$(x)", "  if x > 1 dim w$(7)", "  w$(1) = left$(w$(1) + \"h\", 50)", "  a = a + 1", "  return left$(s$, 2)",
        "end sub",
        "sub e(x)", "  local s$, w$(3)", "  s$ = s$ + str$(x) + \"e\"", "  w$(1) = w$(1) + s$",
        "  if x > 0 and x < 4 e(x - 1)", "  print s$, w$(1)", "end sub",
        "data 1, 2.5, -3, 4, \"rd\", 6, \"x\""};
    std::string text;
    for (const std::string &l : out) text += l + "\n";
    for (const char *l : tail) text += std::string(l) + "\n";
    return text;
  }
};

struct Run {
  int status;  // exit code, or 1000 + signal
  std::string out, err;
};

std::string read_all(int fd) {
  std::string s;
  char buf[65536];
  lseek(fd, 0, SEEK_SET);
  ssize_t k;
  while ((k = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)k);
  close(fd);
  return s;
}

// Runs p.zub of the folder in a child: mode null is the fast run.
Run run_child(const char *mode, bool notes) {
  int out = memfd_create("out", 0), err = memfd_create("err", 0);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    perror("fuzz_tiers: fork");
    abort();
  }
  if (pid == 0) {
    in_child = true;
    copy_counters = !mode;
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(folder.c_str()) != 0) _exit(99);
    if (mode)
      setenv("ZUB_TIER_TEST", mode, 1);
    else
      unsetenv("ZUB_TIER_TEST");
    signal(SIGALRM, SIG_DFL);  // not the fuzzer's own timer handler
    alarm(10);
    const char *argv_note[] = {"zub", "-infolevel", "note", "p.zub", nullptr};
    const char *argv_plain[] = {"zub", "p.zub", nullptr};
    char **argv = (char **)(notes ? argv_note : argv_plain);
    mmain(notes ? 4 : 2, argv, nullptr);
    __wrap__Z7zi_exitiP12ZubInterface(exitcode, nullptr);
  }
  // the fuzzer's own timer interrupts the wait now and then: without the
  // retry the child would count as ended with 0 while it still writes
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) {
      perror("fuzz_tiers: waitpid");
      abort();
    }
  }
  Run r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
  r.out = read_all(out);
  r.err = read_all(err);
  static const std::regex timing("compilation time [0-9.e+]+ second\\(s\\), execution [0-9.e+]+");
  r.err = std::regex_replace(r.err, timing, "compilation time N second(s), execution N");
  return r;
}

// Where two outputs part: the text of each from a little before that point.
void show_difference(const char *name, const std::string &a, const std::string &b, const char *mode) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  if (i == a.size() && i == b.size()) return;
  size_t from = i > 300 ? i - 300 : 0;
  fprintf(stderr, "--- %s differs at byte %zu; fast from byte %zu ---\n%.1200s\n--- %s from byte %zu ---\n%.1200s\n",
          name, i, from, a.c_str() + from, mode, from, b.c_str() + from);
}

void report(const char *what, const std::string &program, const char *mode, const Run &fast, const Run &other) {
  fprintf(stderr, "fuzz_tiers: %s with ZUB_TIER_TEST=%s (exit %d, fast %d)\n--- program ---\n%s", what, mode,
          other.status, fast.status, program.c_str());
  show_difference("stdout", fast.out, other.out, mode);
  show_difference("stderr", fast.err, other.err, mode);
  abort();
}

bool sanitizer_report(const Run &r) {
  return r.status >= 1000 || r.err.find("Sanitizer") != std::string::npos ||
         r.err.find("runtime error:") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char tmpl[] = "/tmp/zubtiersXXXXXX";
  if (!mkdtemp(tmpl)) abort();
  folder = tmpl;
  size_t n = counters_size();
  if (n) {
    void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) shared_counters = (uint8_t *)p;
  }
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 512) return -1;  // small programs only
  Choices in{data, size};
  bool notes = in.pick(2);
  static const char *const modes[] = {"plain", "plain", "step", "random:1", "random:5"};
  const char *mode = modes[in.pick(5)];
  std::string program = Gen(in).program();
  std::string path = folder + "/p.zub";
  FILE *f = fopen(path.c_str(), "w");
  if (!f) abort();
  fputs(program.c_str(), f);
  fclose(f);
  size_t n = counters_size();
  if (shared_counters) memset(shared_counters, 0, n);
  Run fast = run_child(nullptr, notes);
  if (shared_counters)
    for (size_t i = 0; i < n; i++)
      if (shared_counters[i] > counters[i]) counters[i] = shared_counters[i];
  Run other = run_child(mode, notes);
  if (getenv("ZUB_FUZZ_SHOW")) {  // to see what an input makes: ZUB_FUZZ_SHOW=1 fuzz_tiers FILE
    size_t hit = 0;
    for (size_t i = 0; i < n; i++) hit += counters[i] != 0;
    fprintf(stderr, "--- %zu of %zu counters hit ---\n", hit, n);
    fprintf(stderr, "--- program (%s%s) ---\n%s--- exit %d ---\n%s--- stderr ---\n%s", mode, notes ? ", notes" : "",
            program.c_str(), fast.status, fast.out.c_str(), fast.err.c_str());
  }
  if (sanitizer_report(fast) || sanitizer_report(other)) report("a run crashed or hung", program, mode, fast, other);
  if (fast.status != other.status || fast.out != other.out || fast.err != other.err)
    report("the runs differ", program, mode, fast, other);
  return 0;
}
