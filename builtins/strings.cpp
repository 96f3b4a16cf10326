// String built-ins: substrings and their assignment forms, searching, case
// and blanks, date and time, concatenation, token/split and glob.
#include "builtins.h"
#include "../engine/engine.h"
#include "../engine/handlers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

static const char *const WHITE = " \t\n\v\f\r";

static time_t start_time;  // taken at start-up, right before compiling

void start_clock(void) { start_time = time(nullptr); }

// ---------------------------------------------------------------- substrings

Span span_fromto(const char *s, long long from, long long to, long long len) {
  if (from > to || to < 0) return {s, 0};
  // only the bytes up to `to` matter: a long string is not measured whole
  if (len < 0) len = (long long)strnlen(s, (size_t)to + 1);
  if (from > len - 1) return {s, 0};
  if (from < 0) from = 0;
  if (to > len - 1) to = len - 1;
  return {s + from, (size_t)(to - from + 1)};
}

Span left_span(const char *s, double n, long long len) { return span_fromto(s, 0, to_pos(n) - 1, len); }

Span right_span(const char *s, double n, long long len) {
  if (len < 0) len = (long long)strlen(s);
  return span_fromto(s, len - to_pos(n), len - 1, len);
}

Span mid_tail_span(const char *s, double p, long long len) {
  if (len < 0) len = (long long)strlen(s);
  return span_fromto(s, to_pos(p) - 1, len, len);
}

Span mid_span(const char *s, double p, double n, long long len) {
  long long pp = to_pos(p);
  return span_fromto(s, pp - 1, pp + to_pos(n) - 2, len);
}

static std::string text(Span v) { return std::string(v.p, v.n); }

std::string fromto(const char *s, long long from, long long to, long long len) {
  return text(span_fromto(s, from, to, len));
}

std::string left_of(const char *s, double n, long long len) { return text(left_span(s, n, len)); }

std::string right_of(const char *s, double n, long long len) { return text(right_span(s, n, len)); }

std::string mid_of(const char *s, double p) { return mid_tail(s, p, -1); }

std::string mid_tail(const char *s, double p, long long len) { return text(mid_tail_span(s, p, len)); }

std::string mid_of(const char *s, double p, double n, long long len) { return text(mid_span(s, p, n, len)); }

// ---------------------------------------------------------------- searching

// Where the nl bytes of n first occur in the hl bytes of h, or null. Short
// texts are searched by the first byte and a compare of the rest, which costs
// far less than a general search's set-up; a text whose first byte keeps
// coming back without the rest hands over to memmem, so no input makes the
// search slower than that.
const char *find_bytes(const char *h, size_t hl, const char *n, size_t nl) {
  if (nl == 0) return h;
  if (nl > hl) return nullptr;
  if (nl == 1) return (const char *)memchr(h, n[0], hl);
  const char *p = h, *last = h + (hl - nl);  // the last place n can start
  for (int misses = 0; misses < 16; misses++) {
    p = (const char *)memchr(p, n[0], (size_t)(last - p) + 1);
    if (!p) return nullptr;
    if (memcmp(p + 1, n + 1, nl - 1) == 0) return p;
    if (p++ == last) return nullptr;
  }
  return (const char *)memmem(p, (size_t)(last - p) + nl, n, nl);
}

long long instr2(const char *s, const char *t) {
  if (!*t) return 0;
  const char *hit = strstr(s, t);
  return hit ? (long long)(hit - s) + 1 : 0;
}

long long instr3(const char *s, const char *t, double p, long long len) {
  long long pos = to_pos(p);
  if (pos > 0) {  // starts beyond the end?
    if (len >= 0 ? len < pos : (long long)strnlen(s, (size_t)pos) < pos) return 0;
  }
  if (pos < 1) pos = 1;
  if (!*t) return pos;
  const char *hit = strstr(s + pos - 1, t);
  return hit ? (long long)(hit - s) + 1 : 0;
}

// Last position at or below `start` (1-based) where t occurs in s.
static long long rsearch(const char *s, long long len, const char *t, long long start) {
  long long tlen = (long long)strlen(t);
  if (start > len - tlen + 1) start = len - tlen + 1;  // no room for t further right
  for (long long pos = start; pos >= 1; pos--)
    if (memcmp(s + pos - 1, t, (size_t)tlen) == 0) return pos;
  return 0;
}

long long rinstr2(const char *s, const char *t, long long len) {
  if (len < 0) len = (long long)strlen(s);
  if (!*t) return len;
  return rsearch(s, len, t, len);
}

long long rinstr3(const char *s, const char *t, double p, long long len) {
  if (len < 0) len = (long long)strlen(s);
  long long pos = to_pos(p);
  if (pos < 1) return 0;
  if (pos > len) pos = len;
  if (pos < 1) return 0;
  if (!*t) return pos;
  return rsearch(s, len, t, pos);
}

// ---------------------------------------------------------------- simple ones

std::string trim_left(const char *s) { return std::string(s + strspn(s, WHITE)); }

