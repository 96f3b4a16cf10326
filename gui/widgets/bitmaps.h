// The bitmaps family: named bitmaps, canvases and images, and its part of
// the application object.
#pragma once

#include "../bridge/bitmaps.h"
#include "../platform/bitmaps.h"

class ZubApplication;

class BitmapsPart : public GuiBitmaps {
 public:
  explicit BitmapsPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
