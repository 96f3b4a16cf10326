// zub-compress: turns a program file into program.h, the zlib-compressed
// text as the byte array myProg that the interpreter compiles in.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "../../driver/unnamed_file.h"

static const char *header_name = "program.h";
static UnnamedFile output;

// Reads the whole file; false on any read error.
static bool read_all(FILE *in, std::vector<unsigned char> &data) {
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) data.insert(data.end(), buf, buf + n);
  return !ferror(in);
}

// The header is written to a file without a name and named program.h only
// once complete, so a failure or a kill never leaves a partial or empty
// program.h, nor a hidden partial file, behind.
static void fail_output(FILE *out) {
  if (out) fclose(out);
  unnamed_discard(output);
}

static void on_signal(int sig) {
  unnamed_signal_cleanup();
  signal(sig, SIG_DFL);
  raise(sig);
}

static void remove_partial_on_signals(void) {
  const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int s : sigs) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    signal(s, on_signal);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("Use: zub-compress myfile.zub \n", stdout);
    return 1;
  }
  const char *path = argv[1];
  FILE *in = fopen(path, "rb");
  if (!in) {
    printf("could not open '%s' for reading\n", path);
    return 1;
  }
  // in the current directory, with the permissions an ordinary new file gets
  remove_partial_on_signals();
  int fd = unnamed_open(output, header_name, 0666);
  FILE *out = nullptr;
  if (fd >= 0) {
    out = fdopen(fd, "wb");
    if (!out) {
      close(fd);
      unnamed_discard(output);
    }
  }
  if (!out) {
    printf("could not open %s for writing\n", header_name);
    fclose(in);
    return 1;
  }

  std::vector<unsigned char> data;
  bool ok = read_all(in, data);
  fclose(in);
  if (!ok) {
    printf("could not read '%s': %s\n", path, strerror(errno));
    fail_output(out);
    return 1;
  }

  uLong n = (uLong)data.size();
  uLongf packed_len = compressBound(n);
  std::vector<unsigned char> packed(packed_len ? packed_len : 1);
  if (compress(packed.data(), &packed_len, data.empty() ? (const Bytef *)"" : data.data(), n) != Z_OK) {
    fputs("out of memory while compressing!\n", stdout);
    fail_output(out);
    return 1;
  }

  std::string text = "const char myProg[] = {";
  char num[8];
  for (uLongf i = 0; i < packed_len; i++) {
    snprintf(num, sizeof num, "%d,", (int)(signed char)packed[i]);
    text += num;
  }
  text += "' ' };\n";

  if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0 || fsync(fileno(out)) != 0) {
    printf("could not write %s: %s\n", header_name, strerror(errno));
    fail_output(out);
    return 1;
  }
  if (!unnamed_commit(output, header_name)) {
    printf("could not open %s for writing\n", header_name);
    fclose(out);
    return 1;
  }
  if (fclose(out) != 0) {
    printf("could not write %s: %s\n", header_name, strerror(errno));
    return 1;
  }
  return 0;
}
