// The controls family's part of the GUI library contract: buttons, check
// boxes, radio buttons, text controls, sliders, colour controls, options,
// status bars and the text labels.
#pragma once

class GuiControls {
 public:
  virtual ~GuiControls() {}
  // methods come with the family's statements
};
