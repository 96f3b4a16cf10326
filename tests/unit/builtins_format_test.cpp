// Units of the number formatter: printf-style formats, pictures with their
// rounding, overflow and separators, and the base conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builtins/builtins.h"

namespace {

std::string fmt(double x, const char *f, const char *seps = nullptr) {
  std::string out;
  if (!myformat(out, x, f, seps)) return "<invalid>";
  return out;
}

TEST(Format, PrintfFormatsValidAndInvalid) {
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

TEST(Format, HugeWidthsGiveTheirFullText) {
  std::string s = fmt(1.5, "%20000.1f");
  ASSERT_EQ(s.size(), 20000u);
  EXPECT_EQ(s.substr(19997), "1.5");
  EXPECT_EQ(fmt(1, "%.400f").size(), 402u);
  // absurd fields are refused instead of allocating gigabytes
  EXPECT_EQ(fmt(1, "%2000000000.1f"), "<invalid>");
  EXPECT_EQ(fmt(1, "%99999999999999999999.1f"), "<invalid>");
}

TEST(Format, Pictures) {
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
  EXPECT_EQ(fmt(1234567.25, "#,###,###.#", "'_"), "1'234'567_3");
  // after a replaced comma only a point is looked for: the second of two
  // adjacent commas stays
  EXPECT_EQ(fmt(1234, "#,,###", ".:"), "1.,234");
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
  EXPECT_EQ(dec2other(2.9, 16), "2");
  EXPECT_EQ(dec2other(-2.5, 16), "-2");
  EXPECT_EQ(dec2other(5, 2), "101");
  EXPECT_EQ(dec2other(0, 16), "0");
  EXPECT_EQ(dec2other(4294967296.0, 16), "100000000");
  EXPECT_EQ(dec2other(1e300, 2).size(), 997u);
  EXPECT_EQ(dec2other(INFINITY, 16), "inf");
  EXPECT_EQ(dec2other(-INFINITY, 2), "-inf");
  EXPECT_EQ(dec2other(NAN, 16), "nan");
}

TEST(Format, TextToNumber) {
  infolevel = L_WARNING;
  EXPECT_EQ(other2dec("ff", 16), 255);
  EXPECT_EQ(other2dec("FF", 16), 255);
  EXPECT_EQ(other2dec("0ff", 16), 255);
  EXPECT_EQ(other2dec("101", 2), 5);
  EXPECT_EQ(other2dec("", 16), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(other2dec("12", 2), 0);
  EXPECT_EQ(other2dec("1", 10), 0);
  EXPECT_EQ(other2dec("-f", 16), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "---Error: Not a base-2 number: '12'\n"
            "---Error: Cannot convert base-10 numbers\n"
            "---Error: Not a base-16 number: '-f'\n");
}

TEST(Format, IntegerConversion) {
  EXPECT_EQ(to_int(2.7), 2);
  EXPECT_EQ(to_int(-2.7), -2);
  EXPECT_EQ(to_int(2147483647.9), 2147483647);
  EXPECT_EQ(to_int(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(to_int(2147483648.0), -2147483647 - 1);
  EXPECT_EQ(to_int(-3e9), -2147483647 - 1);
  EXPECT_EQ(to_int(NAN), -2147483647 - 1);
  EXPECT_EQ(to_pos(3e9), 3000000000LL);
  EXPECT_EQ(to_pos(1e300), 1LL << 60);
  EXPECT_EQ(to_pos(NAN), -(1LL << 60));
  EXPECT_EQ(to_pos(-1e300), -(1LL << 60));
}

}  // namespace
