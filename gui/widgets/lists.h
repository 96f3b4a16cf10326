// The lists family: list boxes, drop boxes and tree boxes, and its part of
// the application object.
#pragma once

#include "../bridge/lists.h"
#include "../platform/lists.h"

class ZubApplication;

class ListsPart : public GuiLists {
 public:
  explicit ListsPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
