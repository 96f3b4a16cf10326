// INPUT and LINE INPUT: console lines (plain or through the terminal), one
// character at a time from the console or a file, items split at blanks.
#include <cstring>
#include <stdio_ext.h>

#include "io.h"
#include "../engine/handlers.h"

static char linebuffer[10000];
static char *currchar;  // next unread character of linebuffer, or null

void input_initialize(void) {
  linebuffer[0] = 0;
  currchar = nullptr;
}

bool console_line_pending(void) { return currchar && *currchar; }

static void readline(void) {
  linebuffer[0] = 0;
  flush_streams();
  if (curinized) {
    std::string s;
    terminal_getline(s, sizeof linebuffer - 2);
    s += '\n';
    memcpy(linebuffer, s.data(), s.size());
    linebuffer[s.size()] = 0;
  } else {
    if (!stdin_has_buffered()) wait_readable(0);
    if (!fgets(linebuffer, (int)sizeof linebuffer, stdin)) {
      linebuffer[0] = 0;
      clearerr(stdin);
    }
  }
  currchar = linebuffer;
  prompted = 0;
}

// The next character of the current input; 0 for a newline, the end of the
// line buffer and the end of a file. Control characters are skipped unless
// they were asked for.
static int onechar(void) {
  for (;;) {
    int ch;
    if (cinstr == stdin) {
      if (!currchar || !*currchar) readline();
      ch = (unsigned char)*currchar;
      if (ch) currchar++;
    } else if (cinstr) {
      ch = getc_unlocked(cinstr);  // only the program's thread reads its files
      if (ch == EOF) return 0;
    } else {
      return 0;
    }
    if (ch == '\n' || ch == 0) return 0;
    if (!read_controls && ch != '\t' && (ch < 32 || ch == 127)) continue;
    return ch;
  }
}

static void backchar(int ch) {
  if (cinstr == stdin) {
    if (currchar && currchar > linebuffer) currchar--;
  } else if (cinstr) {
    ungetc(ch, cinstr);
  }
}

static bool blank(int ch) { return ch == ' ' || ch == '\t'; }

static void push_item(int kind, const std::string &item) {
  if (kind == 's') {
    push_string_copy(item.c_str());
    return;
  }
  double v = 0;
  if (sscanf(item.c_str(), "%lf", &v) != 1) v = 0;
  push_number(v);
}

void run::myread(Command *c) {
  bool line = c->iarg1 != 0;
  int kind = c->iarg2;
  std::string item;
  if (!checkstream()) {
    push_item(kind, item);
    return;
  }
  if (cinstr != stdin && __fpending(stdout)) fflush(stdout);
  if (line && cinstr && cinstr != stdin) {
    // a line of a file, read straight from the stream's buffer: the same
    // bytes as onechar gives, up to the same length
    FILE *f = cinstr;
    for (;;) {
      int ch = getc_unlocked(f);
      if (ch == EOF || ch == '\n' || ch == 0) break;
      if (!read_controls && ch != '\t' && (ch < 32 || ch == 127)) continue;
      if (item.size() + 1 >= sizeof linebuffer) {
        ungetc(ch, f);
        break;
      }
      item.push_back((char)ch);
    }
    push_item(kind, item);
    return;
  }
  if (!line) {
    int ch;
    do ch = onechar();
    while (blank(ch));
    if (!ch) {
      push_item(kind, item);
      return;
    }
    backchar(ch);
  }
  int end;
  for (;;) {
    end = onechar();
    item.push_back((char)end);
    if (!end || (!line && blank(end)) || item.size() >= sizeof linebuffer) break;
  }
  item.pop_back();
  if (end) backchar(end);
  if (!line && end) {
    int ch;
    do ch = onechar();
    while (blank(ch));
    if (ch) backchar(ch);
  }
  push_item(kind, item);
}

void run::chkprompt(Command *) {
  if (cinstr == stdin && !console_line_pending() && !prompted) onestring("?");
}
