// The stream table: numbering and validation, OPEN, CLOSE, SEEK, EOF, TELL,
// single bytes in and out, the last stream error, and output ordering.
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io.h"
#include "../builtins/builtins.h"
#include "../engine/handlers.h"

// Keeps the program's numbered streams in parallel tables and runs the commands that work on them,
// taking operands from the stack and pushing results there. A mode of 0 marks a number as free, so
// the handlers test stream_modes before they touch streams. Each opening or closing advances
// stream_epoch, which makes checkstream look at the table again. Output stays buffered in at most
// one noted target, which is flushed before another file is written or operated on, so that
// effects appear in program order. OPEN and SEEK record failures through set_stream_error and push
// 0.
FILE *streams[STREAM_TABLE];
int stream_modes[STREAM_TABLE];
// Each open regular file's buffer: larger than stdio's default of one disk
// block, so that reading or writing many short lines takes few system
// calls. Pipes, terminals and devices keep stdio's own, which reads no
// further ahead than it did.
static char *stream_buffers[STREAM_TABLE];
static const size_t STREAM_BUFFER = 64 * 1024;
int read_controls;
unsigned stream_epoch;

FILE *output_target;


void io_initialize(void) {
  for (int i = 1; i < STREAM_TABLE; i++) {
    streams[i] = nullptr;
    stream_modes[i] = 0;
  }
  // Advancing the count also invalidates what checkstream remembered about the table before this
  // reset.
  stream_epoch++;
  streams[0] = stdin;
  stream_modes[0] = smREAD | smWRITE;
  output_target = nullptr;
  read_controls = 0;
  currstr = STDIO_STREAM;
  cinstr = stdin;
  coutstr = stdout;
  last = 'n';
  prompted = 0;
  input_initialize();
}

// ------------------------------------------------------------ write errors

// Each output file reports its first failed write once: the console as
// "standard output", the others by their stream number.
static bool console_failed;
static bool stream_failed[STREAM_TABLE];

static void report_write_error(FILE *f, int err) {
  int n = 0;
  if (f != stdout)
    for (int i = 1; i < STREAM_TABLE && !n; i++)
      if (streams[i] == f) n = i;
  // If the file is not in the table, n is still 0; slot 0 then only gives the reference something
  // to bind to, and the function returns below without a report.
  bool &reported = f == stdout ? console_failed : stream_failed[n];
  // Cleared even when nothing is reported: write_through takes a set error flag for a new failure,
  // and write_checked avoids its fast path while the flag is set.
  clearerr(f);
  if (reported || (f != stdout && !n)) return;
  reported = true;
  std::string what = f == stdout ? std::string("standard output") : strf("stream %d", n);
  error(L_ERROR, strf("could not write to %s: %s", what.c_str(), strerror(err ? err : EIO)));
}

void write_through(FILE *f, const char *text, size_t len) {
  // A stale errno would put the wrong reason in the message; if it is still 0 after a failure, the
  // report falls back to EIO.
  errno = 0;
  if (fwrite_unlocked(text, 1, len, f) != len || ferror_unlocked(f)) report_write_error(f, errno);
}

// At the end of the run: what the buffers still hold must reach the files.
void flush_at_end(void) {
  if (!curinized) {
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) report_write_error(stdout, errno);
  }
  for (int i = 1; i < STREAM_TABLE; i++) {
    if (!streams[i] || !(stream_modes[i] & smWRITE)) continue;
    errno = 0;
    if (fflush(streams[i]) != 0 || ferror(streams[i])) report_write_error(streams[i], errno);
  }
}

// ------------------------------------------------------------ ordering

void switch_output_target(FILE *f) {
  if (output_target) {
    errno = 0;
    if (fflush(output_target) != 0) report_write_error(output_target, errno);
  }
  output_target = f;
}

void flush_console(void) {
  if (stdout->_IO_write_ptr > stdout->_IO_write_base) fflush(stdout);
}

void flush_streams(void) {
  fflush(stdout);
  if (output_target && output_target != stdout) fflush(output_target);
  // With no target noted, the next write registers its file again without a needless flush.
  output_target = nullptr;
}

