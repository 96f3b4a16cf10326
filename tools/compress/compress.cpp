// zub-compress: turns a program file into the header that the interpreter
// compiles in. Placeholder until the compressor is written.
#include <cstdio>

int main(int argc, char **argv) {
  fprintf(stderr, "zub-compress: not available in this build\n");
  return 1;
}
