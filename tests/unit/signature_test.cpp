// The application signature chosen at start-up: from the program text the
// interpreter has read when the signature's word names the program file,
// else from the file that word names, else the default.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/bridge/bridge.h"
#include "gui/bridge/zubinterface.h"

namespace {

const char *fallback = "application/x-vnd.zub-app";

struct Case {
  const char *what;
  std::vector<std::string> words;  // after the interpreter's name
  const char *file;                // the program file the interpreter read, or null
  std::string text;                // its text
  const char *want;
};

TEST(Signature, ChosenFromTheProgramTextOrTheWordsFile) {
  char tmpl[] = "/tmp/zub-signature-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(tmpl), 0);
  // "w" holds a signature of its own; "fifo" would block a reader without
  // a writer; prog.zub on disk differs from the text the interpreter read
  std::ofstream("w") << "rem MIMETYPE \"from/w\"\n";
  std::ofstream("prog.zub") << "rem MIMETYPE \"from/disk\"\n";
  ASSERT_EQ(mkfifo("fifo", 0600), 0);

  const std::string far = std::string(1024, ' ') + "MIMETYPE \"far/away\"";
  const std::string zero = std::string("rem \0 MIMETYPE \"after/zero\"", 28);
  const Case cases[] = {
      {"the text read, not the file on disk", {"prog.zub"}, "prog.zub", "// MIMETYPE \"from/text\"\n", "from/text"},
      {"any case of the word", {"prog.zub"}, "prog.zub", "rem mimeType \"lower/case\"", "lower/case"},
      {"empty between the quotes", {"prog.zub"}, "prog.zub", "MIMETYPE \"\"", ""},
      {"only one quote after the word", {"prog.zub"}, "prog.zub", "MIMETYPE \"half", fallback},
      {"quotes before the word do not count", {"prog.zub"}, "prog.zub", "\"a/b\" MIMETYPE", fallback},
      {"beyond the first kilobyte", {"prog.zub"}, "prog.zub", far, fallback},
      {"after a zero byte", {"prog.zub"}, "prog.zub", zero, fallback},
      {"an option's value is the word", {"-infolevel", "w", "prog.zub"}, "prog.zub", "MIMETYPE \"from/text\"",
       "from/w"},
      {"only options", {"-check"}, nullptr, "", fallback},
      {"a bound program's first argument", {"w", "x"}, nullptr, "", "from/w"},
      {"a missing file", {"missing.zub"}, nullptr, "", fallback},
      {"a FIFO is not opened", {"fifo"}, nullptr, "", fallback},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), "zub");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    ZubInterface app((int)words.size(), argv.data(), default_signature());
    zi_ChooseSignature((int)words.size(), argv.data(), c.file, c.text.data(), c.text.size(), &app);
    EXPECT_EQ(app.Signature(), c.want) << c.what;
  }

  unlink("w");
  unlink("prog.zub");
  unlink("fifo");
  ASSERT_EQ(chdir(old), 0);
  rmdir(tmpl);
}

}  // namespace