// Before an operation on stream file f: the console output and any other
// stream written last reach their files first.
static void stream_operation(FILE *f) {
  flush_console();
  // Pending output of f itself is left alone, as the operation that follows works on the same
  // FILE. A null f matches no target, so any other file noted there is flushed.
  if (output_target && output_target != f && output_target != stdout) {
    fflush(output_target);
    output_target = nullptr;
  }
}

bool stdin_has_buffered(void) {
#ifdef __GLIBC__
  // Bytes already in stdio's buffer are invisible to poll, so callers ask here before they wait on
  // the descriptor.
  return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
  return false;
#endif
}

bool wait_readable(int fd) {
  for (;;) {
    if (signal_arrived) act_on_signal();
    // The signal pipe is watched too, so that a signal arriving after the check above can still
    // end the wait; without a pipe only fd is polled.
    struct pollfd p[2] = {{fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    int r = poll(p, signal_pipe[0] >= 0 ? 2 : 1, -1);
    // Any event counts, including hang-up and error, so at end of input the caller goes on to read
    // and finds the end itself.
    if (r > 0 && p[0].revents) return true;
    if (r < 0 && errno != EINTR) return false;
    drain_signal_pipe();
  }
}

// ------------------------------------------------------------ validation

void set_stream_error(int code, const std::string &text) {
  errorcode = code;
  if (!errorstring) errorstring = (char *)calloc(STRING_SIZE, 1);
  // Longer text is cut to fit STRING_SIZE, terminator included.
  if (errorstring) snprintf(errorstring, STRING_SIZE, "%s", text.c_str());
}

bool report_bad_stream(int n, int code) {
  std::string msg = strf("invalid stream: %d (can handle only streams from 1 to %d)", n, (int)MAX_STREAM);
  if (code == 0)
    error(L_ERROR, msg);
  else
    set_stream_error(code, msg);
  return true;
}

static std::string pop_text(void) {
  StackEntry *e = pop(stSTRING);
  return e->text ? (const char *)e->text : "";
}

static int pop_int(void) { return to_int(pop(stNUMBER)->value); }

// ------------------------------------------------------------ open and close

FILE *open_file(const char *name, const char *mode) {
  FILE *f = fopen(name, mode);
  // a folder opens for reading on Linux but yields no text
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(f);
    f = nullptr;
    errno = EISDIR;
  }
  return f;
}

static int mode_bits(const std::string &mode) {
  static const struct {
    const char *name;
    int bits;
  } modes[] = {{"r", smREAD}, {"w", smWRITE}, {"a", smWRITE}, {"rb", smREAD}, {"wb", smWRITE}, {"ab", smWRITE}};
  for (const auto &m : modes)
    if (mode == m.name) return m.bits;
  return 0;
}

void run::myopen(Command *c) {
  int flags = c->iarg2;
  // Operands come off in reverse order of pushing: mode, name, then number. The flags tell which
  // of them are present, and a wrong flag would unbalance the stack.
  std::string mode = (flags & OPEN_MODE) ? pop_text() : "r";
  std::string name = pop_text();
  // Flushing first lets a file that was just written be opened for reading with its latest text in
  // place.
  stream_operation(nullptr);
  int n = 0;
  if (flags & OPEN_NUMBER) {
    n = pop_int();
  } else {
    for (int i = 1; i <= MAX_STREAM - 1 && !n; i++)
      if (!stream_modes[i]) n = i;
    if (!n) {
      set_stream_error(5, "reached maximum number of open files");
      push_number(0);
      return;
    }
  }
  int result = 0;
  int bits = mode_bits(mode);
  // badstream accepts the console's number, so that is refused separately. Code 9 replaces the
  // code 1 that badstream has just stored.
  if (badstream(n, 1) || n == STDIO_STREAM) {
    set_stream_error(9, strf("invalid stream number %d", n));
  } else if (stream_modes[n]) {
    set_stream_error(2, "stream already in use");
  } else if (!bits) {
    set_stream_error(3, strf("'%s' is not a valid filemode", mode.c_str()));
  } else {
    FILE *f = open_file(name.c_str(), mode.c_str());
    if (!f) {
      set_stream_error(4, strf("could not open '%s': %s", name.c_str(), strerror(errno)));
    } else {
      struct stat st;
      if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        char *buf = (char *)malloc(STREAM_BUFFER);
        // setvbuf has to come before any other operation on the stream. Once accepted, the buffer
        // belongs to the table until myclose frees it; if refused, it is freed at once and stdio's
        // own remains.
        if (buf && setvbuf(f, buf, _IOFBF, STREAM_BUFFER) == 0)
          stream_buffers[n] = buf;
        else
          free(buf);
      }
      streams[n] = f;
      stream_modes[n] = bits;
      stream_epoch++;
      // A reused number starts afresh, so the new file can report its own first failure.
      stream_failed[n] = false;
      errorcode = 0;
      result = n;
    }
  }
  push_number(result);
}

