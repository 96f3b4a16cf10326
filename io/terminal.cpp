// The full-screen text terminal: start-up and colours, cursor movement and
// attributes, output and line input on the screen, and leaving the screen.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <term.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include <termios.h>
#include <unistd.h>

#include "io.h"
#include "../builtins/builtins.h"
#include "../engine/handlers.h"

int curinized;
static short stdfc = 1, stdbc = 0;  // the terminal's default colours, as colour numbers
static bool colours;                 // colour pairs are in use

// What restores the user's terminal from a signal handler: the modes saved
// before the screen started and the control sequences that leave it.
static struct termios shell_modes;
static bool shell_modes_saved;
static char leave_sequence[512];
static size_t leave_length;
static volatile sig_atomic_t screen_left;  // endwin has run for good

static const short curses_colour[8] = {COLOR_BLACK, COLOR_WHITE, COLOR_RED,  COLOR_BLUE,
                                       COLOR_GREEN, COLOR_YELLOW, COLOR_CYAN, COLOR_MAGENTA};
static const char *const colour_names[8] = {"black", "white", "red", "blue", "green", "yellow", "cyan", "magenta"};
static const char *const colour_shorts[8] = {"Bla", "Whi", "Red", "Blu", "Gre", "Yel", "Cya", "Mag"};

int name2yc(char *name) {
  for (char *p = name; *p; p++) *p = (char)tolower((unsigned char)*p);
  for (int i = 0; i < 8; i++)
    if (!strcmp(name, colour_names[i]) || (strlen(name) == 3 && !strncmp(name, colour_names[i], 3))) return i;
  return -1;
}

static short yc2oc(int yc) { return (yc >= 0 && yc < 8) ? curses_colour[yc] : COLOR_WHITE; }

static int oc2yc(short oc) {
  for (int i = 0; i < 8; i++)
    if (curses_colour[i] == oc) return i;
  return -1;
}

const char *yc2short(int yc) { return (yc >= 0 && yc < 8) ? colour_shorts[yc] : "***"; }

static void initcol(void) {
  static int first = 1;
  if (!first) return;
  first = 0;
  colours = has_colors();
  if (!colours) return;
  start_color();
  for (int f = 0; f < 8; f++)
    for (int b = 0; b < 8; b++)
      if (f || b) init_pair((short)(f * 8 + b), yc2oc(f), yc2oc(b));
  if (can_change_color()) init_color(COLOR_YELLOW, 1000, 1000, 0);
  short fc = COLOR_WHITE, bc = COLOR_BLACK;
  pair_content(0, &fc, &bc);
  int f = oc2yc(fc), b = oc2yc(bc);
  stdfc = (short)(f < 0 ? 1 : f);
  stdbc = (short)(b < 0 ? 0 : b);
  wbkgdset(stdscr, COLOR_PAIR(stdfc * 8 + stdbc));
}

static void add_capability(const char *cap) {
  char *s = tigetstr(cap);
  if (!s || s == (char *)-1) return;
  size_t n = strlen(s);
  if (leave_length + n >= sizeof leave_sequence) return;
  memcpy(leave_sequence + leave_length, s, n);
  leave_length += n;
}

