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
#include <string>
#include <vector>

#include "../../engine/zub.h"
#include "bridge.h"
#include "zubinterface.h"

namespace {

const size_t max_text = 16384;       // one message
const size_t max_pending = 262144;   // scripting text not yet handed to the program
const int reply_timeout_ms = 5000;   // message send waits at most this long for the answer
const int connect_wait_ms = 2000;    // and this long for room in the listener's backlog
const int read_deadline_ms = 1500;   // a client has this long to send its text
const int ack_deadline_ms = 2000;    // and this long to confirm it got the answer
const int max_workers = 64;          // clients served at the same time

int listen_fd = -1;
int wake_pipe[2] = {-1, -1};
pthread_t listener;
bool listener_running = false;
std::string bound_path;
dev_t bound_dev;
ino_t bound_ino;
ZubInterface *target_app;
pthread_mutex_t pending_lock = PTHREAD_MUTEX_INITIALIZER;
size_t pending_scripting = 0;  // bytes queued and not yet handed to the program
size_t reserved = 0;           // bytes answered with 0 whose sender has not confirmed yet
int workers = 0;               // clients being served
bool stopping = false;         // no worker touches the application any more

long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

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

// The folders a socket may live in, in the order both sides try them: the
// user's runtime folder, then folders in /tmp that a listener falls back to
// when an earlier one is unusable.
std::vector<std::string> candidate_dirs(void) {
  std::vector<std::string> dirs;
  const char *x = getenv("XDG_RUNTIME_DIR");
  if (x && *x == '/') {
    struct stat st;
    if (stat(x, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && !(st.st_mode & 077))
      dirs.push_back(std::string(x) + "/zub");
  }
  std::string t = strf("/tmp/zub-%u", (unsigned)getuid());
  dirs.push_back(t);
  dirs.push_back(t + ".1");
  dirs.push_back(t + ".2");
  return dirs;
}

// A socket of this user at `path` that is no link: what a sender may use.
bool own_socket(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

bool wait_for(int fd, short events, long long deadline) {
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0) return false;
    struct pollfd pf = {fd, events, 0};
    int r = poll(&pf, 1, (int)left);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

bool read_full(int fd, void *buf, size_t n, long long deadline) {
  char *p = (char *)buf;
  while (n) {
    if (!wait_for(fd, POLLIN, deadline)) return false;
    ssize_t got = read(fd, p, n);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    p += got;
    n -= (size_t)got;
  }
  return true;
}

bool write_full(int fd, const void *buf, size_t n, long long deadline) {
  const char *p = (const char *)buf;
  while (n) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// One client: same user only; a length and the text; answers one byte. A
// text answered with 0 is queued only once the sender confirms that it got
// the answer, so a sender that gave up (and reports a time-out) never has
// its text delivered. Each client has deadlines of its own, and clients are
// served side by side, so a slow one holds up nobody.
void serve(int fd) {
  long long start = now_ms();
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return;
  uint32_t n;
  if (!read_full(fd, &n, sizeof n, start + read_deadline_ms)) return;
  unsigned char status = 0;
  std::string clean;
  if (n > max_text) {
    status = 4;
  } else {
    std::string text(n, '\0');
    if (n && !read_full(fd, &text[0], n, start + read_deadline_ms)) return;
    for (char c : text)
      if (c != '|' && c != 0) clean += c;
    clean = "_Scripting:" + clean + "|";
    pthread_mutex_lock(&pending_lock);
    if (stopping || pending_scripting + reserved + clean.size() > max_pending)
      status = 2;
    else
      reserved += clean.size();
    pthread_mutex_unlock(&pending_lock);
  }
  bool answered = write_full(fd, &status, 1, now_ms() + ack_deadline_ms);
  if (status != 0) return;
  unsigned char ack = 0;
  bool confirmed = answered && read_full(fd, &ack, 1, now_ms() + ack_deadline_ms) && ack == 1;
  pthread_mutex_lock(&pending_lock);
  reserved -= clean.size();
  if (confirmed && !stopping) {
    pending_scripting += clean.size();
    target_app->AppendPending(clean);
  }
  pthread_mutex_unlock(&pending_lock);
}

void *worker(void *p) {
  int fd = (int)(intptr_t)p;
  serve(fd);
  close(fd);
  pthread_mutex_lock(&pending_lock);
  workers--;
  pthread_mutex_unlock(&pending_lock);
  return nullptr;
}

void *listen_loop(void *) {
  pthread_setname_np(pthread_self(), "ZubScripting");
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, 256 << 10);
  for (;;) {
    pthread_mutex_lock(&pending_lock);
    bool busy = workers >= max_workers;
    pthread_mutex_unlock(&pending_lock);
    // while every worker is busy, new clients wait in the backlog
    struct pollfd pf[2] = {{listen_fd, (short)(busy ? 0 : POLLIN), 0}, {wake_pipe[0], POLLIN, 0}};
    int r = poll(pf, 2, busy ? 10 : -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (pf[1].revents & POLLIN)) break;
    if (!(pf[0].revents & POLLIN)) continue;
    int c = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) continue;
    pthread_mutex_lock(&pending_lock);
    workers++;
    pthread_mutex_unlock(&pending_lock);
    pthread_t t;
    if (pthread_create(&t, &attr, worker, (void *)(intptr_t)c) != 0) worker((void *)(intptr_t)c);
  }
  pthread_attr_destroy(&attr);
  return nullptr;
}

bool fill_address(struct sockaddr_un &a, const std::string &path) {
  memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Listens at `path`; false with the reason.
bool listen_at(const std::string &path, std::string &why) {
  struct sockaddr_un a;
  if (!fill_address(a, path)) {
    why = path + " is too long for a socket";
    return false;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && (!S_ISSOCK(st.st_mode) || st.st_uid != getuid())) {
    why = path + (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a socket of this user");
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = strf("no socket: %s", strerror(errno));
    return false;
  }
  if (bind(fd, (struct sockaddr *)&a, sizeof a) != 0) {
    if (errno != EADDRINUSE) {
      why = strf("cannot listen at %s: %s", path.c_str(), strerror(errno));
      close(fd);
      return false;
    }
    // Another program of this signature may be running; take the name over
    // only when nobody answers on it.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool alive = probe >= 0 && (connect(probe, (struct sockaddr *)&a, sizeof a) == 0 || errno == EAGAIN);
    if (probe >= 0) close(probe);
    if (alive) {  // a program of this signature already listens: it gets the messages
      close(fd);
      why.clear();
      return false;
    }
    if (!own_socket(path) || unlink(path.c_str()) != 0 || bind(fd, (struct sockaddr *)&a, sizeof a) != 0) {
      why = strf("cannot listen at %s: %s", path.c_str(), strerror(errno));
      close(fd);
      return false;
    }
  }
  chmod(path.c_str(), 0600);
  if (listen(fd, SOMAXCONN) != 0 || pipe2(wake_pipe, O_CLOEXEC) != 0) {
    why = strf("cannot listen at %s: %s", path.c_str(), strerror(errno));
    close(fd);
    unlink(path.c_str());
    return false;
  }
  if (stat(path.c_str(), &st) == 0) {
    bound_dev = st.st_dev;
    bound_ino = st.st_ino;
  }
  listen_fd = fd;
  bound_path = path;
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
  std::string first_why;
  for (const std::string &d : candidate_dirs()) {
    std::string w;
    if (!private_dir(d, &w).empty()) return d + "/" + scripting_socket_name(signature) + ".sock";
    if (first_why.empty()) first_why = w;
  }
  if (why) *why = first_why;
  return "";
}

void scripting_start(ZubInterface *app) {
  if (listener_running) return;
  target_app = app;
  // The first folder that works; the reasons the earlier ones did not are
  // said once, at warning level.
  std::string name = scripting_socket_name(app->Signature()) + ".sock";
  std::string reasons;
  bool listening = false;
  for (const std::string &d : candidate_dirs()) {
    std::string why;
    if (private_dir(d, &why).empty() || !listen_at(d + "/" + name, why)) {
      if (why.empty()) return;  // another program of this signature answers
      reasons += (reasons.empty() ? "" : "; ") + why;
      continue;
    }
    listening = true;
    if (!reasons.empty()) error(L_WARNING, strf("scripting listens at %s: %s", bound_path.c_str(), reasons.c_str()));
    break;
  }
  if (!listening) {
    error(L_WARNING, strf("scripting is off: %s", reasons.c_str()));
    return;
  }
  // the listener takes no signals: they belong to the interpreter thread
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  listener_running = pthread_create(&listener, nullptr, listen_loop, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void scripting_collected(size_t still_queued) {
  pthread_mutex_lock(&pending_lock);
  pending_scripting = still_queued;
  pthread_mutex_unlock(&pending_lock);
}

// Never waits for a client: the workers are left to end with the process,
// and from here on they no longer touch the application.
void scripting_stop(void) {
  pthread_mutex_lock(&pending_lock);
  stopping = true;
  pthread_mutex_unlock(&pending_lock);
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

// The listening socket of a signature: in the first folder that has one of
// this user, never through a symbolic link.
static std::string find_socket(const std::string &signature) {
  std::string name = scripting_socket_name(signature) + ".sock";
  for (const std::string &d : candidate_dirs()) {
    struct stat st;
    if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077)) continue;
    if (own_socket(d + "/" + name)) return d + "/" + name;
  }
  return "";
}

int zi_MessageSend(const char *signature, const char *text, ZubInterface *) {
  long long start = now_ms();
  std::string path = find_socket(signature ? signature : "");
  struct sockaddr_un a;
  if (path.empty() || !fill_address(a, path)) return 1;
  std::string t = text ? text : "";
  if (t.size() > max_text) return 4;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 4;
  // a blocking connect waits while the listener's backlog is full, for at
  // most connect_wait_ms
  struct timeval tv = {connect_wait_ms / 1000, (connect_wait_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int r;
  do r = connect(fd, (struct sockaddr *)&a, sizeof a);
  while (r != 0 && errno == EINTR && now_ms() - start < connect_wait_ms);
  if (r != 0) {
    int e = errno;
    close(fd);
    if (e == ENOENT || e == ECONNREFUSED) return 1;
    if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR) return 2;
    return 4;
  }
  long long deadline = now_ms() + reply_timeout_ms;
  uint32_t n = (uint32_t)t.size();
  unsigned char status = 0;
  int result;
  if (!write_full(fd, &n, sizeof n, deadline) || !write_full(fd, t.data(), t.size(), deadline)) {
    result = now_ms() >= deadline ? 3 : 4;
  } else if (!wait_for(fd, POLLIN, deadline)) {
    result = 3;  // nothing confirmed: the text is not delivered
  } else {
    ssize_t got;
    do got = read(fd, &status, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1) {
      result = 4;
    } else if (status != 0) {
      result = status;
    } else {
      unsigned char ack = 1;
      result = write_full(fd, &ack, 1, now_ms() + ack_deadline_ms) ? 0 : 4;
    }
  }
  close(fd);
  return result;
}