// CHECKOPEN and CHECKSEEK: the statement forms stop on failure.
void run::checkopen(Command *) {
  // OPEN and SEEK push 0 on failure, and their reason is in errorstring.
  if (pop(stNUMBER)->value <= 0) error(L_ERROR, errorstring ? errorstring : "");
}

void run::myclose(Command *) {
  int n = pop_int();
  if (n == STDIO_STREAM || n == -STDIO_STREAM) return;
  if (badstream(n, 0)) return;
  if (!stream_modes[n]) {
    error(L_WARNING, strf("stream %d already closed", n));
    return;
  }
  FILE *f = streams[n];
  stream_operation(f);
  // stream_operation leaves f noted as the target; forgetting it here keeps a later switch from
  // flushing a FILE that is already closed.
  if (output_target == f) output_target = nullptr;
  streams[n] = nullptr;
  stream_modes[n] = 0;
  stream_epoch++;
  int closed = f ? fclose(f) : 0;
  // Saved before free, which may change errno.
  int err = errno;
  free(stream_buffers[n]);  // stdio is done with it once the file is closed
  stream_buffers[n] = nullptr;
  if (closed != 0) error(L_ERROR, strf("could not close stream %d: %s", n, strerror(err)));
}

// ------------------------------------------------------------ positioning

void run::myseek(Command *c) {
  std::string mode = c->type == SEEK2 ? pop_text() : "begin";
  for (char &ch : mode) ch = (char)tolower((unsigned char)ch);
  int offset = pop_int();
  int n = pop_int();
  int whence = -1;
  if (mode == "begin")
    whence = SEEK_SET;
  else if (mode == "end")
    whence = SEEK_END;
  else if (mode == "here")
    whence = SEEK_CUR;
  int result = 0;
  if (whence < 0) {
    set_stream_error(12, strf("seek mode '%s' is none of begin,end,here", mode.c_str()));
  } else if (n == STDIO_STREAM || n == -STDIO_STREAM) {
    set_stream_error(10, strf("could not position stream %d to byte %d", n, offset));
  } else if (badstream(n, 0)) {
    // reported
  } else if (!stream_modes[n]) {
    set_stream_error(11, strf("stream %d not open", n));
  } else {
    stream_operation(streams[n]);
    // The offset is signed: with "end", -10 goes to ten bytes before the end, while a position
    // before the start fails and leaves result at 0.
    if (fseek(streams[n], offset, whence) != 0)
      set_stream_error(10, strf("could not position stream %d to byte %d", n, offset));
    else
      result = 1;
  }
  push_number(result);
}

// ------------------------------------------------------------ console bytes


// One byte of standard input, never reading further than that byte, so that
// the terminal and later line reads see the rest. -1 at end of input.
static int console_byte(void) {
  flush_streams();
  // Buffered bytes arrived earlier than anything still in the descriptor, so they must be used up
  // before the direct read below.
  if (stdin_has_buffered()) return getc(stdin);
  if (!wait_readable(0)) return -1;
  unsigned char b;
  for (;;) {
    ssize_t r = read(0, &b, 1);
    if (r == 1) return b;
    if (r < 0 && errno == EINTR) {
      if (signal_arrived) act_on_signal();
      continue;
    }
    return -1;
  }
}

