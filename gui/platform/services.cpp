// Desktop services of the platform: dialogs the program waits on, the
// desktop's opener, processes and threads through /proc, and the text
// file that holds page settings.
#include "services.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform.h"

// ------------------------------------------------------------ dialogs

void platform_run_dialog(QDialog *dialog, const std::function<void(QDialog *, int)> &answered) {
  sem_t done;
  sem_init(&done, 0, 0);
  platform_call([&] {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &answered, &done](int result) {
      answered(dialog, result);
      sem_post(&done);
    });
    dialog->open();
  });
  // the program waits here; the GUI thread goes on painting and queueing
  while (sem_wait(&done) != 0 && errno == EINTR) {
  }
  sem_destroy(&done);
}

// ------------------------------------------------------------ opener

static std::string in_path(const char *name) {
  const char *path = getenv("PATH");
  std::string p = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::stringstream parts(p);
  std::string dir;
  while (std::getline(parts, dir, ':')) {
    std::string f = (dir.empty() ? "." : dir) + "/" + name;
    if (access(f.c_str(), X_OK) == 0) return f;
  }
  return "";
}

void platform_open(const std::string &target) {
  std::string opener = in_path("xdg-open");
  if (opener.empty() || target.empty()) return;
  std::string arg = target;
  struct stat st;
  if (stat(arg.c_str(), &st) != 0 && arg.compare(0, 4, "www.") == 0) arg = "http://" + arg;
  // a target that looks like an option stays a file name
  if (arg[0] == '-') arg = "./" + arg;
  std::vector<char *> argv = {(char *)opener.c_str(), (char *)arg.c_str(), nullptr};
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull < 0) return;
  // Only async-signal-safe calls between fork and exec: the other threads
  // of this process may hold locks the child would never see released.
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (fork() == 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      closefrom(3);
      execv(argv[0], argv.data());
      _exit(127);
    }
    _exit(0);
  }
  close(devnull);
  if (pid > 0)
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// ------------------------------------------------------------ processes

static bool read_file(const std::string &path, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// the parent, process group and start time (in clock ticks after boot) of
// a process, from /proc
static bool stat_of(pid_t pid, pid_t &ppid, pid_t &pgrp, unsigned long long &start) {
  std::string stat;
  if (!read_file("/proc/" + std::to_string(pid) + "/stat", stat)) return false;
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 20) return false;
  ppid = (pid_t)atol(f[1].c_str());
  pgrp = (pid_t)atol(f[2].c_str());
  start = strtoull(f[19].c_str(), nullptr, 10);
  return true;
}

// whether the environment of `pid` holds this interpreter's mark, which
// every process it starts inherits
static bool carries_mark(pid_t pid) {
  const char *mark = getenv(ZUB_PROCESS_MARK);
  if (!mark || !*mark) return false;
  std::string env, want = std::string(ZUB_PROCESS_MARK) + "=" + mark;
  // a process caught in the middle of exec shows an empty environment for a
  // moment: look again before deciding
  for (int tries = 0;; tries++) {
    if (!read_file("/proc/" + std::to_string(pid) + "/environ", env)) return false;
    if (!env.empty() || tries == 100) break;
    usleep(10000);
  }
  for (size_t at = 0; at < env.size();) {
    size_t end = env.find('\0', at);
    if (end == std::string::npos) end = env.size();
    if (env.compare(at, end - at, want) == 0) return true;
    at = end + 1;
  }
  return false;
}

bool platform_started_here(pid_t pid) {
  pid_t self = getpid(), ppid, pgrp, myParent, myGroup;
  unsigned long long start, myStart;
  if (pid <= 0 || pid == self) return false;
  if (!stat_of(pid, ppid, pgrp, start) || !stat_of(self, myParent, myGroup, myStart)) return false;
  // what the shell of a system call left running is no longer a
  // descendant, but still carries the mark; a process that merely shares
  // this one's group (a pipeline, the script that started it) does not
  if (start >= myStart && pid != myParent && carries_mark(pid)) return true;
  for (int depth = 0; depth < 256 && ppid > 1; depth++) {
    if (ppid == self) return true;
    if (!stat_of(ppid, ppid, pgrp, start)) return false;
  }
  return false;
}

