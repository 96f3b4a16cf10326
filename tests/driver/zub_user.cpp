// A test interpreter that also acts as the user: it reads "// user: ..."
// lines from the program file and, when the program first reaches a GUI
// statement on such a line, performs those actions on the real widgets
// before the statement runs. The verbs come from the families' files.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "gui/bridge/bridge.h"
#include "gui/bridge/zubinterface.h"
#include "user.h"

namespace {

std::map<std::string, UserVerb> &verbs() {
  static std::map<std::string, UserVerb> all;
  return all;
}

std::vector<std::string> words_of(const std::string &text) {
  std::vector<std::string> out;
  std::string cur;
  bool any = false;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        cur += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      any = true;
    } else if (c == ' ' || c == '\t') {
      if (any || !cur.empty()) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any || !cur.empty()) out.push_back(cur);
  return out;
}

// Performs one action; returns a complaint or "".
std::string act(const std::string &line) {
  UserAction a;
  a.words = words_of(line);
  if (a.words.empty()) return "";
  auto it = verbs().find(a.words[0]);
  if (it == verbs().end()) return "unknown user action " + a.words[0];
  const UserVerb &v = it->second;
  if (!v.onGuiThread) {
    v.act(a);
    return a.complaint;
  }
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        v.act(a);
        settle();
      },
      Qt::BlockingQueuedConnection);
  return a.complaint;
}

class UserDriver : public ZubInterface {
 public:
  UserDriver(int argc, char **argv) : ZubInterface(argc, argv, readSignature(argc, argv)) {
    const char *file = nullptr;
    for (int i = 1; i < argc; i++)
      if (argv[i][0] != '-') {
        file = argv[i];
        break;
      }
    if (!file) return;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
      size_t at = text.find("// user:");
      if (at == std::string::npos) continue;
      std::string rest = text.substr(at + 8);
      size_t more = rest.find("//");
      if (more != std::string::npos) rest.resize(more);
      std::stringstream parts(rest);
      std::string one;
      while (std::getline(parts, one, ';')) actions[line].push_back(one);
    }
  }

  void SetCurrentLineNumber(int line, const char *fileName) override {
    ZubInterface::SetCurrentLineNumber(line, fileName);
    auto it = actions.find(line);
    if (it == actions.end() || strcmp(fileName, "main")) return;
    std::vector<std::string> todo;
    todo.swap(it->second);
    actions.erase(it);
    Gui();
    for (const std::string &a : todo) {
      std::string complaint = act(a);
      if (!complaint.empty()) fprintf(stderr, "user driver: %s\n", complaint.c_str());
    }
  }

 private:
  std::map<int, std::vector<std::string>> actions;
};

}  // namespace

UserVerbs::UserVerbs(std::initializer_list<UserVerb> list) {
  for (const UserVerb &v : list) verbs().emplace(v.name, v);
}

const std::string &UserAction::Word(size_t i) const {
  static const std::string none;
  return i < words.size() ? words[i] : none;
}

int UserAction::Num(size_t i) const { return atoi(Word(i).c_str()); }

Qt::MouseButton UserAction::Button(size_t i) const {
  if (Word(i) == "right") return Qt::RightButton;
  if (Word(i) == "middle") return Qt::MiddleButton;
  return Qt::LeftButton;
}

QWidget *UserAction::Target() {
  QString n = QString::fromStdString(Word(1));
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == n && w->isWindow()) return w;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (QWidget *c = w->findChild<QWidget *>(n)) return c;
  }
  complaint = "no widget named " + (words.size() > 1 ? words[1] : std::string("?"));
  return nullptr;
}

void settle() {
  for (int i = 0; i < 5; i++) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

int main(int argc, char **argv) {
  zub_set_application(new UserDriver(argc, argv));
  return zub_start(argc, argv);
}
