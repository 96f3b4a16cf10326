// The bitmaps family: named bitmaps, the canvas view with its own picture and
// mouse state, and its part of the library.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "../bridge/bitmaps.h"
#include "../platform/bitmaps.h"
#include "../platform/drawing.h"
#include "../platform/views.h"

class ZubApplication;
class ZubWindow;

// A named off-screen picture and the pen its drawing view holds.
// Interpreter thread only.
struct NamedBitmap {
  std::string name;
  QImage image;  // Format_ARGB32: B, G, R, A bytes
  PPen pen;
};

// The first bitmap of that name, or null.
NamedBitmap *bitmap_find(const char *name);

// A canvas: a view showing its own picture.
class ZubBitmapView : public PlatformView, public PlatformMouse {
 public:
  ZubBitmapView(QWidget *parent, ZubWindow *window, const PRect &frame, const std::string &name, QImage image);
  ~ZubBitmapView() override;

  ZubWindow *const window;
  const std::string name;
  PPen pen;  // interpreter thread

  // guarded by window->lock, as is the mouse
  QImage image;

  PRepaint repaint;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void MouseHook(int x, int y, int buttons, int transit) override;
};

// The first canvas of that name, or null.
ZubBitmapView *canvas_find(const char *name);
// The mouse text "x:y:L:M:R" of the canvas of that name; false when none.
bool canvas_mouse_text(const char *name, std::string &out);

// A picture for widgets that show images (image buttons and check boxes):
// the named bitmap of that name, else the image file (a path, relative to
// the working directory). Null when neither gives one.
QImage bitmap_picture(const char *nameOrFile);

// The bitmaps family's part of the application object.
class BitmapsPart : public GuiBitmaps {
 public:
  explicit BitmapsPart(ZubApplication &a) : app(a) {}
  void Bitmap(double w, double h, const char *id) override;
  void BitmapGet(double x1, double y1, double x2, double y2, const char *id, const char *source) override;
  void BitmapGet(double size, const char *id, const char *path) override;
  void BitmapGetIcon(const char *id, const char *option, const char *file) override;
  int BitmapGet(const char *id, const char *option) override;
  int BitmapColor(double x, double y, const char *id, const char *option) override;
  void BitmapDraw(double x1, double y1, double x2, double y2, bool scaled, const char *bitmap, const char *mode,
                  const char *target) override;
  void BitmapRemove(const char *id) override;
  int BitmapLoad(const char *file, const char *id) override;
  int BitmapSave(const char *id, const char *file, const char *format) override;
  void Screenshot(double x1, double y1, double x2, double y2, const char *id) override;
  void Canvas(double x1, double y1, double x2, double y2, const char *id, const char *view) override;
  int CreateImage(double x1, double y1, double x2, double y2, bool scaled, const char *file,
                  const char *target) override;
  int DesktopParam(bool width) override;

 private:
  ZubApplication &app;
};
