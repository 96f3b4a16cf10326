// Number formatting: printf-style formats and pictures ("##,###.##") for
// str$ and PRINT USING, and the conversions to and from base 16 and 2.
#include "builtins.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

static const char DIGITS[] = "0123456789abcdef";

// Widths and precisions above this are refused as invalid formats: they
// would only ask for gigabytes of blanks or zeros.
static const unsigned long FORMAT_FIELD_LIMIT = 100000;

std::string str_default(double x) {
  // a whole number of up to six digits prints as its digits under "%g":
  // written directly, it needs no formatting pass
  if (x > -1e6 && x < 1e6 && x == (double)(long)x && !(x == 0 && std::signbit(x))) {
    char buf[8];
    long v = (long)x;
    unsigned long u = v < 0 ? (unsigned long)-v : (unsigned long)v;
    char *p = buf + sizeof buf;
    do *--p = (char)('0' + u % 10);
    while (u /= 10);
    if (v < 0) *--p = '-';
    return std::string(p, (size_t)(buf + sizeof buf - p));
  }
  return strf("%g", unsigned_nan(x));
}

// Reads an unsigned decimal number; false when there is no digit or it is
// beyond the field limit.
static bool read_number(const char *&p) {
  if (*p < '0' || *p > '9') return false;
  unsigned long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned long)(*p - '0');
    if (v > FORMAT_FIELD_LIMIT) return false;
    p++;
  }
  return true;
}

static bool valid_printf_format(const char *format) {
  const char *p = format + 1;
  static const char flags[] = "+- #0";
  bool used[sizeof flags] = {};
  for (;;) {
    const char *f = *p ? strchr(flags, *p) : nullptr;
    if (!f || used[f - flags]) break;
    used[f - flags] = true;  // each flag at most once
    p++;
  }
  // width [. [precision]] conversion, or . precision conversion
  if (*p == '.') {
    p++;
    if (!read_number(p)) return false;
  } else {
    if (!read_number(p)) return false;
    if (*p == '.') {
      p++;
      if (*p >= '0' && *p <= '9' && !read_number(p)) return false;
    }
  }
  return *p && strchr("feEgG", *p) && p[1] == 0;
}

// "%W.Pf", "%Wf" and "%.Pf" without flags, for a finite number whose
// scaled value x * 10^P stays below 2^52: written from a whole number
// instead of by a printf pass. The digits are printf's: x * 10^P is split
// exactly into its rounded product and the product's error (a fused
// multiply-add), and that pair decides the rounding to nearest, a tie (only
// where x * 10^P is exactly half way) going to the even neighbour. False when
// the format or the number is not one of these.
static bool format_fixed(std::string &out, double x, const char *format) {
  static const double POW10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char *p = format + 1;
  unsigned long width = 0, prec = 6;
  while (*p >= '0' && *p <= '9') width = width * 10 + (unsigned long)(*p++ - '0');
  if (*p == '.') {
    p++;
    prec = 0;
    while (*p >= '0' && *p <= '9' && prec < 100) prec = prec * 10 + (unsigned long)(*p++ - '0');
  }
  if (*p != 'f' || p[1] || format[1] == '0' || prec > 15 || width > 64 || !std::isfinite(x)) return false;
  double ax = std::fabs(x), scale = POW10[prec];
  double hi = ax * scale;
  if (!(hi < 4503599627370496.0)) return false;
  double lo = std::fma(ax, scale, -hi);  // ax * scale == hi + lo exactly
  double whole = std::floor(hi), frac = hi - whole;
  unsigned long long n = (unsigned long long)whole;
  if (frac > 0.5 || (frac == 0.5 && (lo > 0 || (lo == 0 && (n & 1))))) n++;
  char buf[96];
  char *e = buf + sizeof buf, *q = e;
  for (unsigned long i = 0; i < prec; i++) {
    *--q = (char)('0' + n % 10);
    n /= 10;
  }
  if (prec) *--q = '.';
  do *--q = (char)('0' + n % 10);
  while (n /= 10);
  if (std::signbit(x)) *--q = '-';
  while ((unsigned long)(e - q) < width) *--q = ' ';
  out.assign(q, (size_t)(e - q));
  return true;
}

static bool format_printf(std::string &out, double x, const char *format) {
  if (!valid_printf_format(format)) return false;
  if (format_fixed(out, x, format)) return true;
  char small[128];
  x = unsigned_nan(x);
  int n = snprintf(small, sizeof small, format, x);
  if (n < 0) return false;
  if ((size_t)n < sizeof small) {
    out.assign(small, (size_t)n);
    return true;
  }
  out.assign((size_t)n + 1, '\0');
  snprintf(&out[0], (size_t)n + 1, format, x);
  out.resize((size_t)n);
  return true;
}

