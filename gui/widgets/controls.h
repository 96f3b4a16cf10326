// The controls family: buttons, check boxes, radio buttons, text controls,
// labels, sliders, options, colour controls and status bars.
#pragma once

#include "../bridge/controls.h"
#include "../platform/controls.h"

class ZubApplication;

class ControlsPart : public GuiControls {
 public:
  explicit ControlsPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
