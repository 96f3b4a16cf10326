// Units of the number formatter: printf-style formats, pictures with their
// rounding, overflow and separators, and the base conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "builtins/builtins.h"

namespace {

// Turns a refused format into a marker, which keeps it apart from an empty result and from a
// picture returned because the number does not fit.
std::string fmt(double x, const char *f, const char *seps = nullptr) {
  std::string out;
  if (!myformat(out, x, f, seps)) return "<invalid>";
  return out;
}

TEST(Format, PrintfFormatsValidAndInvalid) {
  // A width or a precision is required, so "%f" and "%.f" are refused, as are repeated flags,
  // other conversions and text around the format. Ties go to the even digit, as in printf: 2.5
  // gives "+2" and 2.25 gives "002.2".
  struct Case {
    const char *format;
    double x;
    const char *want;
  } cases[] = {
      {"%8.3f", 3.14159, "   3.142"}, {"%.2e", 1234.5, "1.23e+03"}, {"%10g", 0.5, "       0.5"},
      {"%-+5.f", 2.5, "+2   "},     {"%05.1f", 2.25, "002.2"},    {"% #+-08.1f", 1, "+1.0    "}, {"% #+-0 8.1f", 1, "<invalid>"},
      {"%3.G", 1e10, "1E+10"},       {"%f", 1, "<invalid>"},       {"%g", 1, "<invalid>"},
      {"%5d", 1, "<invalid>"},       {"%5.2f%", 1, "<invalid>"},  {"x%5f", 1, "<invalid>"},
      {"%", 1, "<invalid>"},         {"%.f", 1, "<invalid>"},      {"%++5f", 1, "<invalid>"},
      {"%5.2s", 1, "<invalid>"},     {"%-5.2fx", 1, "<invalid>"},
  };
  for (const Case &c : cases) EXPECT_EQ(fmt(c.x, c.format), c.want) << c.format;
}

// Fixed-point formats are written without printf where they can be: every
// digit must still be printf's, rounding edges and ties included.
TEST(Format, FixedFormatsMatchPrintf) {
  const char *formats[] = {"%10.3f", "%8.2f", "%.0f", "%5.f", "%.1f", "%12f", "%.15f", "%3.14f",
                           "%.16f", "%1.6f",  "%64.2f", "%65.2f", "%020.3f", "%-9.2f", "%+.3f"};
  // 0.125 is an exact tie at two decimals and gives 0.12, while 1.005 only looks like one: its
  // binary value lies just below. 4503599627370495.5 is the largest double that still has a
  // fraction.
  double values[] = {0, -0.0, 0.0005, -0.0005, 0.00049999999999999, 2.5, 3.5, -2.5, 0.125, 0.375,
                     1.005, 1.015, 1.025, 0.045, 9.995, 99.5, 1e15, -1e15, 1e15 + 0.5,
                     4503599627370495.5, 4503599627370497.0, 1e16, 123456789.987654321, 1e-300,
                     5e-324, -1e-7, 0.1, 0.7, 1.0 / 3, 2.0 / 3, 1e300, -1e300,
                     std::numeric_limits<double>::max(), INFINITY, -INFINITY, NAN};
  std::vector<double> all(std::begin(values), std::end(values));
  // values just around the ties of every precision used above
  for (int k = 0; k < 2000; k++) {
    // For k = 2 this is 0.0025, halfway between 0.002 and 0.003. Most such values are not exact in
    // binary, so the next double on either side is tried too.
    double tie = (k + 0.5) / 1000.0;
    all.push_back(tie);
    all.push_back(std::nextafter(tie, 0.0));
    all.push_back(std::nextafter(tie, 1e9));
    // Odd multiples of 1/128 are exact in binary and end in 5 at the seventh decimal (1/128 is
    // 0.0078125), which makes them true ties for "%1.6f".
    all.push_back(-(k * 7919 % 100003) / 128.0);
  }
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  unsigned long long seed = 12345;
  for (int k = 0; k < 20000; k++) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits, as many as a double holds, divided by 2 to the 53rd give a value from 0 up
    // to but not including 1. The power of ten then spreads it over exponents -18 to 17.
    double m = (double)(seed >> 11) / 9007199254740992.0;
    all.push_back((k % 2 ? -m : m) * std::pow(10.0, (int)(seed % 36) - 18));
  }
  for (const char *f : formats) {
    for (double x : all) {
      char want[512];
      // printf may write a NaN with its sign bit set as "-nan"; fabs clears that bit, since the
      // formatter is expected to leave the minus out.
      snprintf(want, sizeof want, f, std::isnan(x) ? std::fabs(x) : x);
      // Hexfloat shows the exact double, which neighbouring values around a tie need to be told
      // apart.
      ASSERT_EQ(fmt(x, f), want) << f << " of " << std::hexfloat << x;
    }
  }
}

