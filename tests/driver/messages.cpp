// User actions that reach the application as messages: the desktop's quit
// request, a file handed to the application, and a second interpreter run
// with the given arguments (e.g. one that sends a message).
#include <QApplication>
#include <QFileOpenEvent>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "user.h"


namespace {

void quit(UserAction &) {
  QEvent e(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &e);
}

void open(UserAction &a) {
  QFileOpenEvent e(QString::fromStdString(a.Word(1)));
  QCoreApplication::sendEvent(qApp, &e);
}

// Runs this same executable: the second program is driven too, so it must
// carry no user lines of its own.
void second_interpreter(UserAction &a) {
  std::vector<char *> argv;
  argv.push_back((char *)"zub");
  for (size_t i = 1; i < a.words.size(); i++) argv.push_back((char *)a.words[i].c_str());
  argv.push_back(nullptr);
  fflush(stdout);
  fflush(stderr);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  pid_t pid;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ) != 0) return;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

const UserVerbs verbs = {
    {"quit", true, quit},
    {"open", true, open},
    {"zub", false, second_interpreter},
};

}  // namespace
