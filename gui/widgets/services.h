// Desktop services for programs: alerts, the clipboard, page set-up and
// printing, opening files and addresses, the mouse pointer, desktop and
// task-bar metrics, and finding or ending threads and processes.
#pragma once

#include <string>

#include "../bridge/services.h"

class ZubApplication;

class ServicesPart : public GuiServices {
 public:
  explicit ServicesPart(ZubApplication &a) : app(a) {}
  void CreateAlert(const char *text, const char *button, const char *type) override;
  int NewAlert(const char *text, const char *b1, const char *b2, const char *b3, const char *type) override;
  void ClipboardCopy(const char *text) override;
  std::string ClipboardPaste() override;
  void PrinterConfig(const char *file) override;
  int Printer(const char *title, const char *file, const char *view) override;
  void Launch(const char *path) override;
  void MouseSet(const char *option) override;
  int DeskbarParam(const char *key) override;
  int ThreadKill(const char *option, int id) override;
  int ThreadGet(const char *option, const char *name) override;

 private:
  ZubApplication &app;
};
