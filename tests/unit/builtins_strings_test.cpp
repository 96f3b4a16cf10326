// Units of the string helpers: substring windows, searching, in-place
// assignment, field splitting, token removal and wildcard matching.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "builtins/builtins.h"

namespace {

// Calls the string helpers directly on small literals and compares the results with exact expected
// values. Positions count from 1, lengths and starts are doubles, and the edge cases are numbers
// outside the text, fractions, NaN and empty strings. Helpers that return a new string are
// compared at once, while those that write into their argument get a writable copy or a local
// array, whose remaining content is checked as well. The later tests widen the input: a large
// wildcard search under a time limit, and case conversion over computed byte patterns.
TEST(Strings, SubstringWindows) {
  const char *s = "hello";
  EXPECT_EQ(left_of(s, 0), "");
  EXPECT_EQ(left_of(s, -1), "");
  EXPECT_EQ(left_of(s, 9), "hello");
  // A fractional count is cut, not rounded: 1.9 takes one character.
  EXPECT_EQ(left_of(s, 1.9), "h");
  EXPECT_EQ(right_of(s, 9), "hello");
  EXPECT_EQ(right_of(s, 2), "lo");
  EXPECT_EQ(right_of(s, 0), "");
  EXPECT_EQ(mid_of(s, 0), "hello");
  EXPECT_EQ(mid_of(s, 2, 0), "");
  EXPECT_EQ(mid_of(s, 2, 3), "ell");
  // The window is laid out before it is cut to the text: four places from -1 are -1, 0, 1 and 2,
  // and just 1 and 2 exist, which gives "ab".
  EXPECT_EQ(mid_of("abcdef", -1, 4), "ab");
  EXPECT_EQ(mid_of(s, 6), "");
  EXPECT_EQ(mid_of("", 1, 1), "");
  // huge and NaN arguments clamp instead of wrapping around
  EXPECT_EQ(mid_of(s, 2, 2147483647.0), "ello");
  EXPECT_EQ(mid_of(s, 2, 1e300), "ello");
  EXPECT_EQ(left_of(s, 3e9), "hello");
  EXPECT_EQ(right_of(s, 1e20), "hello");
  EXPECT_EQ(left_of(s, NAN), "");
  EXPECT_EQ(right_of(s, NAN), "");
  EXPECT_EQ(mid_of(s, NAN), "hello");
  // The last place of this window is -2147483648 + 2147483647 - 1 = -2, still before place 1, so
  // nothing is left.
  EXPECT_EQ(mid_of(s, -2147483648.0, 2147483647.0), "");
  EXPECT_EQ(mid_of(s, -1e300, 1e300), "");
  EXPECT_EQ(mid_of(s, 3, NAN), "");
}

TEST(Strings, Searching) {
  const char *s = "hello";
  // An empty needle is not found by instr2, but instr3 answers with the start position, raised to
  // at least 1.
  EXPECT_EQ(instr2(s, ""), 0);
  EXPECT_EQ(instr2(s, "l"), 3);
  EXPECT_EQ(instr2(s, "lo"), 4);
  EXPECT_EQ(instr2(s, "x"), 0);
  EXPECT_EQ(instr3(s, "", 3), 3);
  EXPECT_EQ(instr3(s, "", -4), 1);
  EXPECT_EQ(instr3(s, "l", 4), 4);
  EXPECT_EQ(instr3(s, "l", 6), 0);
  EXPECT_EQ(instr3(s, "l", -5), 3);
  EXPECT_EQ(instr3(s, "l", 1e300), 0);
  EXPECT_EQ(instr3(s, "l", NAN), 3);
  EXPECT_EQ(rinstr2(s, "l"), 4);
  EXPECT_EQ(rinstr2(s, ""), 5);
  EXPECT_EQ(rinstr2("", ""), 0);
  EXPECT_EQ(rinstr2(s, "hello!"), 0);
  EXPECT_EQ(rinstr3(s, "l", 3), 3);
  EXPECT_EQ(rinstr3(s, "x", 5), 0);
  // The start limits where a match may begin, not where it ends: "ll" begins at 3 and may reach
  // past it.
  EXPECT_EQ(rinstr3(s, "ll", 4), 3);
  EXPECT_EQ(rinstr3(s, "", 2), 2);
  EXPECT_EQ(rinstr3("", "", 1), 0);
  EXPECT_EQ(rinstr3(s, "l", 0), 0);
  EXPECT_EQ(rinstr3(s, "l", 1e300), 4);
}

// Copies the target so that change_string has writable memory to work in, then returns the whole
// buffer, which shows both the replaced and the untouched characters. Codes that take one number
// get 0 for n.
std::string changed(const char *target, int code, double m, double n, const char *s) {
  std::string t = target;
  change_string(&t[0], code, m, n, s);
  return t;
}

TEST(Strings, SubstringAssignmentKeepsLength) {
  EXPECT_EQ(changed("hello", fMID2, 2, 2, "XYZ"), "hXYlo");
  EXPECT_EQ(changed("hello", fMID, 4, 0, "XYZ"), "helXY");
  EXPECT_EQ(changed("hello", fLEFT, 3, 0, "A"), "Aello");
  EXPECT_EQ(changed("hello", fRIGHT, 2, 0, "XYZ"), "helXY");
  // The window is aligned to the end of the target: of five places for "abcde" the first two lie
  // before "xyz", so a and b are lost and c, d, e land.
  EXPECT_EQ(changed("xyz", fRIGHT, 5, 0, "abcde"), "cde");
  // Place 0 does not exist but still uses up a source character: A is dropped, B and C go to
  // places 1 and 2.
  EXPECT_EQ(changed("hello", fMID2, 0, 3, "ABC"), "BCllo");
  EXPECT_EQ(changed("hello", fMID2, 9, 3, "ABC"), "hello");
  EXPECT_EQ(changed("hello", fMID2, 2, 1e300, "ABCDEFGH"), "hABCD");
  EXPECT_EQ(changed("hello", fMID2, 2, NAN, "ABC"), "hello");
  EXPECT_EQ(changed("hello", fLEFT, NAN, 0, "ABC"), "hello");
  EXPECT_EQ(changed("hello", fRIGHT, NAN, 0, "ABC"), "hello");
  EXPECT_EQ(changed("hello", fRIGHT, 1e300, 0, "ABC"), "hello");
  EXPECT_EQ(changed("hello", fMID, -1e300, 0, "ABC"), "hello");
}

TEST(Strings, Fields) {
  typedef std::vector<std::string> V;
  EXPECT_EQ(split_fields("  a  b  ", " \t", false), (V{"a", "b"}));
  // Six separators give seven fields, empty ones included.
  EXPECT_EQ(split_fields("  a  b  ", " ", true), (V{"", "", "a", "", "b", "", ""}));
  // Empty text yields no field at all, even when empty fields are kept.
  EXPECT_EQ(split_fields("", " ", true), V{});
  EXPECT_EQ(split_fields("", " ", false), V{});
  EXPECT_EQ(split_fields("a,b,", ",", true), (V{"a", "b", ""}));
  EXPECT_EQ(split_fields("a;b,c", ",;", false), (V{"a", "b", "c"}));
  EXPECT_EQ(split_fields("a b", "", true), (V{"a b"}));
  EXPECT_EQ(split_fields("\t\t", " \t", false), V{});
}

TEST(Strings, TakeToken) {
  // An array rather than a literal pointer, because take_token removes the token from the buffer
  // itself and the next call goes on with what remains.
  char a[] = "  one two";
  EXPECT_EQ(take_token(a, " \t", false), "one");
  EXPECT_STREQ(a, "two");
  EXPECT_EQ(take_token(a, " \t", false), "two");
  EXPECT_STREQ(a, "");
  EXPECT_EQ(take_token(a, " \t", false), "");
  char b[] = "a,,b";
  EXPECT_EQ(take_token(b, ",", true), "a");
  EXPECT_STREQ(b, ",b");
  EXPECT_EQ(take_token(b, ",", true), "");
  EXPECT_STREQ(b, "b");
  char c[] = "x,,,y";
  // Without empty tokens the whole run of commas goes with the token, so the rest starts at y.
  EXPECT_EQ(take_token(c, ",", false), "x");
  EXPECT_STREQ(c, "y");
}

TEST(Strings, Glob) {
  infolevel = L_WARNING;
  struct Case {
    const char *s, *p;
    bool want;
  } cases[] = {
      {"abc", "a*", true},   {"abc", "*b", false},  {"abc", "?b?", true}, {"", "*", true},
      {"ABC", "abc", false}, {"", "", true},        {"a", "", false},     {"", "?", false},
      {"abc", "*", true},    {"abc", "a*c", true},  {"abc", "a*b*c", true}, {"ac", "a*b*c", false},
      {"abcbc", "*bc", true}, {"aXbYc", "a*b?c", true}, {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false}, {"abc", "abc*", true}, {"abc", "abcd", false},
      {"abc", "**c", true},  {"a*c", "a*c", true},  {"ab", "a?*", true},   {"a", "a?*", false},
  };
  for (const Case &c : cases) EXPECT_EQ(glob_match(c.s, c.p), c.want) << c.s << " ~ " << c.p;
}

TEST(Strings, GlobStaysFastWithManyStars) {
  infolevel = L_WARNING;
  std::string s(5000, 'a');
  std::string p;
  // Builds "*a" sixty times; with the final b the first text fails only for lack of a b, after
  // each star has had thousands of places to try.
  for (int i = 0; i < 60; i++) p += "*a";
  p += "b";
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(glob_match(s.c_str(), p.c_str()));
  EXPECT_TRUE(glob_match((s + "b").c_str(), p.c_str()));
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 5.0);  // generous bound: an exponential search would never end
}

