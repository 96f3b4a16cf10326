// The lists family's part of the GUI library contract: list boxes, drop
// boxes and tree boxes.
#pragma once

class GuiLists {
 public:
  virtual ~GuiLists() {}
  // methods come with the family's statements
};
