// The bitmaps family's part of the GUI library contract: named bitmaps,
// canvases, images, screenshots and the desktop's size.
#pragma once

class GuiBitmaps {
 public:
  virtual ~GuiBitmaps() {}

  virtual void Bitmap(double w, double h, const char *id) = 0;
  virtual void BitmapGet(double x1, double y1, double x2, double y2, const char *id, const char *source) = 0;
  virtual void BitmapGet(double size, const char *id, const char *path) = 0;
  virtual void BitmapGetIcon(const char *id, const char *option, const char *file) = 0;
  virtual int BitmapGet(const char *id, const char *option) = 0;
  virtual int BitmapColor(double x, double y, const char *id, const char *option) = 0;
  // at x1, y1, or scaled into x1, y1 to x2, y2 (-1 sizes follow the picture)
  virtual void BitmapDraw(double x1, double y1, double x2, double y2, bool scaled, const char *bitmap,
                          const char *mode, const char *target) = 0;
  virtual void BitmapRemove(const char *id) = 0;
  virtual int BitmapLoad(const char *file, const char *id) = 0;
  virtual int BitmapSave(const char *id, const char *file, const char *format) = 0;
  virtual void Screenshot(double x1, double y1, double x2, double y2, const char *id) = 0;
  virtual void Canvas(double x1, double y1, double x2, double y2, const char *id, const char *view) = 0;
  virtual int CreateImage(double x1, double y1, double x2, double y2, bool scaled, const char *file,
                          const char *target) = 0;
  virtual int DesktopParam(bool width) = 0;  // the main screen's width or height
};
