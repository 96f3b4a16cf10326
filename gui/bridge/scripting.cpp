// Scripting between programs: a local socket per application signature in
// the user's private runtime folder; the listener appends "_Scripting:...|"
// to the queue, and message send is the client.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../../engine/zub.h"
#include "bridge.h"
#include "zubinterface.h"

namespace {

const size_t max_text = 16384;       // one message
const size_t max_pending = 262144;   // scripting text waiting for message$
const int reply_timeout_ms = 5000;   // message send waits at most this long

int listen_fd = -1;
int wake_pipe[2] = {-1, -1};
pthread_t listener;
bool listener_running = false;
std::string bound_path;
dev_t bound_dev;
ino_t bound_ino;
ZubInterface *target_app;
pthread_mutex_t pending_lock = PTHREAD_MUTEX_INITIALIZER;
size_t pending_scripting = 0;  // bytes appended since the program last polled (approximate cap)

// A folder that only this user can enter, or "" with the reason.
std::string private_dir(const std::string &path, std::string *why) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why) *why = strf("cannot create %s: %s", path.c_str(), strerror(errno));
    return "";
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077)) {
    if (why) *why = path + " is not a private folder";
    return "";
  }
  return path;
}

std::string runtime_dir(std::string *why) {
  const char *x = getenv("XDG_RUNTIME_DIR");
  if (x && *x == '/') {
    struct stat st;
    if (stat(x, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && !(st.st_mode & 077))
      return private_dir(std::string(x) + "/zub", why);
  }
  return private_dir(strf("/tmp/zub-%u", (unsigned)getuid()), why);
}

bool read_full(int fd, void *buf, size_t n, int timeout_ms) {
  char *p = (char *)buf;
  while (n) {
    struct pollfd pf = {fd, POLLIN, 0};
    int r = poll(&pf, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t got = read(fd, p, n);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    p += got;
    n -= (size_t)got;
  }
  return true;
}

bool write_full(int fd, const void *buf, size_t n) {
  const char *p = (const char *)buf;
  while (n) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      struct pollfd pf = {fd, POLLOUT, 0};
      if (poll(&pf, 1, reply_timeout_ms) <= 0) return false;
      continue;
    }
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// One client: same user only; a length and the text; answers one byte.
void serve(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return;
  uint32_t n;
  if (!read_full(fd, &n, sizeof n, 1000)) return;
  unsigned char status = 0;
  if (n > max_text) {
    status = 4;
  } else {
    std::string text(n, '\0');
    if (n && !read_full(fd, &text[0], n, 1000)) return;
    std::string clean;
    for (char c : text)
      if (c != '|' && c != 0) clean += c;
    pthread_mutex_lock(&pending_lock);
    if (pending_scripting + clean.size() > max_pending) {
      status = 2;
    } else {
      pending_scripting += clean.size() + 12;
      target_app->AppendPending("_Scripting:" + clean + "|");
    }
    pthread_mutex_unlock(&pending_lock);
  }
  write_full(fd, &status, 1);
}

void *listen_loop(void *) {
  pthread_setname_np(pthread_self(), "ZubScripting");
  for (;;) {
    struct pollfd pf[2] = {{listen_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int r = poll(pf, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (pf[1].revents & POLLIN)) break;
    if (pf[0].revents & POLLIN) {
      int c = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      serve(c);
      close(c);
    }
  }
  return nullptr;
}

bool fill_address(struct sockaddr_un &a, const std::string &path) {
  memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string scripting_socket_name(const std::string &signature) {
  std::string name;
  bool changed = false;
  for (size_t i = 0; i < signature.size() && name.size() < 64; i++) {
    unsigned char c = (unsigned char)signature[i];
    char d = (char)tolower(c);
    bool ok = isalnum(c) || c == '-' || c == '+' || c == '_' || (c == '.' && !name.empty() && name.back() != '.');
    if (!ok) {
      d = '_';
      changed = true;
    }
    name += d;
  }
  if (name.size() < signature.size()) changed = true;
  if (changed || name.empty()) {
    uint32_t h = 2166136261u;
    // signatures are compared ignoring case: so is their hash
    for (unsigned char c : signature) h = (h ^ (unsigned char)tolower(c)) * 16777619u;
    name += strf("-%08x", h);
  }
  return name;
}

std::string scripting_socket_path(const std::string &signature, std::string *why) {
  std::string dir = runtime_dir(why);
  if (dir.empty()) return "";
  return dir + "/" + scripting_socket_name(signature) + ".sock";
}

void scripting_start(ZubInterface *app) {
  if (listener_running) return;
  target_app = app;
  std::string path = scripting_socket_path(app->Signature(), nullptr);
  struct sockaddr_un a;
  if (path.empty() || !fill_address(a, path)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, (struct sockaddr *)&a, sizeof a) != 0) {
    if (errno != EADDRINUSE) {
      close(fd);
      return;
    }
    // Another program of this signature may be running; take the name over
    // only when nobody answers on it.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool alive = probe >= 0 && connect(probe, (struct sockaddr *)&a, sizeof a) == 0;
    if (probe >= 0) close(probe);
    struct stat st;
    if (alive || lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || unlink(path.c_str()) != 0 ||
        bind(fd, (struct sockaddr *)&a, sizeof a) != 0) {
      close(fd);
      return;
    }
  }
  chmod(path.c_str(), 0600);
  if (listen(fd, 16) != 0 || pipe2(wake_pipe, O_CLOEXEC) != 0) {
    close(fd);
    unlink(path.c_str());
    return;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    bound_dev = st.st_dev;
    bound_ino = st.st_ino;
  }
  listen_fd = fd;
  bound_path = path;
  // the listener takes no signals: they belong to the interpreter thread
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  listener_running = pthread_create(&listener, nullptr, listen_loop, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void scripting_collected(void) {
  pthread_mutex_lock(&pending_lock);
  pending_scripting = 0;
  pthread_mutex_unlock(&pending_lock);
}

void scripting_stop(void) {
  if (!listener_running) return;
  listener_running = false;
  char b = 1;
  if (write(wake_pipe[1], &b, 1) == 1) pthread_join(listener, nullptr);
  struct stat st;
  if (stat(bound_path.c_str(), &st) == 0 && st.st_dev == bound_dev && st.st_ino == bound_ino)
    unlink(bound_path.c_str());
  close(listen_fd);
  listen_fd = -1;
}

int zi_MessageSend(const char *signature, const char *text, ZubInterface *) {
  std::string path = scripting_socket_path(signature ? signature : "", nullptr);
  struct sockaddr_un a;
  if (path.empty() || !fill_address(a, path)) return 1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 4;
  int result = 4;
  if (connect(fd, (struct sockaddr *)&a, sizeof a) != 0) {
    int e = errno;
    close(fd);
    if (e == ENOENT || e == ECONNREFUSED) return 1;
    if (e == EAGAIN) return 2;
    return 4;
  }
  std::string t = text ? text : "";
  uint32_t n = (uint32_t)t.size();
  unsigned char status;
  if (t.size() > max_text) {
    result = 4;
  } else if (!write_full(fd, &n, sizeof n) || !write_full(fd, t.data(), t.size())) {
    result = 4;
  } else {
    struct pollfd pf = {fd, POLLIN, 0};
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    result = 3;
    for (;;) {
      clock_gettime(CLOCK_MONOTONIC, &now);
      long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= reply_timeout_ms) break;
      int r = poll(&pf, 1, (int)(reply_timeout_ms - spent));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      ssize_t got = read(fd, &status, 1);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      result = (got == 1) ? (status == 0 ? 0 : status) : 4;
      break;
    }
  }
  close(fd);
  return result;
}