TEST(Format, PictureWholePartsMatchPrintf) {
  // whole parts up to 64 bits are written without printf, beyond it with
  double values[] = {1, 9, 10, 100, 1234567, 4503599627370496.0, 9007199254740993.0,
                     18446744073709549568.0, 18446744073709551616.0, 1e25};
  // 18446744073709549568 is the largest double below 2 to the 64th and the value after it is that
  // power itself, so both ways of writing are tested at their border.
  for (double x : values) {
    for (double v : {x, -x}) {
      char want[64];
      // The picture is 29 characters wide, like this format; -1e25 with its 26 digits, sign, point
      // and decimal fills it exactly.
      snprintf(want, sizeof want, "%29.1f", v);
      EXPECT_EQ(fmt(v, "###########################.#"), want) << v;
    }
  }
}

TEST(Format, HugeWidthsGiveTheirFullText) {
  std::string s = fmt(1.5, "%20000.1f");
  ASSERT_EQ(s.size(), 20000u);
  EXPECT_EQ(s.substr(19997), "1.5");
  EXPECT_EQ(fmt(1, "%.400f").size(), 402u);
  // absurd fields are refused instead of allocating gigabytes
  EXPECT_EQ(fmt(1, "%2000000000.1f"), "<invalid>");
  // This width does not even fit 64 bits, so reading it must not wrap round to a small, acceptable
  // number.
  EXPECT_EQ(fmt(1, "%99999999999999999999.1f"), "<invalid>");
}

TEST(Format, Pictures) {
  // A number that does not fit returns the picture itself: -12.5 needs five characters and "##.#"
  // has four, and 9.996 first rounds to 10.00. Infinity and NaN do the same. A negative that
  // rounds to zero loses its minus, so -0.004 fits "#.##". Unused commas turn into blanks or make
  // room for the sign. A second point, a comma after the point or a foreign character is invalid.
  struct Case {
    const char *pic;
    double x;
    const char *want;
  } cases[] = {
      {"##.##", 3.14159, " 3.14"},   {"##.##", -3.14159, "-3.14"},   {"##.#", -12.5, "##.#"},
      {"###.##", 0, "  0.00"},       {"#.##", 9.996, "#.##"},        {"#.##", 0.004, "0.00"},
      {"#.##", -0.004, "0.00"},      {"#,###,###", 1234567, "1,234,567"},
      {"#,###,###", 1234, "    1,234"}, {".##", 0.25, ".25"},       {"##,###", -123, "  -123"},
      {"##,###", -1234, "-1,234"},   {"##.#", -0.5, "-0.5"},         {"#.#", -0.5, "#.#"},
      {"###", 999.5, "###"},         {"###", 12, " 12"},             {"", 5, ""},
      {"#.#.#", 1, "<invalid>"},     {"##,.#a", 1, "<invalid>"},     {"#.#,", 1, "<invalid>"},
      {"#", NAN, "#"},               {"##.#", INFINITY, "##.#"},     {"##.#", -INFINITY, "##.#"},
      {"#####", 1e300, "#####"},
  };
  for (const Case &c : cases) EXPECT_EQ(fmt(c.x, c.pic), c.want) << c.pic << " " << c.x;
}

