// The interpreter's own file, whether a program travels with it, writing a
// bound executable, and the documentation array.
#include <climits>
#include <cstring>
#include <unistd.h>

#include "driver.h"

char *find_interpreter(const char *argv0) {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n > 0) {
    buf[n] = 0;
    return my_strdup(buf);
  }
  return my_strdup(argv0);
}

int isbound(void) { return 0; }

int mybind(const char *) { return 0; }

void create_docu_array(void) {}

void register_bind_handlers(void) {}
