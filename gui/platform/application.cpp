// The window system a GUI program runs on: the display the environment
// names, checked before Qt starts, or the headless platform.

// A display that is named but cannot be reached is reported to the program
// instead of Qt silently falling back to the headless platform (or ending
// the process).
#include "application.h"

#include <QLibraryInfo>
#include <QDir>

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
  connect_fn connect = (connect_fn)dlsym(xcb, "xcb_connect");
  error_fn has_error = (error_fn)dlsym(xcb, "xcb_connection_has_error");
  disconnect_fn disconnect = (disconnect_fn)dlsym(xcb, "xcb_disconnect");
  bool ok = false;
  if (connect && has_error && disconnect) {
    void *c = connect(display, nullptr);
    ok = c && has_error(c) == 0;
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

// The user's own choice of platforms (a list separated by ';'): when it
// names only desktops, one of them must be reachable, as Qt would otherwise
// end the process.
bool user_choice_reachable(const std::string &choice, std::string &failure) {
  const char *wayland = named("WAYLAND_DISPLAY");
  const char *x = named("DISPLAY");
  size_t start = 0;
  bool desktop_only = true, reachable = false;
  while (start <= choice.size()) {
    size_t end = choice.find(';', start);
    if (end == std::string::npos) end = choice.size();
    std::string name = choice.substr(start, end - start);
    name = name.substr(0, name.find(':'));  // options after the name
    if (name == "xcb")
      reachable = reachable || (x && x_reachable(x));
    else if (name.compare(0, 7, "wayland") == 0)
      reachable = reachable || (wayland && wayland_reachable(wayland));
    else if (!name.empty())
      desktop_only = false;
    start = end + 1;
  }
  if (!desktop_only || reachable) return true;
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
