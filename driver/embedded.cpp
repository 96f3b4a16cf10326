// The program compiled into this build, if any: the array written by
// zub-compress, included when the build names a program to embed.
#include "driver.h"

#ifdef ZUB_EMBEDDED
#include "driver/program.h"

const char *embedded_program(size_t *len) {
  *len = sizeof myProg;
  return myProg;
}
#else
// Weak, so that an executable linking a compiled-in program overrides it.
__attribute__((weak)) const char *embedded_program(size_t *len) {
  *len = 0;
  return nullptr;
}
#endif