// A signal whose action would end the process at once first gives the user
// the terminal back, then ends it as it would have.
static void restore_and_reraise(int sig) {
  terminal_emergency_restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Guards every such signal that has no handler of its own; those the program
// handles (on interrupt) end through the normal exit path instead.
static void guard_signals(void) {
  static const int sigs[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGABRT, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
  for (int sig : sigs) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = restore_and_reraise;
    sigaction(sig, &sa, nullptr);
  }
}

void curinit(void) {
  if (curinized) return;
  flush_streams();
  guard_signals();
  shell_modes_saved = tcgetattr(0, &shell_modes) == 0;
  // The terminal's character set comes from the environment's locale, so
  // that UTF-8 text is shown as such and a typed character arrives whole.
  // Only the character classes: numbers keep their one format.
  setlocale(LC_CTYPE, "");
  if (!newterm(nullptr, stdout, stdin)) {
    error(L_ERROR, strf("couldn't start the text terminal (TERM is '%s')", getenv("TERM") ? getenv("TERM") : ""));
    return;
  }
  initcol();
  wsetscrreg(stdscr, 0, LINES - 1);
  scrollok(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  curs_set(0);
  cbreak();
  noecho();
  set_escdelay(25);
  def_prog_mode();
  leave_length = 0;
  add_capability("sgr0");
  add_capability("cnorm");
  add_capability("rmkx");
  add_capability("rmcup");
  curinized = 1;
}

int terminal_lines(void) { return curinized ? LINES : 0; }
int terminal_columns(void) { return curinized ? COLS : 0; }
int terminal_cursor_row(void) { return curinized ? getcury(stdscr) : -1; }

// Back to the user's modes for text written outside the screen (messages,
// shell commands); the real cursor is put where the screen's cursor is, so
// that such text appears there.
void terminal_shell_mode(void) {
  if (!curinized) return;
  leaveok(stdscr, FALSE);
  wrefresh(stdscr);
  leaveok(stdscr, TRUE);
  reset_shell_mode();
  guard_signals();  // a handler reset after its first signal is guarded again
}

void terminal_program_mode(void) {
  if (curinized) reset_prog_mode();
}

void terminal_end(void) {
  if (!curinized) return;
  endwin();
  screen_left = 1;
  fflush(stdout);
}

// Signal context: write() and tcsetattr() only.
void terminal_emergency_restore(void) {
  if (!curinized || screen_left) return;
  const char *p = leave_sequence;
  size_t n = leave_length;
  while (n) {
    ssize_t w = write(1, p, n);
    if (w <= 0) break;
    p += w;
    n -= (size_t)w;
  }
  if (shell_modes_saved) tcsetattr(0, TCSANOW, &shell_modes);
}

// ------------------------------------------------------------ output

// The text curses is given holds only whole characters of the locale's
// encoding: curses drops the character that follows a byte sequence it
// cannot read, so each such byte is shown as a replacement mark instead.
// A character split across two prints (its bytes printed one by one) is
// held back until its last byte comes.
static std::string held_bytes;

static std::string readable_text(const char *text, size_t len) {
  static std::string mark;
  if (mark.empty()) {
    char buf[MB_LEN_MAX];
    mbstate_t st = mbstate_t();
    size_t n = wcrtomb(buf, L'\xfffd', &st);
    mark = n == (size_t)-1 ? std::string("?") : std::string(buf, n);
  }
  std::string in;
  in.swap(held_bytes);
  in.append(text, len);
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    if ((unsigned char)in[i] < 0x80) {
      out.push_back(in[i++]);
      continue;
    }
    mbstate_t st = mbstate_t();
    wchar_t wc;
    size_t n = mbrtowc(&wc, in.data() + i, in.size() - i, &st);
    if (n == (size_t)-2) {
      held_bytes.assign(in, i, std::string::npos);
      break;
    }
    if (n == (size_t)-1 || n == 0) {
      out += mark;
      i++;
      continue;
    }
    out.append(in, i, n);
    i += n;
  }
  return out;
}

void terminal_add(const char *text, size_t len) {
  if (!curinized) return;
  std::string whole;
  bool plain = held_bytes.empty();
  for (size_t i = 0; plain && i < len; i++) plain = (unsigned char)text[i] < 0x80;
  if (!plain && MB_CUR_MAX > 1) {
    whole = readable_text(text, len);
    text = whole.data();
    len = whole.size();
  }
  while (len) {
    int part = len > 4096 ? 4096 : (int)len;
    waddnstr(stdscr, text, part);
    text += part;
    len -= (size_t)part;
  }
  wrefresh(stdscr);
}

void terminal_newline(void) {
  int row = getcury(stdscr);
  if (row >= LINES - 1) {
    wscrl(stdscr, 1);
    row = LINES - 2;
  }
  wmove(stdscr, row + 1, 0);
  wrefresh(stdscr);
}

void terminal_reset_attributes(void) {
  if (!curinized) return;
  if (colours)
    wattrset(stdscr, COLOR_PAIR(stdfc * 8 + stdbc));
  else
    wattrset(stdscr, A_NORMAL);
}


void terminal_getline(std::string &out, size_t max) {
  out.clear();
  std::vector<size_t> sizes;  // bytes of each character typed, for corrections
  std::vector<int> widths;    // and the columns each one took
  leaveok(stdscr, FALSE);
  curs_set(1);
  wrefresh(stdscr);
  for (;;) {
    int ch = terminal_key(-1);
    if (ch == ERR) break;
    if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) break;
    if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
      if (out.empty()) continue;
      out.resize(out.size() - sizes.back());
      int cols = widths.back();
      sizes.pop_back();
      widths.pop_back();
      for (int i = 0; i < cols; i++) {
        int y = getcury(stdscr), x = getcurx(stdscr);
        if (x > 0) {
          x--;
        } else if (y > 0) {
          y--;
          x = COLS - 1;
        }
        mvwaddch(stdscr, y, x, ' ');
        wmove(stdscr, y, x);
      }
      wrefresh(stdscr);
      continue;
    }
    if (ch >= TERMINAL_WIDE) {
      std::string text = key_name(ch);
      if (text.empty() || out.size() + text.size() > max) continue;
      out += text;
      sizes.push_back(text.size());
      int cols = wcwidth((wchar_t)(ch - TERMINAL_WIDE));
      widths.push_back(cols < 0 ? 0 : cols);
      waddnstr(stdscr, text.data(), (int)text.size());
      wrefresh(stdscr);
      continue;
    }
    if (ch >= 256 || out.size() >= max) continue;
    out.push_back((char)ch);
    sizes.push_back(1);
    widths.push_back(ch >= 32 && ch != 127 ? 1 : 0);
    if (ch >= 32 && ch != 127) {
      waddch(stdscr, (chtype)(unsigned char)ch);
      wrefresh(stdscr);
    }
  }
  curs_set(0);
  leaveok(stdscr, TRUE);
  terminal_newline();
}

