// The application object: signature scan, construction, the GUI error
// reports, shutdown with its exit code, and the loading of the GUI library
// onto the main thread at the first statement that needs it.
#include "zubinterface.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../engine/zub.h"
#include "../../driver/driver.h"
#include "bridge.h"

// Connects the interpreter thread with the main thread, which runs the GUI event loop. MainLoop
// waits on the main thread until Gui, called for the first GUI statement, has loaded the library;
// startState, guarded by startLock, carries the handshake: 1 library loaded, 2 loop ready, 3
// failed. Messages for the program collect under appLock until GetMessageString hands them over.
// An error is printed by ErrorGen and ends in ExitRequested, which never returns. readSignature
// stands apart from this and takes the application signature from the program's text.
char *refsRec;

// ------------------------------------------------------------ signature

static const char *default_mime = "application/x-vnd.zub-app";

std::string default_signature(void) { return default_mime; }

const char *signature_word(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    if (argv[i][0] != '-') return argv[i];
  return nullptr;
}

std::string signature_in(const char *text, size_t len) {
  // the text ends at its first zero byte or after its first kilobyte
  size_t n = 0, end = len < 1024 ? len : 1024;
  while (n < end && text[n]) n++;
  static const char word[] = "MIMETYPE";
  const size_t word_len = sizeof word - 1;
  // The first MIMETYPE found decides; later ones are not tried. In mimetype "a/b" the word starts
  // at 0, q1 is 9 and q2 is 13, so the 3 characters from position 10 are returned.
  for (size_t i = 0; i + word_len <= n; i++) {
    size_t k = 0;
    while (k < word_len && (text[i + k] & ~0x20) == word[k]) k++;  // a letter in either case
    if (k < word_len) continue;
    size_t q1 = i + word_len;
    while (q1 < n && text[q1] != '"') q1++;
    size_t q2 = q1 + 1;
    while (q2 < n && text[q2] != '"') q2++;
    // Covers both missing quotes: without an opening one q1 stops at n and q2 is n + 1.
    if (q2 >= n) return default_mime;
    return std::string(text + q1 + 1, q2 - q1 - 1);
  }
  return default_mime;
}

std::string readSignature(int argc, char **argv) {
  const char *file = signature_word(argc, argv);
  if (!file) return default_mime;
  // Only a regular file is read: opening a pipe or FIFO would block, or
  // disturb the writer the interpreter is about to read from.
  struct stat st;
  if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return default_mime;
  int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return default_mime;
  // Checked again on the open descriptor, since the name may have come to mean another file after
  // stat; O_NONBLOCK keeps the open itself from waiting on a FIFO.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return default_mime;
  }
  char buf[1024];
  size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  return signature_in(buf, got);
}

// ------------------------------------------------------------ object

ZubInterface::ZubInterface(int, char **, const std::string &sig) : signature(sig) {
  appDirectory = executable_directory();
  mouseResult.assign(63, ' ');
}

ZubInterface::~ZubInterface() {}

std::string ZubInterface::GetApplicationDirectory() { return appDirectory; }

void ZubInterface::SetMainFileName(const char *name) { mainFileName = name ? name : ""; }

void ZubInterface::SetCurrentLineNumber(int line, const char *fileName) {
  currentLine = line;
  if (fileName && !strcmp(fileName, "main"))
    currentFileName = mainFileName;
  else
    currentFileName = fileName ? fileName : "";
}

void ZubInterface::Error(const char *name, const char *kind) {
  ErrorGen(gui_type_error(name ? name : "", kind).text);
}

// The program's own output is flushed and the terminal mode ended before the report is written, so
// that the report comes last. The message is appended rather than used as a format, so a % in it
// is printed as it stands.
void ZubInterface::ErrorGen(const std::string &message) {
  flush_output();
  if (curinized) terminal_end();
  std::string out = strf("---Error in %s, line %d: ", currentFileName.c_str(), currentLine);
  out += message;
  out += "\n---Error: Program stopped due to an error \n";
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
  KillThread(-1);
}