static bool format_picture(std::string &out, double x, const char *pic, const char *seps) {
  size_t len = strlen(pic);
  size_t point = len;  // index of the point, len if none
  size_t fracpos = 0;
  for (size_t i = 0; i < len; i++) {
    char c = pic[i];
    if (c == '.') {
      if (point != len) return false;
      point = i;
    } else if (c == ',') {
      if (point != len) return false;
    } else if (c == '#') {
      if (point != len) fracpos++;
    } else {
      return false;
    }
  }
  // Infinities and NaN cannot be written in a picture: they overflow it,
  // which leaves the picture itself as the result.
  if (!std::isfinite(x)) {
    out.assign(pic, len);
    return true;
  }
  bool neg = x < 0;
  x = std::fabs(x);
  std::string r(len, ' ');
  if (point != len) r[point] = '.';

  double round = 0.5;
  for (size_t i = 0; i < fracpos; i++) round /= 10;
  if (x < round) neg = false;
  // From 2^52 up every double is a whole number, and adding the rounding
  // half could move it to a neighbour.
  if (x < 4503599627370496.0) x += round;
  // floor by truncation where the whole part fits 63 bits (x >= 0 here)
  double ip = x < 9223372036854775808.0 ? (double)(long long)x : std::floor(x);
  double fr = x - ip;
  if (fr < 0 || fr > 1) fr = 0;

  long long pos = (long long)point - 1;  // walks the integer positions right to left
  if (ip != 0) {
    // the exact decimal digits of the whole part, last digit first
    // (dividing a double by ten would round beyond 2^53)
    char whole[400];
    int left = 0;
    if (ip < 18446744073709551616.0) {  // fits 64 bits: no printf pass
      unsigned long long u = (unsigned long long)ip;
      do whole[left++] = (char)('0' + u % 10);
      while (u /= 10);
    } else {
      left = snprintf(whole, sizeof whole, "%.0f", ip);
      for (int i = 0, j = left - 1; i < j; i++, j--) std::swap(whole[i], whole[j]);
    }
    const char *next = whole;
    for (; pos >= 0; pos--) {
      if (neg && left == 0) {
        r[pos] = '-';
        neg = false;
      } else if (pic[pos] == '#') {
        if (left > 0) {
          r[pos] = *next++;
          left--;
        }
      } else if (left > 0) {
        r[pos] = ',';
      }
    }
    if (left > 0) neg = true;  // digits left over: overflow like a pending sign
  } else {
    // the last integer position gets the 0, the others stay blank
    for (; pos >= 0; pos--) {
      if (pic[pos] == '#') {
        r[pos--] = '0';
        break;
      }
    }
    for (; pos >= 0; pos--) {
      if (neg) {
        r[pos] = '-';
        neg = false;
      }
    }
  }
  if (neg) {  // no room for the sign or the digits
    out.assign(pic, len);
    return true;
  }
  for (size_t i = point + 1; i < len; i++) {
    fr *= 10;
    double digit = (double)(long long)fr;  // floor: 0 <= fr < 10
    fr -= digit;
    if (digit > 9) digit = 9;
    if (digit < 0) digit = 0;
    r[i] = DIGITS[(int)digit];
  }
  if (seps && strlen(seps) >= 2) {
    for (size_t l = 0; l < len;) {
      if (r[l] == ',') {
        r[l] = seps[0];
        l++;
      }
      if (l < len && r[l] == '.') {
        r[l] = seps[1];
        l++;
      }
      l++;
    }
  }
  out = std::move(r);
  return true;
}

int myformat(std::string &out, double x, const char *format, const char *separators) {
  out.clear();
  if (!format) return 0;
  bool ok = format[0] == '%' ? format_printf(out, x, format) : format_picture(out, x, format, separators);
  if (!ok) out.clear();
  return ok ? 1 : 0;
}

std::string dec2other(double x, int base) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  bool neg = x < 0;
  double v = std::floor(std::fabs(x));
  int digits = neg ? 2 : 1;
  for (double t = v; base <= t; t /= base) digits++;
  std::string r((size_t)digits, '0');
  for (int i = digits - 1; i >= (neg ? 1 : 0); i--) {
    double d = std::floor(v - std::floor(v / base) * base + 0.5);
    if (d < 0 || d >= base) d = 0;
    r[(size_t)i] = DIGITS[(int)d];
    v = std::floor(v / base);
  }
  if (neg) r[0] = '-';
  return r;
}

double other2dec(const char *s, int base) {
  if (base != 2 && base != 16) {
    error(L_ERROR, strf("Cannot convert base-%d numbers", base));
    return 0;
  }
  double sum = 0;
  for (const char *p = s; *p; p++) {
    sum *= base;
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    const char *d = strchr(DIGITS, c);
    if (!c || !d || d - DIGITS >= base) {
      error(L_ERROR, strf("Not a base-%d number: '%s'", base, s));
      return 0;
    }
    sum += (double)(d - DIGITS);
  }
  return sum;
}
