// System built-ins: shell commands (system$, system), wait, bell, and the
// peek/peek$/poke keys that read and change interpreter settings.
#include "builtins.h"

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../io/io.h"
#include "../engine/handlers.h"

// ---------------------------------------------------------------- shell commands

// The output of the running shell command, collected as it arrives.
static std::string collected;

static void clear_buff(void) { collected.clear(); }
static void store_buff(const char *bytes, size_t n) { collected.append(bytes, n); }
// The swap hands the collected text over without copying it and leaves the collector empty, so no
// command's output is kept in memory after its result is taken.
static std::string recall_buff(void) {
  std::string r;
  r.swap(collected);
  return r;
}

// `ok` reports only whether popen succeeded. A command that fails still gives ok = true with
// whatever it printed, since the status from pclose is dropped.
std::string do_system(const char *command, bool &ok) {
  clear_buff();
  flush_output();  // the command's output must not overtake ours
  FILE *p = popen(command, "r");
  if (!p) {
    ok = false;
    return std::string();
  }
  ok = true;
  char chunk[4096];
  int fd = fileno(p);
  for (;;) {
    // Reading the descriptor directly lets an interrupted read come back with EINTR, so a signal
    // is acted on while the command is still running. End of file (0) and other errors both end
    // the loop.
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      store_buff(chunk, (size_t)n);
    } else if (n < 0 && errno == EINTR) {
      if (signal_arrived) act_on_signal();
    } else {
      break;
    }
  }
  pclose(p);
  std::string r = recall_buff();
  // the result is a C string: output stops at an embedded zero byte
  size_t z = r.find('\0');
  // For example, the five bytes "ab\0cd" become "ab".
  if (z != std::string::npos) r.resize(z);
  return r;
}

// The result is the command's exit status as the shell reports it in $?:
// the exit code, or 128 plus the signal number for a command killed by a
// signal; -1 if no shell could be started.
int do_system2(const char *command) {
  flush_output();
  if (curinized) terminal_shell_mode();
  int status = system(command);
  // The terminal goes back to program mode before a pending signal is acted on, so the handler
  // finds the screen in the state it had before the command.
  if (curinized) terminal_program_mode();
  if (signal_arrived) act_on_signal();
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A shell ended by signal 9 gives 137; one that exits with code 3 gives 3 above.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

// ---------------------------------------------------------------- wait and bell

void run::mywait(Command *) {
  double x = pop(stNUMBER)->value;
  if (!(x > 0)) return;        // negative and NaN wait nothing
  if (x > 1e9) x = 1e9;        // about 31 years: keeps the time arithmetic in range
  flush_output();
  struct timespec now, end;
  clock_gettime(CLOCK_MONOTONIC, &now);
  double whole = std::floor(x);
  end.tv_sec = now.tv_sec + (time_t)whole;
  end.tv_nsec = now.tv_nsec + (long)((x - whole) * 1e6) * 1000;  // microseconds, truncated
  // Both parts are below one second, so a single carry is enough: 500000000 ns now plus a wait of
  // 2.75 gives 1250000000, which becomes one more second and 250000000 ns.
  if (end.tv_nsec >= 1000000000L) {
    end.tv_sec++;
    end.tv_nsec -= 1000000000L;
  }
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    // What is left is worked out afresh from the fixed end time on each pass, so wakeups never
    // lengthen the wait. A negative nanosecond difference is fine: 1 s and -300000000 ns give
    // 700000 us.
    long long left_us = (long long)(end.tv_sec - now.tv_sec) * 1000000LL + (end.tv_nsec - now.tv_nsec) / 1000;
    if (left_us <= 0) break;
    if (signal_arrived) act_on_signal();
    if (endreason) break;
    // the signal pipe wakes the wait even for a signal that came just before it
    fd_set fds;
    // Without a signal pipe the set stays empty and select serves as a plain timer.
    FD_ZERO(&fds);
    int nfds = 0;
    if (signal_pipe[0] >= 0) {
      FD_SET(signal_pipe[0], &fds);
      nfds = signal_pipe[0] + 1;
    }
    struct timeval tv;
    // tv_usec must stay below one million, hence the split: 2500000 us becomes 2 s and 500000 us.
    tv.tv_sec = (time_t)(left_us / 1000000LL);
    tv.tv_usec = (suseconds_t)(left_us % 1000000LL);
    int r = select(nfds, nfds ? &fds : nullptr, nullptr, nullptr, &tv);
    if (r > 0 || (r < 0 && errno == EINTR)) {
      // Bytes left in the pipe would make the next select return at once and turn the wait into a
      // busy loop. The signal itself is handled at the top of the next pass.
      drain_signal_pipe();
      continue;
    }
    // A timeout (0) goes round once more and ends at the deadline check; only a real select error
    // gives up early.
    if (r < 0) break;
  }
}

void run::mybell(Command *) {
  // Text printed before the bell must show before it sounds.
  flush_output();
  zi_beep();
}

// ---------------------------------------------------------------- peek and poke

static void lower_in_place(char *s) {
  // Works on ASCII letters only, whatever the locale, and changes the caller's buffer.
  for (; *s; s++)
    if (*s >= 'A' && *s <= 'Z') *s = (char)(*s - 'A' + 'a');
}

namespace {

template <class F>
struct PeekKey {
  std::string key;
  F fn;
};
std::vector<PeekKey<peek_metric_fn>> peek_metrics;
std::vector<PeekKey<peek_text_fn>> peek_texts;

}  // namespace

