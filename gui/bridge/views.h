// The views family's part of the GUI library contract: plain and box views,
// removal, layout, drop zones, scroll bars and the view queries.
#pragma once

class GuiViews {
 public:
  virtual ~GuiViews() {}

  virtual void View(double l, double t, double r, double b, const char *id, const char *parent) = 0;
  virtual void BoxView(double l, double t, double r, double b, const char *id, const char *label, int border,
                       const char *parent) = 0;
  virtual void WindowClear(const char *id) = 0;
  virtual void SetLayout(const char *layout, const char *window) = 0;
  virtual void DropZone(const char *id) = 0;
  virtual int ViewGet(const char *id, const char *key) = 0;
  virtual void Scrollbar(const char *id, int kind, const char *target) = 0;
  virtual void ScrollbarSet(const char *id, const char *option, double value) = 0;
  virtual void ScrollbarSet(const char *id, const char *option, double a, double b) = 0;
  virtual void ScrollbarSet(const char *id, const char *border) = 0;
  virtual double ScrollbarGet(const char *id, const char *option) = 0;
  virtual int TabHeight() = 0;
};
