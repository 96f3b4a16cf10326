// The windows family's part of the GUI library contract: opening, closing,
// the options of window set and the queries of window get.
#pragma once

class GuiWindows {
 public:
  virtual ~GuiWindows() {}

  virtual void OpenWindow(double l, double t, double r, double b, const char *id, const char *title) = 0;
  virtual void CloseWindow(const char *id) = 0;
  virtual void WindowSet(const char *option, const char *value, const char *id) = 0;
  virtual void WindowSet(const char *option, const char *id) = 0;
  virtual void WindowSet(const char *option, double x, double y, const char *id) = 0;
  virtual int WindowGet(const char *id, const char *key) = 0;
};
