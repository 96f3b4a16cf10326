// INPUT and LINE INPUT: console lines (plain or through the terminal), one
// character at a time from the console or a file, items split at blanks.
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// A whole number of up to 15 digits with an optional sign, converted
// exactly (as strtod would: every such number is a double); false for any
// other text.
static bool whole_number(const std::string &item, double &v) {
  size_t i = (!item.empty() && (item[0] == '-' || item[0] == '+')) ? 1 : 0;
  size_t digits = item.size() - i;
  if (digits < 1 || digits > 15) return false;
  long long n = 0;
  for (size_t k = i; k < item.size(); k++) {
    unsigned d = (unsigned char)item[k] - '0';
    if (d > 9) return false;
    n = n * 10 + d;
  }
  v = item[0] == '-' ? -(double)n : (double)n;
  return true;
}

static void push_item(int kind, const std::string &item) {
  if (kind == 's') {
    char *copy = (char *)my_malloc(item.size() + 1);
    memcpy(copy, item.c_str(), item.size() + 1);
    push_string_owned(copy);
    return;
  }
  // An item of digits, signs, points and exponents only reads the same by
  // strtod as by sscanf; the others (hexadecimal, inf, nan with their
  // partial forms, which the two read differently) go through sscanf.
  const char *text = item.c_str();
  double v = 0;
  if (!whole_number(item, v)) {
    if (!item.empty() && item.find_first_not_of("0123456789.eE+-") == std::string::npos) {
      char *end;
      v = strtod(text, &end);
      if (end == text) v = 0;
    } else if (sscanf(text, "%lf", &v) != 1) {
      v = 0;
    }
  }
  push_number(v);
}

// The longest item or line kept; the byte after it stays unread.
static const size_t MAX_ITEM = sizeof linebuffer - 1;

// The first byte from p on, before e, below `lowest` or DEL: where a run of
// plain text ends (a line end, a control character, with lowest 33 a blank).
static const unsigned char *plain_end(const unsigned char *p, const unsigned char *e, unsigned lowest) {
#ifdef __SSE2__
  // sixteen bytes at a time: a byte is below lowest when the larger of it
  // and lowest - 1 is lowest - 1
  const __m128i low = _mm_set1_epi8((char)(lowest - 1)), del = _mm_set1_epi8(127);
  while (e - p >= 16) {
    __m128i x = _mm_loadu_si128((const __m128i *)p);
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, low), low), _mm_cmpeq_epi8(x, del));
    unsigned mask = (unsigned)_mm_movemask_epi8(stop);
    if (mask) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < e && *p >= lowest && *p != 127) p++;
  return p;
}

// Appends the bytes from the stream's buffer up to the first one that may
// end the item or be dropped (a line end, a control character, with
// blank_ends a blank), without taking that one; at most up to MAX_ITEM.
// The one-character reads then handle that byte as onechar would.
static void take_plain(FILE *f, std::string &item, bool blank_ends) {
  const unsigned char *p = (const unsigned char *)f->_IO_read_ptr;
  const unsigned char *e = (const unsigned char *)f->_IO_read_end;
  if (!p || p >= e || item.size() >= MAX_ITEM) return;
  size_t room = MAX_ITEM - item.size();
  if ((size_t)(e - p) > room) e = p + room;
  const unsigned char *q = plain_end(p, e, blank_ends ? 33 : 32);
  item.append((const char *)p, (size_t)(q - p));
  f->_IO_read_ptr = (char *)q;
}

// The next character of a file for an item or a line, as onechar gives it.
static int file_char(FILE *f) {
  for (;;) {
    int ch = getc_unlocked(f);  // only the program's thread reads its files
    if (ch == EOF || ch == '\n' || ch == 0) return 0;
    if (!read_controls && ch != '\t' && (ch < 32 || ch == 127)) continue;
    return ch;
  }
}

// A line of a file, read straight from the stream's buffer: the same bytes
// as onechar gives, up to the same length.
static void file_line(FILE *f, std::string &item) {
  for (;;) {
    take_plain(f, item, false);
    int ch = file_char(f);
    if (!ch) break;
    if (item.size() >= MAX_ITEM) {
      ungetc(ch, f);
      break;
    }
    item.push_back((char)ch);
  }
}

