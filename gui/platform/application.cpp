// The window system a GUI program runs on: the display the environment
// names, checked before Qt starts, or the headless platform.

// A display that is named but cannot be reached is reported to the program
// instead of Qt silently falling back to the headless platform (or ending
// the process).
#include "application.h"

#include <QLibraryInfo>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <cstdlib>

namespace {

const char *named(const char *var) {
  const char *v = getenv(var);
  return v && *v ? v : nullptr;
}

// The client libraries are those the Qt platform plugins use themselves;
// they are opened here only for the check, so that the GUI library needs
// neither at build time.
bool x_reachable(const char *display) {
  void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;
  typedef void *(*connect_fn)(const char *, int *);
  typedef int (*error_fn)(void *);
  typedef void (*disconnect_fn)(void *);
  typedef const void *(*setup_fn)(void *);
  typedef int (*roots_fn)(const void *);
  connect_fn connect = (connect_fn)dlsym(xcb, "xcb_connect");
  error_fn has_error = (error_fn)dlsym(xcb, "xcb_connection_has_error");
  disconnect_fn disconnect = (disconnect_fn)dlsym(xcb, "xcb_disconnect");
  setup_fn setup = (setup_fn)dlsym(xcb, "xcb_get_setup");
  roots_fn roots = (roots_fn)dlsym(xcb, "xcb_setup_roots_length");
  bool ok = false;
  if (connect && has_error && disconnect && setup && roots) {
    // the screen the name asks for (":0.1") must be one the server has:
    // Qt ends the process on a screen that is not there
    int screen = 0;
    void *c = connect(display, &screen);
    ok = c && has_error(c) == 0 && screen >= 0 && screen < roots(setup(c));
    if (c) disconnect(c);
  }
  dlclose(xcb);
  return ok;
}

bool wayland_reachable(const char *display) {
  void *wl = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!wl) return false;
  typedef void *(*connect_fn)(const char *);
  typedef void (*disconnect_fn)(void *);
  connect_fn connect = (connect_fn)dlsym(wl, "wl_display_connect");
  disconnect_fn disconnect = (disconnect_fn)dlsym(wl, "wl_display_disconnect");
  bool ok = false;
  if (connect && disconnect) {
    void *d = connect(display);
    ok = d != nullptr;
    if (d) disconnect(d);
  }
  dlclose(wl);
  return ok;
}

bool wayland_plugin_installed() {
  QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  return !dir.entryList(QStringList() << "libqwayland*").isEmpty();
}

// Whether Qt can find a platform plugin of this name (a file libqNAME.so in
// one of the folders it searches). Where none of those folders is there,
// nothing is known and the name is let through.
bool platform_plugin_known(const std::string &name, bool &searched) {
  QStringList dirs;
  if (const char *own = named("QT_QPA_PLATFORM_PLUGIN_PATH")) dirs << QString::fromLocal8Bit(own);
  if (const char *list = named("QT_PLUGIN_PATH"))
    for (const QString &d : QString::fromLocal8Bit(list).split(':', Qt::SkipEmptyParts)) dirs << d + "/platforms";
  dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  dirs << QFileInfo(QString("/proc/self/exe")).canonicalPath() + "/platforms";  // beside the program
  QString file = "libq" + QString::fromStdString(name) + ".so";
  for (const QString &d : dirs) {
    QDir dir(d);
    if (!dir.exists()) continue;
    searched = true;
    if (dir.exists(file)) return true;
  }
  return !searched;
}

// The user's own choice of platforms (a list separated by ';'): when it
// names only desktops, one of them must be reachable, as Qt would otherwise
// end the process.
bool user_choice_reachable(const std::string &choice, std::string &failure) {
  const char *wayland = named("WAYLAND_DISPLAY");
  const char *x = named("DISPLAY");
  size_t start = 0;
  bool desktop_only = true, reachable = false, searched = false;
  std::string unknown;  // the first name no plugin answers to
  while (start <= choice.size()) {
    size_t end = choice.find(';', start);
    if (end == std::string::npos) end = choice.size();
    std::string name = choice.substr(start, end - start);
    name = name.substr(0, name.find(':'));  // options after the name
    if (name == "xcb") {
      reachable = reachable || (x && x_reachable(x));
    } else if (name.compare(0, 7, "wayland") == 0) {
      reachable = reachable || (wayland && wayland_reachable(wayland));
    } else if (!name.empty()) {
      desktop_only = false;
      // a name Qt has no plugin for ends the process in Qt
      if (platform_plugin_known(name, searched))
        reachable = true;
      else if (unknown.empty())
        unknown = name;
    }
    start = end + 1;
  }
  if (reachable) return true;
  if (!desktop_only) {
    failure = "there is no window system '" + unknown + "' (QT_QPA_PLATFORM)";
    return false;
  }
  const char *shown = x ? x : wayland;
  failure = shown ? std::string("cannot connect to display '") + shown + "'"
                  : "cannot connect to display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

}  // namespace

bool platform_choose_window_system(std::string &failure) {
  if (const char *choice = named("QT_QPA_PLATFORM")) return user_choice_reachable(choice, failure);
  const char *wayland = named("WAYLAND_DISPLAY");
  const char *x = named("DISPLAY");
  const char *platform = nullptr;
  if (!wayland && !x) {
    platform = "offscreen";
  } else if (wayland && wayland_plugin_installed() && wayland_reachable(wayland)) {
    platform = x ? "wayland;xcb" : "wayland";
  } else if (x && x_reachable(x)) {
    platform = "xcb";
  } else {
    failure = std::string("cannot connect to display '") + (x ? x : wayland) + "'";
    return false;
  }
  setenv("QT_QPA_PLATFORM", platform, 1);
  return true;
}
