// Where the installed parts are: the folder of the running executable, and
// the library, documentation and GUI folders of the tree it was installed in.
#include "driver.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZUB_LIBDIR
#define ZUB_LIBDIR "/usr/local/lib/zub"
#endif
#ifndef ZUB_DOCDIR
#define ZUB_DOCDIR "/usr/local/share/doc/zub"
#endif

// The kernel's name for the running executable, asked once: the folders of
// the installation, the GUI library and the bound-program check all start
// from it. Empty when the system does not say.
const std::string &executable_path(void) {
  static const std::string path = [] {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
  }();
  return path;
}

std::string executable_directory(void) {
  const std::string &path = executable_path();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

static bool is_directory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An installed interpreter sits in PREFIX/bin; its folders are found from
// there, so that a prefix moved elsewhere (or unpacked from a package into
// another root) keeps working. Anywhere else (a build tree) the folders
// configured at build time are used.
static std::string installed(const char *below, const char *configured) {
  std::string dir = executable_directory();
  size_t slash = dir.rfind('/');
  if (slash != std::string::npos && dir.compare(slash + 1, std::string::npos, "bin") == 0) {
    std::string candidate = dir.substr(0, slash) + below;
    if (is_directory(candidate)) return candidate;
  }
  return configured;
}

std::string installed_library_directory(void) { return installed("/lib/zub", ZUB_LIBDIR); }
std::string installed_doc_directory(void) { return installed("/share/doc/zub", ZUB_DOCDIR); }

#ifndef ZUB_GUI_LIBDIR
#define ZUB_GUI_LIBDIR ZUB_LIBDIR
#endif

std::vector<std::string> gui_library_candidates(void) {
  std::string dir = executable_directory();
  std::vector<std::string> out;
  if (!dir.empty()) {
    out.push_back(dir + "/libzubgui.so");  // a build tree
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos) out.push_back(dir.substr(0, slash) + "/lib/zub/libzubgui.so");
  }
  out.push_back(std::string(ZUB_GUI_LIBDIR) + "/libzubgui.so");
  return out;
}

std::string gui_library_file(void) {
  for (const std::string &path : gui_library_candidates()) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0) return path;
  }
  return "";
}

std::vector<std::string> library_search;

std::vector<LibraryFolder> library_folders(const std::string &given) {
  std::vector<LibraryFolder> out;
  auto trim = [](std::string dir) {
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
  };
  if (!given.empty()) {
    out.push_back({trim(given), "-librarypath"});
    return out;
  }
  const char *env = getenv("ZUB_LIBRARY_PATH");
  std::string list = env ? env : "";
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (!dir.empty()) out.push_back({trim(dir), "ZUB_LIBRARY_PATH"});
    start = end + 1;
  }
  out.push_back({trim(library_default), "default"});
  return out;
}
