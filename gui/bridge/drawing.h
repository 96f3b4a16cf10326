// The drawing family's part of the GUI library contract: drawing on views
// and canvases, pens and colours, text and the drawing queries.
#pragma once

class GuiDrawing {
 public:
  virtual ~GuiDrawing() {}
  // methods come with the family's statements
};
