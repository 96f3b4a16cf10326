// Process start-up: runs the interpreter on its own thread,
// "ZubInterpreter", and keeps the main thread for the GUI event loop.
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "../gui/bridge/bridge.h"
#include "driver.h"

namespace {

// A standard descriptor that is closed at start would be handed to the first
// file or pipe the interpreter opens, which the program would then read or
// write as its console: open /dev/null on each one first, before any other
// initialisation can take the number.
__attribute__((constructor(101))) void open_missing_standard_descriptors(void) {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int n = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (n >= 0 && n != fd) {
      dup2(n, fd);
      close(n);
    }
  }
}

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

int zub_start(int argc, char **argv) {
  static Args args;
  args = {argc, argv};
  zub_application(argc, argv);
  // One malloc heap for every thread: the interpreter's first allocation
  // then makes no heap of its own (a 128 MB reservation, trimmed, at every
  // start). The GUI thread shares it; a drawing program waits on no more
  // locks for that (the same number of futex calls).
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64u << 20);
  pthread_t t;
  if (pthread_create(&t, &attr, interpreter_thread, &args) != 0) {
    // no thread available: run on this one
    return mmain(argc, argv, zub_application(argc, argv));
  }
  // Signals belong to the interpreter thread, so that its blocking reads and
  // waits are the ones interrupted.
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