static int console_eof(void) {
  // The rest of a line INPUT has already fetched exists only in its line buffer, so it is checked
  // before stdin.
  if (console_line_pending()) return 0;
  if (curinized) return 0;  // the terminal's keyboard never ends
  flush_streams();
  if (stdin_has_buffered()) return 0;
  if (!wait_readable(0)) return 1;
  int ch = getc(stdin);
  if (ch == EOF) {
    // Without this the end-of-file flag would stick and later reads could fail even if more input
    // arrives.
    clearerr(stdin);
    return 1;
  }
  ungetc(ch, stdin);
  return 0;
}

static void console_write(const char *text, size_t len) {
  if (curinized) {
    terminal_add(text, len);
  } else {
    note_output_target(stdout);
    write_checked(stdout, text, len);
  }
}

// ------------------------------------------------------------ eof, tell, peek, poke

void run::testeof(Command *) {
  int n = pop_int();
  if (n == STDIO_STREAM) {
    push_number(console_eof());
    return;
  }
  if (badstream(n, 0)) {
    push_number(1);
    return;
  }
  // A closed stream has mode 0 and fails this test as a write-only one does; both count as being
  // at their end.
  if (!(stream_modes[n] & smREAD)) {
    push_number(1);
    return;
  }
  FILE *f = streams[n];
  stream_operation(f);
  if (f->_IO_read_ptr < f->_IO_read_end) {  // a byte is waiting in the buffer
    push_number(0);
    return;
  }
  // Only a read can tell whether the file has ended, so one byte is fetched and put back.
  int ch = getc(f);
  if (ch == EOF) {
    push_number(1);
    return;
  }
  ungetc(ch, f);
  push_number(0);
}

double stream_tell(int n) {
  if (n == STDIO_STREAM) {
    flush_streams();
    off_t p = ftello(stdout);
    // Pipes and terminals have no position; ftello gives -1 there and the result is 0.
    return p < 0 ? 0 : (double)p;
  }
  if (badstream(n, 0)) return 0;
  if (!stream_modes[n]) {
    error(L_ERROR, strf("stream %d not opened", n));
    return 0;
  }
  stream_operation(streams[n]);
  off_t p = ftello(streams[n]);
  return p < 0 ? 0 : (double)p;
}

double peekfile(int n) {
  if (n == 0 || n == STDIO_STREAM) return console_byte();
  if (badstream(n, 0)) return 0;
  if (!(stream_modes[n] & smREAD)) {
    error(L_ERROR, strf("stream %d not open for reading", n));
    return 0;
  }
  stream_operation(streams[n]);
  int ch = getc(streams[n]);
  // The byte is consumed, so repeated calls walk through the file. A byte of 255 comes back as
  // 255, distinct from the -1 at the end.
  return ch == EOF ? -1 : ch;
}

void run::pokefile(Command *c) {
  bool is_string = c->iarg2 == 'S';
  std::string text;
  double value = 0;
  if (is_string)
    text = pop_text();
  else
    value = pop(stNUMBER)->value;
  int n = pop_int();
  FILE *f = nullptr;
  if (n != STDIO_STREAM) {
    if (badstream(n, 0)) return;
    if (!(stream_modes[n] & smWRITE)) {
      error(L_ERROR, strf("Stream %d not open for writing", n));
      return;
    }
    f = streams[n];
  }
  char byte = 0;
  if (!is_string) {
    int b = to_int(value);
    if (b < 0 || b > 255) {
      error(L_ERROR, "stream poke out of byte range (0..255)");
      return;
    }
    byte = (char)b;
    // Storing the byte with an explicit length lets a value of 0 be written as one zero byte; a
    // string operand, by contrast, ends at its first zero.
    text.assign(1, byte);
  }
  if (!f) {
    console_write(text.data(), text.size());
    return;
  }
  stream_operation(f);
  note_output_target(f);
  write_checked(f, text.data(), text.size());
}
