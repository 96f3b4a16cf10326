// A file written without a name and linked under its real name only once
// complete, so that a writer killed half-way leaves nothing behind.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where the file system allows it, the file is opened with O_TMPFILE and
// has no name until unnamed_commit links it; only the short step from that
// link to the rename over the target uses a hidden name. Elsewhere the file
// is made under a hidden name beside the target from the start. Either way
// the hidden name is held in unnamed_pending, which a signal handler removes
// with unnamed_signal_cleanup (async-signal-safe) before the process ends.
struct UnnamedFile {
  int fd = -1;
  std::string hidden;  // the hidden name beside the target
  bool anonymous = false;
};

inline char unnamed_pending[4096];
inline volatile sig_atomic_t unnamed_pending_set;

inline void unnamed_signal_cleanup(void) {
  if (unnamed_pending_set) unlink(unnamed_pending);
  unnamed_pending_set = 0;
}

inline void unnamed_hold(const std::string &path) {
  unnamed_pending_set = 0;
  if (path.size() >= sizeof unnamed_pending) return;
  memcpy(unnamed_pending, path.c_str(), path.size() + 1);
  unnamed_pending_set = 1;  // set once the name is complete
}

inline void unnamed_release(void) { unnamed_pending_set = 0; }

inline std::string unnamed_dir(const std::string &dest) {
  size_t slash = dest.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : dest.substr(0, slash);
}

// Opens the file for the target `dest` with permissions `mode` (before the
// umask); the descriptor is in f.fd, or -1 with errno set.
inline int unnamed_open(UnnamedFile &f, const std::string &dest, mode_t mode) {
  std::string dir = unnamed_dir(dest);
  f.hidden = dir + "/.zub-partial-XXXXXX";
  f.fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (f.fd >= 0) {
    f.anonymous = true;
    return f.fd;
  }
  f.anonymous = false;
  f.fd = mkostemp(&f.hidden[0], O_CLOEXEC);
  if (f.fd < 0) return -1;
  unnamed_hold(f.hidden);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(f.fd, mode & ~mask);
  return f.fd;
}

// Gives the complete file the name `dest`; its descriptor must still be
// open. False with errno set, the file then gone.
inline bool unnamed_commit(UnnamedFile &f, const std::string &dest) {
  if (f.anonymous) {
    std::string self = "/proc/self/fd/" + std::to_string(f.fd);
    for (int tries = 0;; tries++) {
      std::string name = f.hidden;
      int r = mkstemp(&name[0]);  // a free hidden name, then the link in its place
      if (r < 0) return false;
      close(r);
      unlink(name.c_str());
      unnamed_hold(name);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        f.hidden = name;
        break;
      }
      int e = errno;
      unnamed_release();
      if (e != EEXIST || tries > 8) {
        errno = e;
        return false;
      }
    }
  }
  if (rename(f.hidden.c_str(), dest.c_str()) != 0) {
    int e = errno;
    unlink(f.hidden.c_str());
    unnamed_release();
    errno = e;
    return false;
  }
  unnamed_release();
  return true;
}

// Gives up the file: nothing of it stays.
inline void unnamed_discard(UnnamedFile &f) {
  if (!f.anonymous && !f.hidden.empty()) unlink(f.hidden.c_str());
  unnamed_release();
}
