// The contract between the interpreter and the GUI library it loads at the
// first GUI statement: the methods the library implements and the callbacks
// it may use. Both sides are built together; the version guards mismatches.
#pragma once

#include <string>

enum { ZUB_GUI_API_VERSION = 1 };

// A GUI error found by the library. Thrown by a method (on the interpreter
// thread, or carried back from the GUI thread) and reported by the
// interpreter, which then ends the program.
struct __attribute__((visibility("default"))) GuiError {
  std::string text;
  explicit GuiError(std::string t) : text(std::move(t)) {}
};

// Error(name, kind): an object was not found as the kind the statement needs.
inline GuiError gui_type_error(const std::string &name, const char *kind) {
  return GuiError("\"" + name + "\" is not of type " + kind);
}

// What the interpreter side offers the library. Called on the GUI thread.
class ZubGuiHost {
 public:
  virtual ~ZubGuiHost() {}
  virtual void QuitRequested() = 0;                  // the desktop asked the application to quit
  virtual void RefsReceived(const char *path) = 0;   // a file was handed to the application
};

// The GUI library. Every method but RunMainLoop runs on the interpreter
// thread; a method that touches widgets hands its work to the GUI thread and
// waits for it. Failures are thrown as GuiError.
class ZubGui {
 public:
  virtual ~ZubGui() {}

  // main thread: creates the Qt application, calls ready(data) once it can
  // take calls, runs the event loop until Shutdown; returns false (with the
  // reason) when no application could be created.
  // On failure `why` is the whole message for the program.
  virtual bool RunMainLoop(const char *appname, void (*ready)(void *), void *data, std::string &why) = 0;
  // closes every window and ends the event loop
  virtual void Shutdown() = 0;

  // windows
  virtual void OpenWindow(double l, double t, double r, double b, const char *id, const char *title) = 0;
  virtual int CloseWindow(const char *id) = 0;
  virtual void WindowSet(const char *option, const char *value, const char *id) = 0;
  virtual void WindowSet(const char *option, const char *id) = 0;
  virtual void WindowSet(const char *option, double x, double y, const char *id) = 0;
  virtual int WindowGet(const char *id, const char *key) = 0;

  // views
  virtual void View(double l, double t, double r, double b, const char *id, const char *parent) = 0;
  virtual void BoxView(double l, double t, double r, double b, const char *id, const char *label, int border,
                       const char *parent) = 0;
  virtual void WindowClear(const char *id) = 0;
  virtual void SetLayout(const char *layout, const char *window) = 0;
  virtual void DropZone(const char *id) = 0;
  virtual int ViewGet(const char *id, const char *key) = 0;
  virtual void Scrollbar(const char *id, int kind, const char *target) = 0;
  virtual void ScrollbarSet(const char *id, const char *option, double value) = 0;
  virtual void ScrollbarSet(const char *id, const char *option, double a, double b) = 0;
  virtual void ScrollbarSet(const char *id, const char *border) = 0;
  virtual double ScrollbarGet(const char *id, const char *option) = 0;
  virtual int TabHeight() = 0;

  // message queue: appends every window's event, drop and activation
  // texts, in window order, and clears them
  virtual void CollectWindowMessages(std::string &out) = 0;
  virtual std::string KeyboardMessages(const char *view) = 0;
  virtual std::string GetMouseMessages(const char *view) = 0;
  virtual std::string GetMouseIn() = 0;
  virtual int IsMouseIn(const char *view) = 0;
};

// The one symbol the interpreter looks up in the library.
#define ZUB_GUI_ENTRY "zub_gui_create"
typedef ZubGui *(*zub_gui_create_fn)(ZubGuiHost *host, int api_version);
