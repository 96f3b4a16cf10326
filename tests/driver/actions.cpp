// The user actions shared by the test interpreter zub-user and the tool
// zub-drive: the table of verbs that the families register, how an action
// line is split into words and performed, and the widget lookup.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "user.h"

namespace {

std::map<std::string, UserVerb> &verbs() {
  static std::map<std::string, UserVerb> all;
  return all;
}

}  // namespace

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

std::vector<std::string> verb_names() {
  std::vector<std::string> out;
  for (const auto &v : verbs()) out.push_back(v.first);
  return out;
}

const UserVerb *find_verb(const std::string &name) {
  auto it = verbs().find(name);
  return it == verbs().end() ? nullptr : &it->second;
}

// Performs one action; returns a complaint or "".
std::string perform_action(const std::string &line) {
  UserAction a;
  a.words = words_of(line);
  if (a.words.empty()) return "";
  const UserVerb *found = find_verb(a.words[0]);
  if (!found) return "unknown user action " + a.words[0];
  const UserVerb &v = *found;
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

// Two families giving one verb would leave the choice to the order of
// static start-up: refuse to start instead.
UserVerbs::UserVerbs(std::initializer_list<UserVerb> list) {
  for (const UserVerb &v : list)
    if (!verbs().emplace(v.name, v).second) {
      fprintf(stderr, "the user action '%s' is registered twice\n", v.name);
      _exit(2);
    }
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

