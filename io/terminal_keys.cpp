// The keyboard of the text terminal: inkey$ with and without a time-out,
// read in the interpreter itself, and the names of the keys.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>
#include <cwchar>
#include <poll.h>

#include "io.h"

// Names of the special keys, in the order of their indices below.
enum {
  kERROR, kUP, kDOWN, kLEFT, kRIGHT, kDEL, kINS, kCLEAR, kHOME, kEND,
  kF0, kBACKSPACE = kF0 + 25, kSCRNDOWN, kSCRNUP, kENTER, kESC, kTAB, kCOUNT
};
// A table of the compiler's making: a program that never reads a key
// pays nothing for it at start.
static const char *const keynames[] = {
    "error", "up", "down", "left", "right", "del", "ins", "clear", "home", "end",
    "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24",
    "backspace", "scrndown", "scrnup", "enter", "esc", "tab"};
static_assert(sizeof keynames / sizeof *keynames == kCOUNT, "one name for each key index");

std::string key_name(int code) {
  switch (code) {
    case KEY_UP: return keynames[kUP];
    case KEY_DOWN: return keynames[kDOWN];
    case KEY_LEFT: return keynames[kLEFT];
    case KEY_RIGHT: return keynames[kRIGHT];
    case KEY_HOME: return keynames[kHOME];
    case KEY_END: return keynames[kEND];
    case KEY_PPAGE: return keynames[kSCRNUP];
    case KEY_NPAGE: return keynames[kSCRNDOWN];
    case KEY_IC:
    case KEY_IL: return keynames[kINS];
    case KEY_DC:
    case 127: return keynames[kDEL];
    case KEY_BACKSPACE: return keynames[kBACKSPACE];
    case KEY_CLEAR: return keynames[kCLEAR];
    case KEY_ENTER:
    case 10: return keynames[kENTER];
    case 9: return keynames[kTAB];
    case 27: return keynames[kESC];
    default: break;
  }
  if (code >= KEY_F(0) && code <= KEY_F(24)) return keynames[kF0 + code - KEY_F(0)];
  if (code >= TERMINAL_WIDE) {
    // a character beyond ASCII, in the locale's encoding (UTF-8: its bytes)
    char buf[MB_LEN_MAX];
    mbstate_t st = mbstate_t();
    size_t n = wcrtomb(buf, (wchar_t)(code - TERMINAL_WIDE), &st);
    if (n != (size_t)-1) return std::string(buf, n);
    code -= TERMINAL_WIDE;
    return code < 256 ? std::string(1, (char)code) : "";
  }
  if (code >= 32 && code < 256 && code != 127) return std::string(1, (char)code);
  if (code >= 0 && code < 511) return strf("key%x", code);
  return "";
}

static double now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

static void pause_seconds(double s) {
  struct timespec ts = {(time_t)s, (long)((s - floor(s)) * 1e9)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    if (signal_arrived) act_on_signal();
}

// One key from the terminal, waiting at most `seconds` (negative: without
// limit); ERR when none came. Keys already taken in by curses come first.
// A character beyond ASCII comes as TERMINAL_WIDE plus its code.
int terminal_key(double seconds) {
  nodelay(stdscr, TRUE);
  double deadline = seconds < 0 ? -1 : now_seconds() + seconds;
  for (;;) {
    // whole characters: one multi-byte character is one key
    wint_t wc;
    int got = wget_wch(stdscr, &wc);
    if (got == KEY_CODE_YES) return (int)wc;
    if (got == OK) return wc < 128 ? (int)wc : TERMINAL_WIDE + (int)wc;
    int wait_ms = -1;
    if (deadline >= 0) {
      double left = deadline - now_seconds();
      if (left <= 0) return ERR;
      wait_ms = (int)ceil(left * 1000);
    }
    struct pollfd p = {0, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r < 0) {
      if (errno != EINTR) return ERR;
      if (signal_arrived) act_on_signal();
    } else if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
      return ERR;  // the terminal is gone
    }
  }
}

std::string inkey(double timeout) {
  if (std::isnan(timeout)) timeout = -1;
  if (timeout >= 0 && timeout < 0.01) timeout = 0.01;
  if (timeout > 1e7) timeout = 1e7;
  if (!curinized) {
    error(L_ERROR, "need to call 'clear screen' first");
    return "";
  }
  flush_streams();
  wrefresh(stdscr);
  double deadline = timeout < 0 ? -1 : now_seconds() + timeout;
  for (;;) {
    double left = -1;
    if (deadline >= 0) {
      left = deadline - now_seconds();
      if (left < 0) left = 0;
    }
    int ch = terminal_key(left);
    if (ch == ERR) return "";
    std::string name = key_name(ch);
    if (!name.empty()) {
      pause_seconds(0.02);
      return name;
    }
    if (deadline >= 0 && now_seconds() >= deadline) return "";
  }
}