TEST(Strings, CaseTrimValue) {
  // The byte 0xe4 is no ASCII letter and must pass unchanged.
  EXPECT_EQ(case_copy("aBc\xe4-1", true), "ABC\xe4-1");
  EXPECT_EQ(case_copy("aBc", false), "abc");
  EXPECT_EQ(trim_left(" \t\n\v\f\rx y "), "x y ");
  EXPECT_EQ(trim_right(" x y \t\n\v\f\r"), " x y");
  EXPECT_EQ(trim_right(" \t "), "");
  EXPECT_EQ(string_value("  12.5abc"), 12.5);
  EXPECT_EQ(string_value("-3e2"), -300);
  EXPECT_EQ(string_value("abc"), 0);
  EXPECT_EQ(string_value(""), 0);
}

// Case is changed eight bytes at a time: every byte value, at every place of
// a word and in a tail, must change exactly as the ASCII letters do.
TEST(Strings, CaseOfEveryByteValue) {
  for (bool upper : {true, false}) {
    // Lengths up to 19 cover a tail alone, one full word, and two words with a tail of three.
    for (size_t len = 1; len <= 19; len++) {
      for (int start = 1; start < 256; start++) {
        std::string in, want;
        for (size_t i = 0; i < len; i++) {
          // For a fixed i, start runs through all remainders of 255, so each place sees all values
          // 1 to 255. A zero would end the C string early.
          unsigned char c = (unsigned char)((start + i * 37) % 255 + 1);  // never 0
          in += (char)c;
          bool flip = upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
          // ASCII upper and lower case differ in bit 0x20 alone: 0x61 ^ 0x20 is 0x41.
          want += (char)(flip ? c ^ 0x20 : c);
        }
        ASSERT_EQ(case_copy(in.c_str(), upper), want) << upper << " " << len << " " << start;
      }
    }
  }
}

}  // namespace
