// The text editor family: the editor view and its part of the
// application object.
#pragma once

#include "../bridge/textedit.h"
#include "../platform/textedit.h"

class ZubApplication;

class TextEditPart : public GuiTextEdit {
 public:
  explicit TextEditPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
