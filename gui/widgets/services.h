// The services family: alerts, the clipboard, printing, launching, the
// desktop and threads, and its part of the application object.
#pragma once

#include "../bridge/services.h"
#include "../platform/services.h"

class ZubApplication;

class ServicesPart : public GuiServices {
 public:
  explicit ServicesPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
