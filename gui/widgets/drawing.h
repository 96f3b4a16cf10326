// The drawing family: the drawing records of views and canvases and its
// part of the application object.
#pragma once

#include "../bridge/drawing.h"
#include "../platform/drawing.h"

class ZubApplication;

class DrawingPart : public GuiDrawing {
 public:
  explicit DrawingPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
