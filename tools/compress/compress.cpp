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

static const char *header_name = "program.h";
static char temp_name[] = "program.h.XXXXXX";

// Reads the whole file; false on any read error.
static bool read_all(FILE *in, std::vector<unsigned char> &data) {
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) data.insert(data.end(), buf, buf + n);
  return !ferror(in);
}

// The header is written to a temporary file first and renamed over
// program.h only once complete, so a failure never leaves a partial or
// empty program.h behind.
static void fail_output(FILE *out) {
  if (out) fclose(out);
  unlink(temp_name);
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
  // a fresh temporary name in the current directory, with the permissions
  // an ordinary new file gets
  int fd = mkstemp(temp_name);
  FILE *out = nullptr;
  if (fd >= 0) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out = fdopen(fd, "wb");
    if (!out) {
      close(fd);
      unlink(temp_name);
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
  if (fclose(out) != 0) {
    printf("could not write %s: %s\n", header_name, strerror(errno));
    unlink(temp_name);
    return 1;
  }
  if (rename(temp_name, header_name) != 0) {
    printf("could not open %s for writing\n", header_name);
    unlink(temp_name);
    return 1;
  }
  return 0;
}
