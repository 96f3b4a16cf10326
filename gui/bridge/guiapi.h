// The contract between the interpreter and the GUI library it loads at the
// first GUI statement: one interface per family, each in the family's own
// header, the callbacks the library may use, and the entry point. Both
// sides are built together; the version guards mismatches.
#pragma once

#include <string>

enum { ZUB_GUI_API_VERSION = 2 };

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

// The families' interfaces. Every method runs on the interpreter thread; a
// method that touches widgets hands its work to the GUI thread and waits for
// it. Failures are thrown as GuiError.
#include "bitmaps.h"
#include "controls.h"
#include "drawing.h"
#include "lists.h"
#include "menus.h"
#include "messages.h"
#include "services.h"
#include "textedit.h"
#include "views.h"
#include "windows.h"

// The GUI library: the event loop and one part per family.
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

  virtual GuiWindows &Windows() = 0;
  virtual GuiViews &Views() = 0;
  virtual GuiDrawing &Drawing() = 0;
  virtual GuiBitmaps &Bitmaps() = 0;
  virtual GuiControls &Controls() = 0;
  virtual GuiLists &Lists() = 0;
  virtual GuiMenus &Menus() = 0;
  virtual GuiTextEdit &TextEdit() = 0;
  virtual GuiServices &Services() = 0;
  virtual GuiMessages &Messages() = 0;
};

// The one symbol the interpreter looks up in the library.
#define ZUB_GUI_ENTRY "zub_gui_create"
typedef ZubGui *(*zub_gui_create_fn)(ZubGuiHost *host, int api_version);
