// The drawing family's part of the GUI library contract: drawing on views,
// bitmaps and canvases, the drawing state, colours, fonts and queries.
#pragma once

#include <string>

class GuiDrawing {
 public:
  virtual ~GuiDrawing() {}

  virtual void DrawText(double x, double y, const char *text, const char *target) = 0;
  virtual void DrawDot(double x, double y, const char *target) = 0;
  virtual void DrawLine(double x1, double y1, double x2, double y2, const char *target) = 0;
  virtual void DrawRect(double x1, double y1, double x2, double y2, const char *target) = 0;
  virtual void DrawCircle(double x, double y, double r, const char *target) = 0;
  virtual void DrawEllipse(double x, double y, double rx, double ry, const char *target) = 0;
  virtual void DrawCurve(const double *xy, const char *target) = 0;  // four points
  // empties a view's drawing; quiet: a name that is no view is ignored
  virtual void DrawClear(const char *view, bool quiet) = 0;
  virtual void DrawSet1(const char *font, const char *target) = 0;
  virtual void DrawSet2(double outline, const char *pattern) = 0;
  virtual void DrawSet3(const char *option, double value) = 0;
  // colour by numbers, and by system colour name
  virtual void WindowSet(const char *option, double r, double g, double b, const char *target) = 0;
  virtual void DrawSet(const char *option, const char *colour, const char *target) = 0;
  virtual double DrawGet(const char *option, const char *text, const char *target) = 0;
  virtual std::string DrawGet(const char *what) = 0;
};
