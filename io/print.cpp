// PRINT and the current stream: switching streams around a statement, the
// direction check, the number spacing rule and the writing of one string.
#include <climits>
#include <cmath>
#include <cstring>
#include <stdio_ext.h>

#include "io.h"
#include "../builtins/builtins.h"
#include "../engine/handlers.h"

int currstr = STDIO_STREAM;
FILE *cinstr, *coutstr;
char last = 'n';
int prompted;

static int magnitude(int n) { return n == INT_MIN ? INT_MAX : (n < 0 ? -n : n); }

void myswitch(int n) {
  currstr = n;
  int a = magnitude(n);
  if (badstream(a, 0)) return;
  if (a == STDIO_STREAM) {
    cinstr = stdin;
    coutstr = stdout;
    return;
  }
  cinstr = coutstr = nullptr;
  if (n <= 0)
    coutstr = streams[a];
  else
    cinstr = streams[a];
}

// The stream checkstream found usable last and the stream table then: while
// neither changes, the stream is still usable and cinstr or coutstr still
// names its file.
static int checked_stream;
static unsigned checked_epoch;

bool checkstream(void) {
  if (currstr == checked_stream && stream_epoch == checked_epoch) return true;
  int a = magnitude(currstr);
  if (a == STDIO_STREAM) return true;
  if (a < 1 || a > MAX_STREAM) return false;  // already reported by myswitch
  if (currstr > 0) {
    if (!(stream_modes[a] & smREAD)) {
      error(L_ERROR, strf("stream %d not open for reading", a));
      return false;
    }
  } else if (!(stream_modes[a] & smWRITE)) {
    error(L_ERROR, strf("stream %d not open for writing or printing", a));
    return false;
  }
  // The number may have been closed and opened again since the switch (by a
  // function called inside the statement): use the file it names now.
  if (currstr > 0)
    cinstr = streams[a];
  else
    coutstr = streams[a];
  checked_stream = currstr;
  checked_epoch = stream_epoch;
  return true;
}

// Writes text to the current stream, checked already by checkstream.
static void emit(const char *text, size_t len) {
  if (curinized && magnitude(currstr) == STDIO_STREAM) {
    terminal_add(text, len);
  } else if (coutstr) {
    note_output_target(coutstr);
    write_checked(coutstr, text, len);
  }
  prompted = 1;
}

void onestring_n(const char *text, size_t len) {
  if (checkstream()) emit(text, len);
}

void onestring(const char *text) { onestring_n(text, strlen(text)); }

// Writes the text PRINT gives a number into buf (at least 40 bytes) and
// returns its length: whole numbers of 32 bits by their digits, without a
// formatting pass, everything else as %g.
static size_t number_chars(char *buf, double x, bool space) {
  char *p = buf;
  if (space) *p++ = ' ';
  long v = 0;
  if (x > -2147483648.0 && x < 2147483647.0 && (double)(v = (long)x) == x) {
    unsigned long u = v < 0 ? (unsigned long)-v : (unsigned long)v;
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char *d = digits + sizeof digits;
    while (u >= 10) {  // two digits at a time, from the right
      unsigned k = (unsigned)(u % 100) * 2;
      u /= 100;
      *--d = pairs[k + 1];
      *--d = pairs[k];
    }
    if (u || d == digits + sizeof digits) *--d = (char)('0' + u);
    if (v < 0) *p++ = '-';
    size_t n = (size_t)(digits + sizeof digits - d);
    memcpy(p, d, n);
    p += n;
    *p = 0;
    return (size_t)(p - buf);
  }
  int n = snprintf(p, 32, "%g", unsigned_nan(x));
  return (size_t)(p - buf) + (size_t)(n < 0 ? 0 : n);
}

std::string number_text(double x, bool space) {
  char buf[48];
  size_t n = number_chars(buf, x, space);
  return std::string(buf, n);
}

void run::print(Command *c) {
  if (!checkstream()) return;
  switch (c->iarg2) {
    case 'd': {
      double x = pop(stNUMBER)->value;
      char buf[48];
      emit(buf, number_chars(buf, x, last == 'd'));
      last = 'd';
      break;
    }
    case 's': {
      StackEntry *e = pop(stSTRING);
      const char *text = e->text ? (const char *)e->text : "";
      emit(text, strlen(text));
      last = 's';
      break;
    }
    case 't':
      emit("\t", 1);
      last = 't';
      break;
    case 'n':
      if (curinized && coutstr == stdout)
        terminal_newline();
      else
        emit("\n", 1);
      last = 'n';
      break;
    case 'u':
    case 'U': {
      std::string seps;
      bool with_seps = c->iarg2 == 'U';
      if (with_seps) {
        StackEntry *e = pop(stSTRING);
        seps = e->text ? (const char *)e->text : "";
      }
      StackEntry *f = pop(stSTRING);
      std::string format = f->text ? (const char *)f->text : "";
      double x = pop(stNUMBER)->value;
      std::string out;
      if (!myformat(out, x, format.c_str(), with_seps ? seps.c_str() : nullptr)) {
        error(L_ERROR, strf("'%s' is not a valid format", format.c_str()));
      } else {
        if (last == 'd') out.insert(0, " ");
        onestring(out.c_str());
      }
      last = 'd';
      break;
    }
    default:
      error(L_ERROR, strf("unknown print item kind %d", c->iarg2));
      break;
  }
}

void run::pushstream(Command *c) {
  int n = to_int(pop(stNUMBER)->value);
  if (badstream(n, 0)) {
    push_number(currstr);  // keeps the stack balanced for the restore
    return;
  }
  if (n != STDIO_STREAM) flush_console();  // the console output comes first
  if (!c->iarg1) n = -n;
  push_number(currstr);
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("pushing %d on stack, switching to %d", currstr, n));
  myswitch(n);
}

void run::popstream(Command *) {
  int n = to_int(pop(stNUMBER)->value);
  if (infolevel >= L_DEBUG) error(L_DEBUG, strf("popping %d from stack, switching to it", n));
  myswitch(n);
}

void run::onestring_command(Command *c) { onestring(c->operand ? (const char *)c->operand : ""); }

