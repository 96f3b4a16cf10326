// The bitmaps family's part of the GUI library contract: named bitmaps,
// canvases and images.
#pragma once

class GuiBitmaps {
 public:
  virtual ~GuiBitmaps() {}
  // methods come with the family's statements
};
