// Reading screen strings: the "W,H:" header and the ten-character cells
// with their colours, always within the bounds of the string.
#include <cstring>

#include "io.h"

// Decodes the text form of a screen: parse_screen_header yields the size and the offset where the
// cells begin, and screen_cell reads one cell of that body by index.
static bool parse_number(const char *&p, long long &out) {
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Stopping here keeps v from overflowing, however many digits follow.
    if (v > 1000000000LL) return false;
  }
  out = negative ? -v : v;
  return true;
}

bool parse_screen_header(const char *s, long long &w, long long &h, size_t &offset) {
  const char *p = s;
  while (*p == ' ' || *p == '\t') p++;
  if (!parse_number(p, w) || *p++ != ',') return false;
  while (*p == ' ' || *p == '\t') p++;
  if (!parse_number(p, h) || *p++ != ':') return false;
  if (w < 0 || h < 0) return false;
  offset = (size_t)(p - s);
  return true;
}

static int colour_at(const char *body, size_t len, size_t at) {
  if (at + 3 > len) return 1;
  char name[4] = {body[at], body[at + 1], body[at + 2], 0};
  int c = name2yc(name);
  return c < 0 ? 1 : c;
}

bool screen_cell(const char *body, size_t len, long long index, unsigned char &ch, int &fg, int &bg) {
  ch = ' ';
  fg = bg = 0;
  // Checked before the multiplication so that index * 10 cannot overflow. The + 1 admits a last
  // cell cut short: with len 25, index 2 starts at 20, and its background, needing bytes 26 to 28,
  // becomes 1.
  if (index < 0 || (unsigned long long)index >= len / 10 + 1) return false;
  size_t at = (size_t)index * 10;
  if (at >= len) return false;
  ch = (unsigned char)body[at];
  if (ch < 32 || ch > 126) ch = ' ';
  fg = colour_at(body, len, at + 2);
  bg = colour_at(body, len, at + 6);
  return true;
}