// Keys are appended without a check for duplicates; the lookup takes the first match, so the
// earliest registration wins.
void set_peek_metric(const char *key, peek_metric_fn fn) { peek_metrics.push_back({key, fn}); }

void set_peek_text(const char *key, peek_text_fn fn) { peek_texts.push_back({key, fn}); }

double peek(char *key, Command *cmd) {
  lower_in_place(key);
  if (!strcmp(key, "screenheight")) return terminal_lines();
  if (!strcmp(key, "screenwidth")) return terminal_columns();
  // Registered keys come after the two screen sizes but before the remaining names, so a
  // registered "version" would hide the one below.
  for (const auto &m : peek_metrics)
    if (m.key == key) return m.fn(zub);
  // Counts the arguments still left: each one fetched through peek2 lowers it.
  if (!strcmp(key, "argument") || !strcmp(key, "arguments")) return zubargc;
  if (!strcmp(key, "version")) return strtod(ZUB_VERSION, nullptr);
  if (!strcmp(key, "error")) return errorcode;
  if (!strcmp(key, "read_controls")) return read_controls ? 1 : 0;
  if (!strcmp(key, "isbound")) return is_bound;
  if (key[0] == '#')
    error(L_ERROR, "don't use quotes when peeking into a file");
  else
    error(L_ERROR, "invalid peek");
  return 0;
}

static const char *level_word(int level) {
  switch (level) {
    case L_DEBUG: return "debug";
    case L_NOTE: return "note";
    case L_WARNING: return "warning";
    case L_ERROR: return "error";
    case L_FATAL: return "fatal";
    case L_INFO: return "info";
    case L_DUMP: return "dump";
    default: return "";
  }
}

// Hands out the next program argument and drops it from zubargv.
static std::string next_argument(void) {
  if (zubargc <= 0 || !zubargv) return std::string();
  std::string word = zubargv[0] ? zubargv[0] : "";
  my_free(zubargv[0]);
  // The ranges overlap, so memmove is required. With a, b, c the array becomes b, c and then null;
  // with one argument nothing is moved.
  memmove(zubargv, zubargv + 1, (size_t)(zubargc - 1) * sizeof(char *));
  zubargc--;
  zubargv[zubargc] = nullptr;
  return word;
}

std::string peek2(char *key, Command *cmd) {
  lower_in_place(key);
  if (!strcmp(key, "infolevel")) return level_word(infolevel);
  if (!strcmp(key, "error")) return errorstring ? errorstring : "";
  if (!strcmp(key, "library"))
    return cmd && cmd->lib && cmd->lib->short_name ? cmd->lib->short_name : "main";
  if (!strcmp(key, "os")) return "BeOS";
  if (!strcmp(key, "directory")) return appdirectory;
  for (const auto &t : peek_texts)
    if (t.key == key) return t.fn();
  if (!strcmp(key, "argument") || !strcmp(key, "arguments")) return next_argument();
  error(L_ERROR, "invalid peek");
  return std::string();
}

// Only the key is lowercased; the variable name is looked up as given. An unset variable and an
// empty one both give an empty string.
std::string peek3(char *key, const char *name) {
  lower_in_place(key);
  if (!strcmp(key, "env") || !strcmp(key, "environment")) {
    const char *v = getenv(name);
    return v ? v : "";
  }
  error(L_ERROR, "invalid peek");
  return std::string();
}

void run::poke(Command *c) {
  bool is_string = c->iarg2 == 's';
  // The value was pushed after the key, so it has to be popped first, with the type that iarg2
  // announces.
  StackEntry *v = pop(is_string ? stSTRING : stNUMBER);
  const char *sval = is_string && v->text ? (const char *)v->text : "";
  double nval = v->value;
  StackEntry *k = pop(stSTRING);
  // The literal is never written to: lower_in_place stops at once on an empty string.
  char *key = k->text ? (char *)k->text : (char *)"";
  lower_in_place(key);
  if (is_string && !strcmp(key, "dump")) {
    if (!strcmp(sval, "symbols")) {
      dump_sym();
      return;
    }
    if (!strcmp(sval, "sub") || !strcmp(sval, "subs") || !strcmp(sval, "subroutine") ||
        !strcmp(sval, "subroutines")) {
      dump_sub(0);
      return;
    }
  } else if (is_string && !strcmp(key, "infolevel")) {
    // Only the first letter counts, so "Warning" and "w" are the same. An empty string yields a
    // zero byte and ends in the error.
    char ch = sval[0];
    if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
    int level;
    switch (ch) {
      case 'd': level = L_DEBUG; break;
      case 'n': level = L_NOTE; break;
      case 'w': level = L_WARNING; break;
      case 'e': level = L_ERROR; break;
      case 'f': level = L_FATAL; break;
      default: error(L_ERROR, "invalid infolevel"); return;
    }
    infolevel = level;
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("switching infolevel to '%c'", ch));
    return;
  } else if (is_string && !strcmp(key, "stdout")) {
    // Output still pending in the interpreter goes first, since the text below is written straight
    // to stdout.
    flush_output();
    fputs(sval, stdout);
    fflush(stdout);
    return;
  } else if (!is_string && !strcmp(key, "read_controls")) {
    read_controls = nval != 0 ? 1 : 0;
    return;
  }
  // Also reached by a known key with the wrong value type, and by "dump" with an unknown topic.
  if (key[0] == '#')
    error(L_ERROR, "don't use quotes when poking into file");
  else
    error(L_ERROR, "invalid poke");
}