TEST(Format, PictureSeparatorsAndLength) {
  EXPECT_EQ(fmt(1234.5, "#,###.##", ".,"), "1.234,50");
  EXPECT_EQ(fmt(1234.5, "#,###.##", "."), "1,234.50");  // one character: no replacement
  // The tie .25 is rounded up to .3 here, where printf would choose the even .2.
  EXPECT_EQ(fmt(1234567.25, "#,###,###.#", "'_"), "1'234'567_3");
  // after a replaced comma only a point is looked for: the second of two
  // adjacent commas stays
  EXPECT_EQ(fmt(1234, "#,,###", ".:"), "1.,234");
  // The comma is not reached by the digits, so it becomes a blank and is not replaced by the
  // separator.
  EXPECT_EQ(fmt(12, "#,###", ".:"), "   12");
  // pictures of any length give their full text
  std::string big(30000, '#');
  std::string r = fmt(42, big.c_str());
  ASSERT_EQ(r.size(), 30000u);
  EXPECT_EQ(r.substr(29998), "42");
  std::string frac = "#." + std::string(500, '#');
  EXPECT_EQ(fmt(0.5, frac.c_str()).size(), 502u);
}

TEST(Format, BaseConversionToText) {
  EXPECT_EQ(dec2other(255, 16), "ff");
  EXPECT_EQ(dec2other(256, 16), "100");
  EXPECT_EQ(dec2other(-255, 16), "-ff");
  // The fraction is cut off towards zero, for negative numbers as well.
  EXPECT_EQ(dec2other(2.9, 16), "2");
  EXPECT_EQ(dec2other(-2.5, 16), "-2");
  EXPECT_EQ(dec2other(5, 2), "101");
  EXPECT_EQ(dec2other(0, 16), "0");
  EXPECT_EQ(dec2other(4294967296.0, 16), "100000000");
  // 1e300 lies between 2 to the 996th and 2 to the 997th, hence 997 binary digits.
  EXPECT_EQ(dec2other(1e300, 2).size(), 997u);
  EXPECT_EQ(dec2other(INFINITY, 16), "inf");
  EXPECT_EQ(dec2other(-INFINITY, 2), "-inf");
  EXPECT_EQ(dec2other(NAN, 16), "nan");
}

TEST(Format, TextToNumber) {
  // The level is global and this test has no fixture to set it, so it is set here.
  infolevel = L_WARNING;
  EXPECT_EQ(other2dec("ff", 16), 255);
  EXPECT_EQ(other2dec("FF", 16), 255);
  EXPECT_EQ(other2dec("0ff", 16), 255);
  EXPECT_EQ(other2dec("101", 2), 5);
  EXPECT_EQ(other2dec("", 16), 0);
  testing::internal::CaptureStderr();
  // A failure returns 0, just like the valid empty text, so only the message tells them apart.
  EXPECT_EQ(other2dec("12", 2), 0);
  EXPECT_EQ(other2dec("1", 10), 0);
  // A minus is not accepted, although dec2other writes one for negative numbers.
  EXPECT_EQ(other2dec("-f", 16), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Error: Not a base-2 number: '12'\n"
            "---Error: Cannot convert base-10 numbers\n"
            "---Error: Not a base-16 number: '-f'\n");
}

TEST(Format, IntegerConversion) {
  EXPECT_EQ(to_int(2.7), 2);
  EXPECT_EQ(to_int(-2.7), -2);
  // The fraction is dropped before the range matters, so this still fits.
  EXPECT_EQ(to_int(2147483647.9), 2147483647);
  EXPECT_EQ(to_int(-2147483648.0), -2147483647 - 1);
  // Too large, too small and NaN all give the smallest int. It is written as -2147483647 - 1
  // because 2147483648 is no int literal.
  EXPECT_EQ(to_int(2147483648.0), -2147483647 - 1);
  EXPECT_EQ(to_int(-3e9), -2147483647 - 1);
  EXPECT_EQ(to_int(NAN), -2147483647 - 1);
  EXPECT_EQ(to_pos(3e9), 3000000000LL);
  // Out of range, to_pos stops at 2 to the 60th with the sign of the input; NaN takes the negative
  // limit.
  EXPECT_EQ(to_pos(1e300), 1LL << 60);
  EXPECT_EQ(to_pos(NAN), -(1LL << 60));
  EXPECT_EQ(to_pos(-1e300), -(1LL << 60));
}

}  // namespace
