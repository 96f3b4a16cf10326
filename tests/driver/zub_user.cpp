// A test interpreter that also acts as the user: it reads "// user: ..."
// lines from the program file and, when the program first reaches a GUI
// statement on such a line, performs those actions on the real widgets
// (close box, clicks, keys, mouse moves, drops, desktop quit requests, a
// second interpreter sending a message) before the statement runs.
#include <QApplication>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "gui/bridge/bridge.h"
#include "gui/bridge/zi.h"
#include "gui/bridge/zubinterface.h"

extern char **environ;

namespace {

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

QWidget *widget_named(const std::string &name) {
  QString n = QString::fromStdString(name);
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (w->objectName() == n && w->isWindow()) return w;
  }
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (QWidget *c = w->findChild<QWidget *>(n)) return c;
  }
  return nullptr;
}

struct KeySpec {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers mods;
  QString text;
};

KeySpec key_of(const std::string &spec) {
  KeySpec k;
  std::string rest = spec;
  for (;;) {
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus == rest.size() - 1) break;
    std::string m = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (m == "ctrl") k.mods |= Qt::ControlModifier;
    else if (m == "alt" || m == "command") k.mods |= Qt::AltModifier;
    else if (m == "meta" || m == "option") k.mods |= Qt::MetaModifier;
    else if (m == "shift") k.mods |= Qt::ShiftModifier;
  }
  static const std::map<std::string, Qt::Key> named = {
      {"left", Qt::Key_Left}, {"right", Qt::Key_Right}, {"up", Qt::Key_Up}, {"down", Qt::Key_Down},
      {"home", Qt::Key_Home}, {"end", Qt::Key_End}, {"insert", Qt::Key_Insert}, {"del", Qt::Key_Delete},
      {"backspace", Qt::Key_Backspace}, {"tab", Qt::Key_Tab}, {"enter", Qt::Key_Return},
      {"esc", Qt::Key_Escape}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown},
      {"print", Qt::Key_Print}, {"scroll", Qt::Key_ScrollLock}, {"pause", Qt::Key_Pause}};
  auto it = named.find(rest);
  if (it != named.end()) {
    k.key = it->second;
  } else if (rest.size() > 1 && rest[0] == 'f' && isdigit((unsigned char)rest[1])) {
    k.key = (Qt::Key)(Qt::Key_F1 + atoi(rest.c_str() + 1) - 1);
  } else {
    QString t = QString::fromUtf8(rest.c_str());
    QChar c = t.isEmpty() ? QChar(' ') : t[0];
    k.key = (Qt::Key)c.toUpper().unicode();
    if (k.mods & Qt::ShiftModifier) t = t.toUpper();
    if ((k.mods & Qt::ControlModifier) && c.isLetter()) t = QString(QChar(c.toUpper().unicode() & 0x1f));
    k.text = t;
  }
  return k;
}

Qt::MouseButton button_of(const std::vector<std::string> &w, size_t i) {
  if (i < w.size() && w[i] == "right") return Qt::RightButton;
  if (i < w.size() && w[i] == "middle") return Qt::MiddleButton;
  return Qt::LeftButton;
}

void settle() {
  for (int i = 0; i < 5; i++) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void run_second_interpreter(const std::vector<std::string> &w) {
  std::vector<char *> argv;
  std::string self = "/proc/self/exe";
  argv.push_back((char *)"zub");
  for (size_t i = 1; i < w.size(); i++) argv.push_back((char *)w[i].c_str());
  argv.push_back(nullptr);
  fflush(stdout);
  fflush(stderr);
  char exe[4096];
  ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  // the second program is not driven: it must not find user lines
  pid_t pid;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ) != 0) return;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Performs one action on the GUI thread; returns a complaint or "".
std::string act(const std::string &line) {
  std::vector<std::string> w = words_of(line);
  if (w.empty()) return "";
  const std::string &verb = w[0];
  if (verb == "zub") {
    run_second_interpreter(w);
    return "";
  }
  std::string complaint;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        if (verb == "quit") {
          QEvent e(QEvent::Quit);
          QCoreApplication::sendEvent(qApp, &e);
          return;
        }
        if (verb == "open") {
          QFileOpenEvent e(QString::fromStdString(w.size() > 1 ? w[1] : ""));
          QCoreApplication::sendEvent(qApp, &e);
          return;
        }
        QWidget *target = w.size() > 1 ? widget_named(w[1]) : nullptr;
        if (!target) {
          complaint = "no widget named " + (w.size() > 1 ? w[1] : std::string("?"));
          return;
        }
        auto num = [&](size_t i) { return i < w.size() ? atoi(w[i].c_str()) : 0; };
        QPoint at(num(2), num(3));
        if (verb == "close") {
          target->window()->close();
        } else if (verb == "activate") {
          target->window()->raise();
          target->window()->activateWindow();
        } else if (verb == "focus") {
          target->setFocus();
        } else if (verb == "click") {
          QTest::mouseClick(target, button_of(w, 4), {}, at);
        } else if (verb == "press") {
          QTest::mousePress(target, button_of(w, 4), {}, at);
        } else if (verb == "release") {
          QTest::mouseRelease(target, button_of(w, 4), {}, at);
        } else if (verb == "move") {
          QTest::mouseMove(target, at);
        } else if (verb == "keydown" || verb == "keyup" || verb == "key") {
          KeySpec k = key_of(w.size() > 2 ? w[2] : "");
          if (verb != "keyup") QTest::sendKeyEvent(QTest::Press, target, k.key, k.text, k.mods);
          if (verb != "keydown") QTest::sendKeyEvent(QTest::Release, target, k.key, k.text, k.mods);
        } else if (verb == "drop") {
          QMimeData mime;
          QList<QUrl> urls;
          for (size_t i = 2; i < w.size(); i++) urls.append(QUrl::fromLocalFile(QString::fromStdString(w[i])));
          mime.setUrls(urls);
          QPoint p = target->rect().center();
          QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, {});
          QCoreApplication::sendEvent(target, &enter);
          if (enter.isAccepted()) {
            QDropEvent drop(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &drop);
          }
        } else {
          complaint = "unknown user action " + verb;
        }
        settle();
      },
      Qt::BlockingQueuedConnection);
  return complaint;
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

struct Args {
  int argc;
  char **argv;
};

void *interpreter_thread(void *p) {
  Args *a = (Args *)p;
  pthread_setname_np(pthread_self(), "ZubInterpreter");
  mmain(a->argc, a->argv, zub_application(a->argc, a->argv));
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  static Args args{argc, argv};
  zub_set_application(new UserDriver(argc, argv));
  pthread_t t;
  if (pthread_create(&t, nullptr, interpreter_thread, &args) != 0) return 1;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGABRT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  zub_main_loop();
  pthread_join(t, nullptr);
  return 0;
}