// Skips blanks and the control characters file_char drops; a line end
// among them is taken too. The next other byte stays unread.
static void skip_blanks(FILE *f) {
  for (;;) {
    const unsigned char *p = (const unsigned char *)f->_IO_read_ptr;
    if (!p || p >= (const unsigned char *)f->_IO_read_end) {
      int ch = file_char(f);  // refills the buffer
      if (!ch) return;
      if (!blank(ch)) {
        ungetc(ch, f);
        return;
      }
      continue;
    }
    int c = *p;
    if (c == '\n' || c == 0) {
      f->_IO_read_ptr++;
      return;
    }
    if (!blank(c) && (read_controls || (c >= 32 && c != 127))) return;
    f->_IO_read_ptr++;
  }
}

// An item of a file, as the console's reading below splits it: blanks
// before it are skipped (a line end there gives the empty item), the item
// ends at a blank or the line's end, and the blanks after it are skipped
// too, with the line end that follows them.
static void file_item(FILE *f, std::string &item) {
  int ch;
  do ch = file_char(f);
  while (blank(ch));
  if (!ch) return;
  for (;;) {
    if (item.size() >= MAX_ITEM) {
      ungetc(ch, f);  // the next item starts with it
      return;
    }
    item.push_back((char)ch);
    take_plain(f, item, true);
    ch = file_char(f);
    if (!ch) return;
    if (blank(ch)) break;
  }
  skip_blanks(f);
}

// A line of a file that ends within the stream's buffer in plain bytes
// (no control characters, within MAX_ITEM) is pushed straight from there,
// its newline taken; false leaves the stream as it was, for file_line.
static bool buffered_line(FILE *f) {
  const unsigned char *p = (const unsigned char *)f->_IO_read_ptr;
  const unsigned char *e = (const unsigned char *)f->_IO_read_end;
  if (!p || p >= e) return false;
  if ((size_t)(e - p) > MAX_ITEM + 1) e = p + MAX_ITEM + 1;
  const unsigned char *q = plain_end(p, e, 32);
  if (q >= e || *q != '\n') return false;
  size_t n = (size_t)(q - p);
  char *copy = (char *)my_malloc(n + 1);
  memcpy(copy, p, n);
  copy[n] = 0;
  f->_IO_read_ptr = (char *)q + 1;
  push_string_owned(copy);
  return true;
}

// An item of a file that lies within the stream's buffer among plain bytes
// and blanks is taken straight from there, as file_item takes it: the
// blanks before it, the item, the blanks after it and a line end that
// follows them. Anything else (a control character, a zero byte, the
// buffer's end, an item near the longest length) leaves the stream as it
// was and returns false, for file_item.
static bool buffered_item(FILE *f, int kind) {
  const unsigned char *p = (const unsigned char *)f->_IO_read_ptr;
  const unsigned char *e = (const unsigned char *)f->_IO_read_end;
  if (!p || p >= e) return false;
  while (p < e && blank(*p)) p++;
  if (p >= e) return false;
  const unsigned char *start = p, *next;
  if (*p == '\n') {
    next = p + 1;  // a line end among the blanks: the empty item
  } else {
    const unsigned char *limit = (size_t)(e - p) > MAX_ITEM - 1 ? p + MAX_ITEM - 1 : e;
    p = plain_end(p, limit, 33);
    if (p == start || p >= limit || !(blank(*p) || *p == '\n')) return false;
    const unsigned char *r = p;
    while (r < e && blank(*r)) r++;
    if (r >= e) return false;
    if (*r == '\n')
      next = r + 1;
    else if (*r > 32 && *r != 127)
      next = r;
    else
      return false;
  }
  std::string item((const char *)start, (size_t)(p - start));  // empty at a line end
  f->_IO_read_ptr = (char *)next;
  push_item(kind, item);
  return true;
}

void run::myread(Command *c) {
  bool line = c->iarg1 != 0;
  int kind = c->iarg2;
  std::string item;
  if (!checkstream()) {
    push_item(kind, item);
    return;
  }
  if (cinstr != stdin) flush_console();
  if (cinstr && cinstr != stdin) {
    if (line ? kind == 's' && buffered_line(cinstr) : buffered_item(cinstr, kind)) return;
    if (line)
      file_line(cinstr, item);
    else
      file_item(cinstr, item);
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