void ZubInterface::KillThread(int code) {
  // Stored before leaving, because with a GUI it is the main thread that passes it to exit.
  errorCode = code;
  ExitRequested();
}

void ZubInterface::ExitRequested() {
  fflush(stdout);
  fflush(stderr);
  // gui is set only once the event loop is ready, so a failed start also leaves by this direct
  // exit.
  if (!gui) {
    scripting_stop();
    exit(errorCode);
  }
  scripting_stop();
  // The main thread leaves its loop once every window is closed and ends
  // the process with errorCode; this thread waits for that.
  gui->Shutdown();
  for (;;) pause();
}

// ------------------------------------------------------------ queue

void ZubInterface::AppendPending(const std::string &text) {
  pthread_mutex_lock(&appLock);
  // The text must bring its own closing '|', the mark cut_messages splits at.
  pendingMessages += text;
  pthread_mutex_unlock(&appLock);
}

void ZubInterface::QuitRequested() {
  pthread_mutex_lock(&appLock);
  // A flag, not a text: several requests between two collections become one message.
  quitRequested = true;
  pthread_mutex_unlock(&appLock);
}

void ZubInterface::RefsReceived(const char *path) {
  pthread_mutex_lock(&appLock);
  char *old = refsRec;
  refsRec = my_strdup(path);
  my_free(old);
  // refsRec keeps only the latest path, while the queue gets a message for each file.
  pendingMessages += std::string("_RefsReceived:") + refsRec + "|";
  pthread_mutex_unlock(&appLock);
}

void cut_messages(std::string &text, std::string &rest, size_t limit) {
  rest.clear();
  if (text.size() <= limit) return;
  // Cuts after the last '|' that fits: "ab|cd|ef" with limit 5 leaves "ab|" and moves "cd|ef" to
  // rest. With no '|' in reach it cuts at the limit, inside a message. limit must be at least 1.
  size_t cut = text.rfind('|', limit - 1);
  cut = (cut == std::string::npos) ? limit : cut + 1;
  rest.assign(text, cut, std::string::npos);
  text.resize(cut);
}

std::string ZubInterface::GetMessageString() {
  // Holds a program that polls in a tight loop to about 50 calls a second.
  usleep(20000);
  std::string result;
  // Text left from the last call goes first, so messages stay in order; the swap also empties
  // carryOver.
  result.swap(carryOver);
  pthread_mutex_lock(&appLock);
  if (quitRequested) {
    result += "_QuitRequested|";
    quitRequested = false;
  }
  result += pendingMessages;
  pendingMessages.clear();
  pthread_mutex_unlock(&appLock);
  // Called after the unlock: QuitRequested and RefsReceived take appLock on the GUI thread, so
  // holding it while waiting for that thread could block both.
  if (gui) gui->Messages().CollectWindowMessages(result);
  cut_messages(result, carryOver, 32767);
  scripting_collected(carryOver.size());  // what is left counts against the cap
  messageResult = result;
  return messageResult;
}

// ------------------------------------------------------------ start-up