// ------------------------------------------------------------ commands

void run::clearscreen(Command *) {
  curinit();
  if (!curinized) return;
  wclear(stdscr);
  wrefresh(stdscr);
}

void run::mymove(Command *) {
  int y = to_int(pop(stNUMBER)->value);
  int x = to_int(pop(stNUMBER)->value);
  if (y < 0) y = 0;
  if (x < 0) x = 0;
  if (!curinized) {
    error(L_ERROR, "need to call 'clear screen' first");
    return;
  }
  wmove(stdscr, y < LINES - 1 ? y : LINES - 1, x < COLS - 1 ? x : COLS - 1);
  wrefresh(stdscr);
}

static std::string pop_text(void) {
  StackEntry *e = pop(stSTRING);
  return e->text ? (const char *)e->text : "";
}

void run::colour(Command *c) {
  int kind = c->iarg1;
  if (kind == 0) {
    terminal_reset_attributes();
    return;
  }
  if (!curinized) {
    error(L_ERROR, "need to call 'clear screen' first");
    return;
  }
  if (kind == 1) {
    if (colours)
      wattrset(stdscr, COLOR_PAIR(stdbc * 8 + stdfc));
    else
      wattrset(stdscr, A_REVERSE);
    return;
  }
  std::string back = kind == 3 ? pop_text() : "";
  std::string fore = pop_text();
  if (!colours) {
    wattrset(stdscr, A_REVERSE);
    return;
  }
  int f = name2yc(&fore[0]);
  int b = kind == 3 ? name2yc(&back[0]) : stdbc;
  if (f < 0) {
    error(L_ERROR, strf("unknown foreground colour: '%s'", fore.c_str()));
    return;
  }
  if (b < 0) {
    error(L_ERROR, strf("unknown background colour: '%s'", back.c_str()));
    return;
  }
  wattrset(stdscr, COLOR_PAIR(f * 8 + b));
}

// ------------------------------------------------------------ screen strings

enum { MAX_SCREEN_CELLS = 1000000 };

std::string getchars(int x1, int y1, int x2, int y2) {
  long long ax = x1, bx = x2, ay = y1, by = y2;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  long long w = bx - ax + 1, h = by - ay + 1;
  if (w * h > MAX_SCREEN_CELLS) {
    error(L_ERROR, strf("screen region of %lld x %lld cells is too large", w, h));
    return "";
  }
  std::string out = strf("%lld,%lld:", w, h);
  out.reserve(out.size() + (size_t)(w * h) * 10);
  int cy = 0, cx = 0;
  if (curinized) getyx(stdscr, cy, cx);
  for (long long x = ax; x <= bx; x++) {
    for (long long y = ay; y <= by; y++) {
      if (!curinized || x < 0 || y < 0 || x >= COLS || y >= LINES) {
        out += " blbl";
        continue;
      }
      chtype cell = mvwinch(stdscr, (int)y, (int)x);
      int ch = (int)(cell & A_CHARTEXT);
      if (ch < 32 || ch > 126) ch = ' ';
      out += (char)ch;
      if (colours) {
        int pair = PAIR_NUMBER(cell);
        out += strf(":%s:%s,", yc2short(pair / 8), yc2short(pair % 8));
      } else {
        out += ":???:???,";
      }
    }
  }
  if (curinized) wmove(stdscr, cy, cx);
  out.pop_back();
  return out;
}

void run::putchars(Command *) {
  int y = to_int(pop(stNUMBER)->value);
  int x = to_int(pop(stNUMBER)->value);
  std::string s = pop_text();
  long long w, h;
  size_t offset;
  if (!parse_screen_header(s.c_str(), w, h, offset)) {
    error(L_ERROR, "illegal screen string");
    return;
  }
  if (!curinized) return;  // no screen: every position lies outside it
  const char *body = s.c_str() + offset;
  size_t len = s.size() - offset;
  long long first_col = x < 0 ? 0 : x, last_col = std::min<long long>((long long)x + w - 1, COLS - 1);
  long long first_row = y < 0 ? 0 : y, last_row = std::min<long long>((long long)y + h - 1, LINES - 1);
  scrollok(stdscr, FALSE);  // the lower right cell must not scroll the screen
  for (long long col = first_col; col <= last_col; col++) {
    for (long long row = first_row; row <= last_row; row++) {
      unsigned char ch = ' ';
      int f = 0, b = 0;
      screen_cell(body, len, (col - x) * h + (row - y), ch, f, b);
      if (colours) wattrset(stdscr, COLOR_PAIR(f * 8 + b));
      mvwaddch(stdscr, (int)row, (int)col, (chtype)ch);
    }
  }
  scrollok(stdscr, TRUE);
  terminal_reset_attributes();
  long long ey = (long long)y + h, ex = (long long)x + w;
  if (ey >= 0 && ey < LINES && ex >= 0 && ex < COLS) wmove(stdscr, (int)ey, (int)ex);
  wrefresh(stdscr);
}
