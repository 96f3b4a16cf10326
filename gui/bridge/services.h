// The services family's part of the GUI library contract: alerts, the
// clipboard, printing, launching, the mouse pointer, the task bar's metrics
// and threads.
#pragma once

#include <string>

// The environment variable that marks the processes the interpreter starts:
// set at start-up to a value of its own, inherited by every child, so that
// thread remove can tell them from processes that merely share its group.
#define ZUB_PROCESS_MARK "ZUB_TEAM"

class GuiServices {
 public:
  virtual ~GuiServices() {}

  // alerts wait for the user; the result counts the buttons from 1
  virtual void CreateAlert(const char *text, const char *button, const char *type) = 0;
  virtual int NewAlert(const char *text, const char *b1, const char *b2, const char *b3, const char *type) = 0;
  virtual void ClipboardCopy(const char *text) = 0;
  virtual std::string ClipboardPaste() = 0;
  virtual void PrinterConfig(const char *file) = 0;
  virtual int Printer(const char *title, const char *file, const char *view) = 0;
  virtual void Launch(const char *path) = 0;
  virtual void MouseSet(const char *option) = 0;
  virtual int DeskbarParam(const char *key) = 0;
  virtual int ThreadKill(const char *option, int id) = 0;
  virtual int ThreadGet(const char *option, const char *name) = 0;
};