// The GUI library a bound program carries, loaded from memory: copied into
// an anonymous file (a temporary file where the system has none) and
// opened through its descriptor, so the program needs no library on disk.
static void *load_carried_library(std::string &why) {
  off_t at;
  size_t size;
  // Null with why left empty means that nothing is carried, and Gui goes on to the files on disk.
  if (!carried_gui_library(at, size)) return nullptr;
  int in = open(interpreter_path, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = strf("cannot read '%s': %s", interpreter_path, strerror(errno));
    return nullptr;
  }
  std::string tmp;
  int fd = (int)syscall(SYS_memfd_create, "libzubgui.so", 1u /* MFD_CLOEXEC */);
  if (fd < 0) {
    const char *dir = getenv("TMPDIR");
    tmp = std::string(dir && *dir ? dir : "/tmp") + "/zubgui-XXXXXX";
    fd = mkstemp(&tmp[0]);
  }
  bool ok = fd >= 0;
  char buf[65536];
  for (size_t done = 0; ok && done < size;) {
    size_t want = size - done < sizeof buf ? size - done : sizeof buf;
    ssize_t n = pread(in, buf, want, at + (off_t)done);
    // A short read only moves done forward by less, but a short write or an early end of file
    // fails the copy. 150000 bytes go in pieces of 65536, 65536 and 18928.
    ok = n > 0 && write(fd, buf, (size_t)n) == n;
    done += n > 0 ? (size_t)n : 0;
  }
  close(in);
  void *lib = nullptr;
  if (ok) {
    std::string path = tmp.empty() ? strf("/proc/self/fd/%d", fd) : tmp;
    lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char *e = dlerror();
      why = e ? e : "cannot load the carried GUI library";
    }
  } else {
    why = strf("cannot unpack the carried GUI library: %s", strerror(errno));
  }
  if (!tmp.empty()) unlink(tmp.c_str());
  if (fd >= 0) close(fd);  // the mapping stays
  return lib;
}

// Runs on the main thread, called from RunMainLoop, and releases the interpreter thread waiting in
// Gui.
void ZubInterface::GuiReady(void *self) {
  ZubInterface *z = (ZubInterface *)self;
  pthread_mutex_lock(&z->startLock);
  z->startState = 2;
  pthread_cond_broadcast(&z->startCond);
  pthread_mutex_unlock(&z->startLock);
}

ZubGui *ZubInterface::Gui() {
  if (gui) return gui;
  if (startState == 3) ErrorGen(startFailure);
  std::string why;
  library = load_carried_library(why);
  for (const std::string &path : gui_library_candidates()) {
    if (library) break;
    // An unreadable candidate is passed over without a reason, so why keeps the last real load
    // error.
    if (access(path.c_str(), R_OK) != 0) continue;
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) break;
    const char *e = dlerror();
    why = e ? e : "cannot load " + path;
  }
  ZubGui *g = nullptr;
  if (!library) {
    if (why.empty()) why = "libzubgui.so not found";
  } else {
    zub_gui_create_fn create = (zub_gui_create_fn)dlsym(library, ZUB_GUI_ENTRY);
    if (!create)
      why = "libzubgui.so has no entry point";
    else if (!(g = create(this, ZUB_GUI_API_VERSION)))
      why = "libzubgui.so does not match this interpreter";
  }
  if (!g) {
    startState = 3;
    startFailure = "Unable to start the graphical interface: " + why;
    ErrorGen(startFailure);
  }
  pthread_mutex_lock(&startLock);
  // Set under the same lock as the state, so MainLoop never sees state 1 without the library to go
  // with it.
  pending = g;
  startState = 1;
  pthread_cond_broadcast(&startCond);
  while (startState == 1) pthread_cond_wait(&startCond, &startLock);
  int state = startState;
  pthread_mutex_unlock(&startLock);
  if (state != 2) ErrorGen(startFailure);  // the GUI library's own words
  gui = g;
  scripting_start(this);
  return gui;
}

void ZubInterface::MainLoop() {
  // A program without GUI statements leaves this thread waiting here; an exit on the interpreter
  // thread then ends the process.
  pthread_mutex_lock(&startLock);
  while (startState != 1) pthread_cond_wait(&startCond, &startLock);
  ZubGui *g = pending;
  pthread_mutex_unlock(&startLock);
  std::string why;
  const char *name = progname ? progname : "zub";
  bool ok = g->RunMainLoop(name, GuiReady, this, why);
  if (!ok) {
    pthread_mutex_lock(&startLock);
    startFailure = why;
    startState = 3;
    pthread_cond_broadcast(&startCond);
    pthread_mutex_unlock(&startLock);
    // the interpreter reports the failure and ends the process
    for (;;) pause();
  }
  fflush(stdout);
  fflush(stderr);
  exit(errorCode);
}
