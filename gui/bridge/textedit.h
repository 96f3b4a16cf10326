// The text editor family's part of the GUI library contract: the editor
// view, its text, colouring and queries.
#pragma once

class GuiTextEdit {
 public:
  virtual ~GuiTextEdit() {}
  // methods come with the family's statements
};
