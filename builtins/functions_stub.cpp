// Built-in function placeholder: the dispatcher's table entry and the number
// formatter, until the function codes and their implementations replace them.
#include "builtins.h"

#include <climits>

void register_builtin_handlers(void) {}

int myformat(std::string &out, double x, const char *format, const char *separators) {
  out.clear();
  return 0;
}

int to_int(double d) {
  if (!(d >= -2147483648.0 && d < 2147483648.0)) return INT_MIN;
  return (int)d;
}
