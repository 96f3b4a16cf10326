// Process start-up: runs the interpreter on its own thread,
// "ZubInterpreter", and keeps the main thread for the GUI event loop.
#include <pthread.h>

#include <csignal>

#include "../gui/bridge/bridge.h"
#include "driver.h"

namespace {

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
  zub_application(argc, argv);  // before the thread: it reads the signature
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
