// Units of the input/output subsystem that no program reaches directly: the
// screen-string reader's bounds, colour names, key names, the ONESTRING
// command and the stream-number check.
#include <gtest/gtest.h>

#include <cstring>

#include "io/io.h"
#include "running.h"

namespace {

// Calls the input/output helpers directly, with inputs at and beyond their limits. Each test runs
// on the fixture, whose SetUp puts the interpreter into its running state first, because handlers
// and error reports work on global state. Most tests compare return values and output parameters;
// the ONESTRING test captures standard output instead.
struct Io : ::testing::Test {
  void SetUp() override { start_running(); }
};

TEST_F(Io, ScreenHeaders) {
  struct {
    const char *text;
    bool ok;
    long long w, h;
    size_t offset;
  } cases[] = {
      {"2,3:abc", true, 2, 3, 4},  {" 10, 1:", true, 10, 1, 7},  {"2,3", false, 0, 0, 0},
      {"2;3:", false, 0, 0, 0},    {"2,:", false, 0, 0, 0},      {"-1,2:", false, 0, 0, 0},
      {"99999999999,1:", false, 0, 0, 0}, {"", false, 0, 0, 0},   {"0,0:", true, 0, 0, 4},
  };
  for (const auto &c : cases) {
    // Start values that no accepted case expects, so an output left unset shows up. Rejected
    // headers are checked for the result alone.
    long long w = -7, h = -7;
    size_t off = 99;
    EXPECT_EQ(parse_screen_header(c.text, w, h, off), c.ok) << c.text;
    // The offset is the index just past the colon: 4 for "2,3:abc", 7 for " 10, 1:" with its
    // blanks.
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
      EXPECT_EQ(off, c.offset) << c.text;
    }
  }
}

TEST_F(Io, ScreenCellsStayInsideTheString) {
  // A cell takes nine characters and a separator, so cell i starts at 10 * i. Cell 3 starts at 30
  // and has just four characters left of the 34.
  const char *body = "a:Red:Blu,b:Whi:Bla,\x01:Gre:xyz,c:Ye";
  size_t len = strlen(body);
  unsigned char ch;
  int f, b;
  ASSERT_TRUE(screen_cell(body, len, 0, ch, f, b));
  EXPECT_EQ(ch, 'a');
  EXPECT_EQ(f, 2);
  EXPECT_EQ(b, 3);
  ASSERT_TRUE(screen_cell(body, len, 2, ch, f, b));
  EXPECT_EQ(ch, ' ');  // a control character becomes a blank
  EXPECT_EQ(f, 4);
  EXPECT_EQ(b, 1);  // unknown colour counts as white
  ASSERT_TRUE(screen_cell(body, len, 3, ch, f, b));  // truncated last cell
  EXPECT_EQ(ch, 'c');
  EXPECT_EQ(f, 1);
  EXPECT_EQ(b, 1);
  // Cell 4 would start at 40, past the end. With 1LL << 62 the product with ten no longer fits a
  // long long, so the bound must hold without relying on it. Refused cells still set the outputs:
  // a blank and two zeros.
  for (long long i : {4LL, 5LL, -1LL, 1LL << 62}) {
    EXPECT_FALSE(screen_cell(body, len, i, ch, f, b)) << i;
    EXPECT_EQ(ch, ' ');
    EXPECT_EQ(f, 0);
    EXPECT_EQ(b, 0);
  }
}

TEST_F(Io, ColourNames) {
  // Arrays, not pointers to literals, because name2yc writes into its argument. Full names and
  // three-letter forms match in any case; "blac" is neither.
  char full[] = "MaGenta", shortform[] = "YEL", partial[] = "blac", other[] = "purple";
  EXPECT_EQ(name2yc(full), 7);
  EXPECT_STREQ(full, "magenta");  // lower-cased in place for the message
  EXPECT_EQ(name2yc(shortform), 5);
  EXPECT_EQ(name2yc(partial), -1);
  EXPECT_EQ(name2yc(other), -1);
  EXPECT_STREQ(yc2short(0), "Bla");
  EXPECT_STREQ(yc2short(6), "Cya");
  EXPECT_STREQ(yc2short(8), "***");
  EXPECT_STREQ(yc2short(-1), "***");
}

TEST_F(Io, KeyNamesOfPlainCodes) {
  // Codes without a name of their own give "key" and the code in hexadecimal: 510 is 0x1fe, hence
  // "key1fe". From 511 on the cases expect an empty name.
  struct {
    int code;
    const char *name;
  } cases[] = {{'a', "a"}, {' ', " "}, {1, "key1"}, {9, "tab"}, {10, "enter"}, {27, "esc"},
               {127, "del"}, {0, "key0"}, {510, "key1fe"}, {511, ""}, {4096, ""}};
  for (const auto &c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
}

TEST_F(Io, OnestringCommandWritesToTheCurrentStream) {
  Command c{};
  c.type = ONESTRING;
  c.operand = (void *)"hello";
  testing::internal::CaptureStdout();
  handlers[ONESTRING](&c);
  // Output may still sit in the interpreter's buffer, so it is flushed before the capture is read.
  flush_output();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello");
  EXPECT_EQ(prompted, 1);
}

TEST_F(Io, BadStreamNumbers) {
  // 1234 is accepted although it lies outside the range the message gives; 1233 is not.
  for (int n : {1, 124, 1234}) EXPECT_FALSE(badstream(n, 1)) << n;
  for (int n : {0, 125, -1, -1234, 1233, INT32_MIN}) {
    // Cleared on each pass, so the 9 seen below comes from this call and not from the one before.
    errorcode = 0;
    EXPECT_TRUE(badstream(n, 9)) << n;
    EXPECT_EQ(errorcode, 9);
    EXPECT_EQ(std::string(errorstring),
              strf("invalid stream: %d (can handle only streams from 1 to 124)", n));
  }
}


}  // namespace
