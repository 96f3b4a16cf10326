// Built-in function declarations shared with the engine and the front end:
// the function codes, the dispatcher of the FUNCTION command and the pure
// helpers behind the numeric, string, formatting and system functions.
#pragma once

#include "../engine/zub.h"
#include "fcodes.h"

#include <string>
#include <vector>

// Formats x with a printf-style format ("%...") or a picture ("##.##"),
// using the optional separator characters; returns 0 when the format is not
// valid (then `out` holds nothing usable).
int myformat(std::string &out, double x, const char *format, const char *separators);


// Positions and lengths of the substring functions: truncated toward zero in
// 64 bits and clamped to +-2^60 (NaN gives the lower bound), so sums of two
// of them never overflow.
long long to_pos(double d);

// ---------------------------------------------------------------- dispatch

// Number of arguments the FUNCTION command pops for a code; -1 for a code
// outside the table.
int function_arg_count(int code);
// A numeric function of numbers that changes no variable (fused into
// expressions by the engine).
bool function_is_numeric(int code);
// A function that only reads its arguments and changes no variable.
bool function_only_reads(int code);
// A function of the GUI (handled by the bridge).
bool function_is_gui(int code);
// A code that has a meaning (not one of the gaps of the table).
bool function_code_assigned(int code);
// The subsystem that computes the codes of an IO or GUI family: `args` are
// the popped arguments in source order (valid until the next push); pushes
// the one result.
typedef void (*function_family_fn)(Command *cmd, int code, StackEntry **args, int nargs);
void set_function_family(FunctionFamily family, function_family_fn fn);

// ---------------------------------------------------------------- numeric.cpp

// The numeric functions of one or two arguments (b unused for one).
double numeric_function(int code, double a, double b);
double zub_mod(double a, double b);
double zub_random(void);  // uniform in [0, 1]

// ---------------------------------------------------------------- strings.cpp

// Bytes of a string, not terminated.
struct Span {
  const char *p;
  size_t n;
};
// The bytes of the substring functions below, without copying them.
Span span_fromto(const char *s, long long from, long long to, long long len);
Span left_span(const char *s, double n, long long len);
Span right_span(const char *s, double n, long long len);
Span mid_tail_span(const char *s, double p, long long len);
Span mid_span(const char *s, double p, double n, long long len);
// Writes the n bytes of s to `to` (n + 1 bytes) in upper or lower case,
// terminated; `to` may be s.
void copy_case(char *to, const char *s, size_t n, bool upper);
// Bytes from..to (0-based, both included) of s, clamped to the string.
// `len` is the length of s when the caller knows it, else -1 (measured here,
// only as far as needed).
std::string fromto(const char *s, long long from, long long to, long long len = -1);
std::string left_of(const char *s, double n, long long len = -1);
std::string right_of(const char *s, double n, long long len = -1);
std::string mid_of(const char *s, double p);
std::string mid_tail(const char *s, double p, long long len);  // mid_of(s, p), length known or -1
std::string mid_of(const char *s, double p, double n, long long len = -1);
const char *find_bytes(const char *h, size_t hl, const char *n, size_t nl);
long long instr2(const char *s, const char *t);
long long instr3(const char *s, const char *t, double p, long long len = -1);
long long rinstr2(const char *s, const char *t, long long len = -1);
long long rinstr3(const char *s, const char *t, double p, long long len = -1);
std::string trim_left(const char *s);
std::string trim_right(const char *s);
std::string case_copy(const char *s, bool upper);
double string_value(const char *s);
std::string date_string(void);
std::string time_string(void);
// Starts the clock that time$ counts seconds from (at start-up).
void start_clock(void);
// Overwrites target in place for left$/right$/mid$ assignment (code fLEFT,
// fRIGHT, fMID or fMID2; n used only for fMID2); never changes its length.
void change_string(char *target, int code, double m, double n, const char *s);
// Fields of s: token form (no empty fields) or split form (empty fields kept).
std::vector<std::string> split_fields(const char *s, const char *sep, bool keep_empty);
// Removes the first token (or split field) from target in place and returns it.
std::string take_token(char *target, const char *sep, bool split_form);
// Whole-string wildcard match with "*" and "?".
bool glob_match(const char *s, const char *pattern);

// ---------------------------------------------------------------- format.cpp

std::string dec2other(double x, int base);
// Converts text in base 2 or 16; reports its errors and gives 0 then.
double other2dec(const char *s, int base);
std::string str_default(double x);  // "%g"

// ---------------------------------------------------------------- system.cpp

// Output of a shell command (standard output only); `ok` false when it could
// not be started.
std::string do_system(const char *command, bool &ok);
int do_system2(const char *command);
double peek(char *key, Command *cmd);
std::string peek2(char *key, Command *cmd);
std::string peek3(char *key, const char *name);

// Peek keys that the GUI answers, registered at start-up: a metric of
// the application object, or a text.
typedef int (*peek_metric_fn)(ZubInterface *app);
typedef std::string (*peek_text_fn)(void);
void set_peek_metric(const char *key, peek_metric_fn fn);
void set_peek_text(const char *key, peek_text_fn fn);

// The system beep (bell.cpp).
void zi_beep(void);