std::string trim_right(const char *s) {
  size_t n = strlen(s);
  while (n > 0 && strchr(WHITE, s[n - 1])) n--;
  return std::string(s, n);
}

// The case of eight bytes at once: the bytes that are ASCII letters of the
// other case get their bit 0x20 flipped, every other byte stays.
static inline uint64_t case_word(uint64_t w, uint64_t first, uint64_t beyond) {
  const uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
  uint64_t low7 = w & ~high;  // adding below cannot carry into the next byte
  uint64_t from = low7 + (0x80 - first) * ones;   // high bit: byte >= first
  uint64_t past = low7 + (0x80 - beyond) * ones;  // high bit: byte >= beyond
  return w ^ (((from & ~past & ~w) & high) >> 2);
}

// built by the compiler, not at every start
static constexpr struct CaseMaps {
  unsigned char upper[256]{}, lower[256]{};
  constexpr CaseMaps() {
    for (int c = 0; c < 256; c++) {
      upper[c] = (unsigned char)(c >= 'a' && c <= 'z' ? c - 32 : c);
      lower[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
  }
} case_maps;

void copy_case(char *to, const char *s, size_t n, bool upper) {
  uint64_t first = upper ? 'a' : 'A', beyond = first + 26;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    w = case_word(w, first, beyond);
    memcpy(to + i, &w, 8);
  }
  if (i > 0 && i < n) {  // the last few bytes as the eight that end the text
    uint64_t w;
    memcpy(&w, s + n - 8, 8);
    w = case_word(w, first, beyond);
    memcpy(to + n - 8, &w, 8);
    i = n;
  }
  const unsigned char *map = upper ? case_maps.upper : case_maps.lower;
  for (; i < n; i++) to[i] = (char)map[(unsigned char)s[i]];  // a short text one byte at a time
  to[n] = 0;
}

std::string case_copy(const char *s, bool upper) {
  std::string r(s);
  if (!r.empty()) copy_case(&r[0], r.data(), r.size(), upper);
  return r;
}

double string_value(const char *s) {
  double d = 0;
  if (sscanf(s, "%lf", &d) != 1) return 0;
  return d;
}

// The local time `now` in a strftime format.
static std::string local_time_text(time_t now, const char *format) {
  char buf[100];
  struct tm tm;
  localtime_r(&now, &tm);
  size_t n = strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

std::string date_string(void) { return local_time_text(time(nullptr), "%w-%m-%d-%Y-%a-%b"); }

std::string time_string(void) {
  time_t now = time(nullptr);
  return local_time_text(now, "%H-%M-%S") + strf("-%d", (int)(now - start_time));
}

// ---------------------------------------------------------------- assignment

void change_string(char *t, int code, double m, double n, const char *s) {
  long long len = (long long)strlen(t);
  long long slen = (long long)strlen(s);
  long long from, to;
  switch (code) {
    case fLEFT: from = 1; to = to_pos(m); break;
    case fRIGHT: from = len - to_pos(m) + 1; to = len; break;
    case fMID: from = to_pos(m); to = len; break;
    case fMID2: from = to_pos(m); to = from + to_pos(n) - 1; break;
    default: return;
  }
  if (to > len) to = len;
  for (long long i = from < 1 ? 1 : from; i <= to; i++) {
    long long k = i - from;  // byte of s for position i
    if (k >= slen) break;
    t[i - 1] = s[k];
  }
}

// ---------------------------------------------------------------- token and split

struct SepSet {
  bool in[256] = {};
  explicit SepSet(const char *sep) {
    for (const unsigned char *p = (const unsigned char *)sep; *p; p++) in[*p] = true;
  }
  bool operator()(char c) const { return in[(unsigned char)c]; }
};

std::vector<std::string> split_fields(const char *s, const char *sep, bool keep_empty) {
  SepSet is_sep(sep);
  std::vector<std::string> out;
  if (keep_empty) {
    if (!*s) return out;
    const char *start = s;
    for (const char *p = s;; p++) {
      if (!*p || is_sep(*p)) {
        out.emplace_back(start, (size_t)(p - start));
        if (!*p) break;
        start = p + 1;
      }
    }
  } else {
    const char *p = s;
    while (*p) {
      while (*p && is_sep(*p)) p++;
      if (!*p) break;
      const char *start = p;
      while (*p && !is_sep(*p)) p++;
      out.emplace_back(start, (size_t)(p - start));
    }
  }
  return out;
}

std::string take_token(char *t, const char *sep, bool split_form) {
  SepSet is_sep(sep);
  size_t i = 0;
  if (!split_form)
    while (t[i] && is_sep(t[i])) i++;
  size_t start = i;
  while (t[i] && !is_sep(t[i])) i++;
  std::string tok(t + start, i - start);
  if (t[i]) {
    i++;
    if (!split_form)
      while (t[i] && is_sep(t[i])) i++;
  }
  memmove(t, t + i, strlen(t + i) + 1);
  return tok;
}

// ---------------------------------------------------------------- glob

// Backtracks only to the most recent "*": every earlier star can already
// absorb whatever a later one would, so the result is that of the full
// recursive search, in time proportional to string times pattern length.
bool glob_match(const char *s, const char *p) {
  const char *star = nullptr, *resume = nullptr;
  while (*s) {
    if (infolevel >= L_DEBUG) error(L_DEBUG, strf("globbing '%s' on '%s'", s, p));
    if (*p == '*') {
      star = ++p;
      resume = s;
    } else if (*p == '?' || *p == *s) {
      s++;
      p++;
    } else if (star) {
      p = star;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') p++;
  return !*p;
}

// ---------------------------------------------------------------- handlers

static const char *text_of(StackEntry *e) { return e->text ? (const char *)e->text : ""; }

void run::concat(Command *) {
  StackEntry *b = pop(stSTRING);
  StackEntry *a = pop(stSTRING);
  const char *sa = text_of(a), *sb = text_of(b);
  size_t la = strlen(sa), lb = strlen(sb);
  char *r = (char *)my_malloc(la + lb + 1);
  memcpy(r, sa, la);
  memcpy(r + la, sb, lb + 1);
  push_string_owned(r);
}

// Takes the target variable's own text over from a reference entry, so the
// stack no longer releases it.
static char *take_target(StackEntry *e) {
  char *t = (char *)e->text;
  e->text = nullptr;
  return t;
}

void run::changestring(Command *c) {
  int code = c->iarg1;
  StackEntry *s = pop(stSTRING);
  double n = 0;
  if (code == fMID2) n = pop(stNUMBER)->value;
  double m = pop(stNUMBER)->value;
  char *t = take_target(pop(stSTRING));
  if (code != fLEFT && code != fRIGHT && code != fMID && code != fMID2) {
    error(L_ERROR, "function called but not implemented");
    return;
  }
  if (t && *t) change_string(t, code, m, n, text_of(s));
}

// The string array a token/split command fills, or null after an error.
static ArrayRecord *target_array(const char *name) {
  Symbol *sym = get_sym(name, syARRAY, SYM_FIND);
  ArrayRecord *ar = sym ? (ArrayRecord *)sym->payload : nullptr;
  if (!ar || ar->kind != 's') {
    error(L_ERROR, strf("array '%s()' is not defined", strip(name)));
    return nullptr;
  }
  if (ar->dims == 0) {
    error(L_ERROR, strf("array parameter '%s()' has not been supplied", strip(name)));
    return nullptr;
  }
  if (ar->dims > 1) {
    error(L_ERROR, "only one dimensional arrays allowed");
    return nullptr;
  }
  return ar;
}

static void refill_array(ArrayRecord *ar, const std::vector<std::string> &fields) {
  char **old = (char **)ar->elements;
  forget_element_lengths();
  if (old) {
    long long total = 1;
    for (int i = 0; i < ar->dims; i++) total *= ar->bounds[i];
    for (long long i = 0; i < total; i++) my_free(old[i]);
    my_free(old);
  }
  size_t count = fields.size();
  char **el = (char **)my_malloc((count + 1) * sizeof(char *));
  el[0] = my_strdup("");
  for (size_t i = 0; i < count; i++) el[i + 1] = my_strdup(fields[i].c_str());
  for (int i = 0; i < 10; i++) ar->bounds[i] = 0;
  ar->bounds[0] = (int)(count + 1);
  ar->dims = 1;
  ar->elements = el;
}

void run::token(Command *c) {
  bool with_sep = c->type == TOKEN2 || c->type == SPLIT2;
  bool split_form = c->type == SPLIT || c->type == SPLIT2;
  const char *sep = with_sep ? text_of(pop(stSTRING)) : " \t";
  StackEntry *ref = pop(stSTRINGARRAYREF);
  const char *s = text_of(pop(stSTRING));
  ArrayRecord *ar = target_array(text_of(ref));
  if (!ar) {
    push_number(0);
    return;
  }
  std::vector<std::string> fields = split_fields(s, sep, split_form);
  if (fields.size() >= 2147483647u) {
    error(L_ERROR, "too many fields for one array");
    push_number(0);
    return;
  }
  refill_array(ar, fields);
  push_number((double)fields.size());
}

void run::tokenalt(Command *c) {
  bool with_sep = c->type == TOKENALT2 || c->type == SPLITALT2;
  bool split_form = c->type == SPLITALT || c->type == SPLITALT2;
  const char *sep = with_sep ? text_of(pop(stSTRING)) : " \t";
  char *t = take_target(pop(stSTRING));
  std::string tok = t ? take_token(t, sep, split_form) : std::string();
  push_string_copy(tok.c_str());
}

void run::glob(Command *) {
  StackEntry *p = pop(stSTRING);
  StackEntry *s = pop(stSTRING);
  push_number(glob_match(text_of(s), text_of(p)) ? 1 : 0);
}
