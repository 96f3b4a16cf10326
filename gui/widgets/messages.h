// The messages family: the polls (every window's waiting texts for
// message$, the key held in a focused view, the mouse in a view and under
// the pointer) as the application object's part.
#pragma once

#include <string>

#include "../bridge/messages.h"

class ZubApplication;

class MessagesPart : public GuiMessages {
 public:
  explicit MessagesPart(ZubApplication &a) : app(a) {}
  void CollectWindowMessages(std::string &out) override;
  std::string KeyboardMessages(const char *view) override;
  std::string GetMouseMessages(const char *view) override;
  std::string GetMouseIn() override;
  int IsMouseIn(const char *view) override;

 private:
  ZubApplication &app;
};
