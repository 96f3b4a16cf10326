// Input/output declarations: the stream table, the current stream, console
// and file reading, the text terminal and the keyboard, shared within io/.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "../engine/zub.h"

void io_initialize(void);  // the stream table and the console's input
void input_initialize(void);

// Function codes computed by the I/O subsystem (stream queries, inkey$,
// terminal queries): pops nothing itself; `args` are the popped arguments in
// source order; pushes the one result.
void io_function(Command *cmd, int code, StackEntry **args, int nargs);

// ---------------------------------------------------------------- streams

enum {
  STDIO_STREAM = 1234,  // the console: standard input/output or the terminal
  MAX_STREAM = 124,     // highest stream number a program may use
  STREAM_TABLE = 128,
  smREAD = 1,
  smWRITE = 2
};

// What an OPEN command finds on the stack below the file name (its flags,
// iarg2): the stream number, the mode text.
enum { OPEN_NUMBER = 1, OPEN_MODE = 2 };

// fopen that refuses a folder (errno EISDIR): one opens for reading on
// Linux but yields no text.
FILE *open_file(const char *name, const char *mode);

extern FILE *streams[STREAM_TABLE];
extern int stream_modes[STREAM_TABLE];
extern int read_controls;  // input keeps control characters
extern unsigned stream_epoch;  // counts the openings and closings of streams

// True when n is neither the console nor 1..124. code 0 reports the error,
// otherwise the message goes to errorstring and errorcode becomes code.
bool report_bad_stream(int n, int code);  // true, after reporting n as above
inline bool badstream(int n, int code) {
  return n != STDIO_STREAM && (n < 1 || n > MAX_STREAM) && report_bad_stream(n, code);
}
double stream_tell(int n);  // tell(#n)
double peekfile(int n);     // peek(#n): the next byte, or -1 at the end
void set_stream_error(int code, const std::string &text);

// Output ordering: flushes standard output and any file stream with
// unwritten data, so that whatever observes the order sees it right.
void flush_streams(void);
// Flushes standard output when its buffer holds anything.
void flush_console(void);
// fwrite that reports a failed write ("could not write to ...") once per file
void write_through(FILE *f, const char *text, size_t len);
// Text that fits the stream's buffer is copied straight into it, as
// putc_unlocked does for one byte; a line-buffered or unbuffered stream
// keeps no room there (its write end stays at the write pointer), so it
// always goes through fwrite, which flushes at the newline.
inline void write_checked(FILE *f, const char *text, size_t len) {
  if (f->_IO_write_ptr && f->_IO_write_ptr < f->_IO_write_end &&
      len < (size_t)(f->_IO_write_end - f->_IO_write_ptr) && !(f->_flags & _IO_ERR_SEEN)) {
    memcpy(f->_IO_write_ptr, text, len);
    f->_IO_write_ptr += len;
    return;
  }
  write_through(f, text, len);
}
// flushes the console and every open output stream, reporting failures
void flush_at_end(void);
// The output target written last (null: none); its buffer may hold data.
extern FILE *output_target;
void switch_output_target(FILE *f);
// Called before writing to `f`: flushes the previously written target if it
// is a different one.
inline void note_output_target(FILE *f) {
  if (output_target != f) switch_output_target(f);
}

// Blocks until fd is readable; a signal that arrives meanwhile is acted on.
// Returns false when the wait failed for another reason.
bool wait_readable(int fd);
bool stdin_has_buffered(void);

// ---------------------------------------------------------------- print/input

extern int currstr;
extern FILE *cinstr, *coutstr;
extern char last;
extern int prompted;

void myswitch(int n);
bool checkstream(void);
void onestring(const char *text);
void onestring_n(const char *text, size_t len);
std::string number_text(double x, bool space);  // the text PRINT writes for a number

// ---------------------------------------------------------------- terminal

void curinit(void);
int terminal_lines(void);    // 0 before the terminal is initialised
int terminal_columns(void);  // 0 before the terminal is initialised
void terminal_add(const char *text, size_t len);  // at the cursor, then refresh
void terminal_newline(void);
// Line input with echo at the cursor into `out`, at most max characters.
void terminal_getline(std::string &out, size_t max);
int terminal_cursor_row(void);
void terminal_reset_attributes(void);  // as the end of a PRINT does

// colour names: number 0..7 or -1; lower-cases `name` in place
int name2yc(char *name);
const char *yc2short(int yc);

std::string inkey(double timeout);
// One key from the terminal, waiting at most `seconds` (negative: without
// limit); ERR when none came.
int terminal_key(double seconds);
// A console line read by INPUT still has characters the program has not taken.
bool console_line_pending(void);
std::string key_name(int code);
// Key codes from TERMINAL_WIDE on are characters beyond ASCII: the offset
// plus the character's code; their names are the character's bytes.
enum { TERMINAL_WIDE = 0x1000000 };
std::string getchars(int x1, int y1, int x2, int y2);

// Screen strings: "W,H:" and then W*H cells of ten characters.
bool parse_screen_header(const char *s, long long &w, long long &h, size_t &offset);
// Cell `index` of a screen string body of `len` bytes: false when the body is
// exhausted; otherwise the character and colour numbers (unknown: white).
bool screen_cell(const char *body, size_t len, long long index, unsigned char &ch, int &fg, int &bg);