bool platform_own_thread(pid_t tid) {
  struct stat st;
  return tid > 0 && stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

static std::vector<long> numbered_entries(const std::string &dir) {
  std::vector<long> out;
  DIR *d = opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent *e = readdir(d)) {
    char *end;
    long n = strtol(e->d_name, &end, 10);
    if (*e->d_name && !*end && n > 0) out.push_back(n);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

static long thread_in(const std::string &taskDir, const std::string &name) {
  for (long tid : numbered_entries(taskDir)) {
    std::string comm;
    if (!read_file(taskDir + "/" + std::to_string(tid) + "/comm", comm)) continue;
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) return tid;
  }
  return -1;
}

long platform_thread_named(const std::string &name) {
  // thread names are kept to 15 bytes
  std::string n = name.substr(0, 15);
  if (n.empty()) return -1;
  long tid = thread_in("/proc/self/task", n);
  if (tid >= 0) return tid;
  for (long pid : numbered_entries("/proc"))
    if ((tid = thread_in("/proc/" + std::to_string(pid) + "/task", n)) >= 0) return tid;
  return -1;
}

long platform_process_with(const std::string &cmdline) {
  for (long pid : numbered_entries("/proc")) {
    std::string c;
    if (!read_file("/proc/" + std::to_string(pid) + "/cmdline", c)) continue;
    while (!c.empty() && c.back() == 0) c.pop_back();
    if (c.empty()) continue;
    for (char &ch : c)
      if (ch == 0) ch = ' ';
    if (c == cmdline) return pid;
  }
  return -1;
}

// ------------------------------------------------------------ page settings

static const char *settings_header = "zub page setup";

bool platform_load_page_settings(const std::string &file, std::string &text) {
  // the settings are a few short lines: more than this is not a settings
  // file, and is not read on
  enum { limit = 64 * 1024 };
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.resize(limit);
  in.read(&text[0], limit);
  text.resize((size_t)in.gcount());
  return text.compare(0, strlen(settings_header) + 1, std::string(settings_header) + "\n") == 0;
}

// The PDF file the settings name: only a file name, placed beside the
// settings file, and only one ending in .pdf, so that a settings file
// cannot make printing write over anything else.
static std::string pdf_beside(const std::string &file, const std::string &output) {
  std::string name = output.substr(output.rfind('/') == std::string::npos ? 0 : output.rfind('/') + 1);
  if (name.size() <= 4 || strcasecmp(name.c_str() + name.size() - 4, ".pdf") != 0) return "";
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

int platform_apply_page_settings(const std::string &file, const std::string &text, QPrinter &printer) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::string name, output, orientation = "portrait";
  double w = 0, h = 0, ml = 0, mt = 0, mr = 0, mb = 0;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "printer") name = value;
    else if (key == "output") output = pdf_beside(file, value);
    else if (key == "orientation") orientation = value;
    else if (key == "page") sscanf(value.c_str(), "%lf %lf", &w, &h);
    else if (key == "margins") sscanf(value.c_str(), "%lf %lf %lf %lf", &ml, &mt, &mr, &mb);
  }
  if (!name.empty()) {
    if (!QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(name))) return 2;
    printer.setPrinterName(QString::fromStdString(name));
  }
  if (!output.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(output));
  }
  // a page smaller than an inch, or with less than an inch inside its
  // margins, is damage: at a line or two a page, a text would print on
  // thousands of them
  if (w >= 72 && h >= 72 && w < 100000 && h < 100000) {
    QPageLayout layout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       orientation == "landscape" ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    QMarginsF m(ml, mt, mr, mb);
    if (ml >= 0 && mt >= 0 && mr >= 0 && mb >= 0 && w - ml - mr >= 72 && h - mt - mb >= 72) layout.setMargins(m);
    printer.setPageLayout(layout);
  }
  return 0;
}

void platform_write_page_settings(const std::string &file, QPrinter &printer) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return;
  QPageLayout l = printer.pageLayout();
  QSizeF size = l.pageSize().size(QPageSize::Point);
  QMarginsF m = l.margins(QPageLayout::Point);
  out << settings_header << "\n";
  out << "printer=" << (printer.outputFormat() == QPrinter::PdfFormat ? "" : printer.printerName().toStdString())
      << "\n";
  std::string output = printer.outputFileName().toStdString();
  out << "output=" << output.substr(output.rfind('/') == std::string::npos ? 0 : output.rfind('/') + 1) << "\n";
  out << "page=" << size.width() << " " << size.height() << "\n";
  out << "orientation=" << (l.orientation() == QPageLayout::Landscape ? "landscape" : "portrait") << "\n";
  out << "margins=" << m.left() << " " << m.top() << " " << m.right() << " " << m.bottom() << "\n";
}
