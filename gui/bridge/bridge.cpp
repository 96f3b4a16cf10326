// The application side of the interpreter without a window system: the exit
// path, the program's name and the application directory.
#include "bridge.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "../../engine/zub.h"

static std::string main_name;

ZubInterface *zub_application(void) { return nullptr; }

void zub_main_loop(void) {}

void zi_exit(int code, ZubInterface *) {
  fflush(stdout);
  fflush(stderr);
  exit(code);
}

void zi_SetMainFileName(const char *name, ZubInterface *) { main_name = name ? name : ""; }

std::string zi_GetApplicationDirectory(ZubInterface *) {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return ".";
  buf[n] = 0;
  char *slash = strrchr(buf, '/');
  if (!slash) return ".";
  if (slash == buf) return "/";
  *slash = 0;
  return buf;
}

void register_gui_handlers(void) {}

void gui_function(Command *cmd, int code, StackEntry **args, int nargs) {
  error(L_ERROR, "zub was not compiled with this command!");
  push_number(0);
}
