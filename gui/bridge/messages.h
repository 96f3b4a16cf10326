// The messages family's part of the GUI library contract: the window texts
// that message$ collects and the keyboard and mouse polls.
#pragma once

#include <string>

class GuiMessages {
 public:
  virtual ~GuiMessages() {}

  // appends every window's event, drop and activation texts, in window
  // order, and clears them
  virtual void CollectWindowMessages(std::string &out) = 0;
  virtual std::string KeyboardMessages(const char *view) = 0;
  virtual std::string GetMouseMessages(const char *view) = 0;
  virtual std::string GetMouseIn() = 0;
  virtual int IsMouseIn(const char *view) = 0;
};
