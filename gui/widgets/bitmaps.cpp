// Bitmap, canvas and image commands: the bitmap list, region copies, icons,
// pixels, pictures on every target, loading, saving, screenshots, canvases.
#include "bitmaps.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <mutex>

#include "application.h"
#include "drawing.h"

namespace {
// Names may repeat, since adding never looks for an earlier one. A lookup takes the oldest of that
// name, and a newer one shows up only once the older is removed. The unique_ptr keeps each
// NamedBitmap at its address while the vector grows, so a reference held across an addition stays
// good.
std::vector<std::unique_ptr<NamedBitmap>> bitmapList;  // interpreter thread
// Plain pointers that own nothing. The canvas takes itself out in its destructor, so an entry
// never outlives its view.
std::vector<ZubBitmapView *> canvasList;               // interpreter thread; the GUI thread only while it waits
}  // namespace

// A null name is looked up as the empty name, matching how add_bitmap stores a null id.
NamedBitmap *bitmap_find(const char *name) {
  if (!name) name = "";
  for (auto &b : bitmapList)
    if (b->name == name) return b.get();
  return nullptr;
}

// For commands that need the bitmap to exist. The reference is good until BitmapRemove erases that
// entry.
static NamedBitmap &existing_bitmap(const char *name) {
  NamedBitmap *b = bitmap_find(name);
  if (!b) throw gui_type_error(name ? name : "", "BITMAP");
  return *b;
}

// A picture of that size or a GUI error naming the size. A fraction of a
// pixel counts as a whole one, as the bitmap's bounds (0, 0, w - 1, h - 1)
// span ceil(w - 1) + 1 pixels.
static QImage picture(double w, double h, const char *what) {
  // For example 10.2 by 5 asks for 11 by 5. A size the platform refuses comes back as a null
  // image, and the error then names the size as the caller gave it.
  QImage img = platform_picture(std::ceil(w), std::ceil(h));
  if (img.isNull()) throw GuiError(std::string("Invalid ") + what + " size " + platform_size_text(w, h));
  return img;
}

// Callers make or load the picture first, so a failure there throws or returns before the list is
// touched.
static void add_bitmap(const char *id, QImage img) {
  auto b = std::make_unique<NamedBitmap>();
  b->name = id ? id : "";
  b->image = std::move(img);
  bitmapList.push_back(std::move(b));
}

// ------------------------------------------------------------ canvas view

ZubBitmapView::ZubBitmapView(QWidget *parent, ZubWindow *w, const PRect &frame, const std::string &n, QImage img)
    : PlatformView(parent, frame, QString::fromStdString(n)), window(w), name(n), image(std::move(img)) {
  // Marks the canvas as named by the program: named_as needs this for an empty name, and the mouse
  // tracking climbs to the nearest widget that carries it.
  setProperty("zubNamed", true);
  setFocusPolicy(Qt::NoFocus);
}

// Erasing without stepping back is enough, because Canvas enters each view once.
ZubBitmapView::~ZubBitmapView() {
  // Canvases are deleted only while the interpreter waits for the GUI
  // thread (view and window removal, shutdown), so the list is ours here.
  for (size_t i = 0; i < canvasList.size(); i++)
    if (canvasList[i] == this) canvasList.erase(canvasList.begin() + (long)i);
}

void ZubBitmapView::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  // Black shows wherever the view reaches beyond its picture.
  p.fillRect(e->rect(), Qt::black);
  // Held to the end of the method, because the image below wraps the picture's own bytes without
  // copying them and the interpreter draws into them under the same lock.
  std::lock_guard<std::mutex> g(window->lock);
  // the picture's colours as they are, its alpha not applied
  QImage shown(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
  // The same rectangle serves as target and source, so pixels go one to one and only the exposed
  // part is drawn.
  p.drawImage(e->rect(), shown, e->rect());
}

// Runs on the GUI thread, while canvas_mouse_text reads the same fields from the interpreter's
// side; the lock keeps position and buttons of one event together.
void ZubBitmapView::MouseHook(int x, int y, int buttons, int transit) {
  std::lock_guard<std::mutex> g(window->lock);
  Record(x, y, buttons, transit);
}

ZubBitmapView *canvas_find(const char *name) {
  if (!name) name = "";
  for (ZubBitmapView *c : canvasList)
    if (c->name == name) return c;
  return nullptr;
}

bool canvas_mouse_text(const char *name, std::string &out) {
  ZubBitmapView *c = canvas_find(name);
  if (!c) return false;
  std::lock_guard<std::mutex> g(c->window->lock);
  // The tertiary button goes before the secondary one, which gives the order left, middle, right.
  out = std::to_string(c->mouseX) + ":" + std::to_string(c->mouseY) + ":" + std::to_string(c->buttonPrimary) + ":" +
        std::to_string(c->buttonTertiary) + ":" + std::to_string(c->buttonSecondary);
  return true;
}

void BitmapsPart::Canvas(double x1, double y1, double x2, double y2, const char *id, const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  PRect f(x1, y1, x2, y2);
  // The frame's edges are both inside it, hence the + 1: x from 10 to 109 has a width of 99 and
  // needs 100 pixels. Made before the view, so that a bad size throws with no widget created.
  QImage img = picture(f.Width() + 1, f.Height() + 1, "canvas");
  ZubWindow *win = v->window;
  uint32_t mode = win->LayoutMode();
  ZubBitmapView *c = nullptr;
  // The call waits for the GUI thread, so c is set when the line after it reads it.
  platform_call([&] {
    c = new ZubBitmapView(v, win, f, id ? id : "", img);
    c->resizingMode = mode;
    c->show();
  });
  canvasList.push_back(c);
}

// ------------------------------------------------------------ pictures

QImage bitmap_picture(const char *nameOrFile) {
  // A named bitmap wins over a file of the same name. The returned image shares the bitmap's
  // pixels until one of the two changes.
  if (NamedBitmap *b = bitmap_find(nameOrFile)) return b->image;
  QImage img;
  if (platform_load_image(nameOrFile ? nameOrFile : "", img) != 0) return QImage();
  return img;
}

void BitmapsPart::Bitmap(double w, double h, const char *id) { add_bitmap(id, picture(w, h, "bitmap")); }

void BitmapsPart::BitmapGet(double x1, double y1, double x2, double y2, const char *id,
                     const char *source) {
  // A bitmap hides a canvas of the same name.
  NamedBitmap *b = bitmap_find(source);
  ZubBitmapView *c = b ? nullptr : canvas_find(source);
  if (!b && !c) throw gui_type_error(source ? source : "", "BITMAP or CANVAS");
  // whole pixels first: no row or channel is ever read halfway
  auto whole = [](double v) { return std::isnan(v) ? 0.0 : std::trunc(std::clamp(v, -1e9, 1e9)); };
  // Fractions drop toward zero (3.9 becomes 3), NaN counts as 0, and the clamp keeps huge values
  // within what the int casts below can hold.
  x1 = whole(x1), y1 = whole(y1), x2 = whole(x2), y2 = whole(y2);
  std::unique_lock<std::mutex> g;
  // Only a canvas needs the lock, as the GUI thread paints from its image; named bitmaps stay on
  // the interpreter thread. Being a unique_lock, it is also released when an error is thrown
  // below.
  if (c) g = std::unique_lock<std::mutex>(c->window->lock);
  const QImage &src = b ? b->image : c->image;
  double right = src.width() - 1, bottom = src.height() - 1;
  // Corners are inclusive pixel positions, so the largest valid x in a picture 100 wide is 99.
  // Passing this also means that w and h are not negative.
  if (y1 > bottom || x1 > right || y2 > bottom || x2 > right || y1 < 0 || x1 < 0 || x2 < 0 || y2 < 0 || x2 < x1 ||
      y2 < y1)
    throw GuiError("Out of bounds");
  int w = (int)(x2 - x1), h = (int)(y2 - y1);
  QImage out = picture(w + 1, h + 1, "bitmap");
  for (int j = 0; j < h; j++)
    memcpy(out.scanLine(j), src.constScanLine(j + (int)y1) + (size_t)x1 * 4, (size_t)w * 4);
  if (g.owns_lock()) g.unlock();
  add_bitmap(id, out);
}

// A null icon still adds a bitmap of the asked size, just with nothing drawn on it. Otherwise the
// icon is scaled to fill pixels 0 to size - 1, with its alpha applied.
static void add_icon(const char *id, int size, const QImage &icon) {
  QImage img = picture(size, size, "icon");
  if (!icon.isNull()) platform_blit(img, icon, 0, 0, size - 1, size - 1, true, false);
  add_bitmap(id, img);
}

void BitmapsPart::BitmapGet(double size, const char *id, const char *path) {
  // The width is read back because the picture rounds up: 16.5 gives 17. The icon itself is
  // fetched at 32 and scaled by add_icon.
  int s = picture(size, size, "icon").width();  // checks the size
  QImage icon;
  std::string p = path ? path : "";
  platform_call([&] { icon = platform_file_icon(p, 32); });
  add_icon(id, s, icon);
}

void BitmapsPart::BitmapGetIcon(const char *id, const char *option, const char *file) {
  std::string f = file ? file : "";
  QImage icon;
  int size;
  if (has_word(option, "Path")) {
    size = 32;
    platform_call([&] { icon = platform_file_icon(f, 32); });
  } else if (has_word(option, "Mime")) {
    // "Mime32" also contains "Mime", so both arrive here and the longer word picks the size.
    size = has_word(option, "Mime32") ? 32 : 16;
    platform_call([&] { icon = platform_mime_icon(f, size); });
  } else {
    throw GuiError("Unknown option");
  }
  add_icon(id, size, icon);
}

int BitmapsPart::BitmapGet(const char *id, const char *option) {
  // Height wins when the option holds both words. A bad option is reported before a missing
  // bitmap.
  bool height = has_word(option, "height");
  if (!height && !has_word(option, "width")) throw GuiError("Unknown option");
  NamedBitmap &b = existing_bitmap(id);
  return height ? b.image.height() : b.image.width();
}

int BitmapsPart::BitmapColor(double x, double y, const char *id, const char *option) {
  // A pixel is one 32-bit value with alpha on top, then red, green and blue. In 0xFF804020, red is
  // shifted by 16 and masked to 0x80, which is 128.
  int shift;
  if (has_word(option, "red")) shift = 16;
  else if (has_word(option, "green")) shift = 8;
  else if (has_word(option, "blue")) shift = 0;
  else throw GuiError("Unknown Option");
  NamedBitmap &b = existing_bitmap(id);
  // NaN has to go first: each comparison in the range test below is false for it, so it would pass
  // as a valid position.
  if (std::isnan(x) || std::isnan(y)) return 0;
  // Truncation comes before the range test, so -0.5 still reads column 0 while -1 is outside and
  // gives 0.
  x = std::trunc(x);
  y = std::trunc(y);
  if (x < 0 || y < 0 || x >= b.image.width() || y >= b.image.height()) return 0;
  uint32_t px = reinterpret_cast<const uint32_t *>(b.image.constScanLine((int)y))[(int)x];
  return (int)((px >> shift) & 255);
}

// destRect of the scaling forms from the source's size; -1 is compared in
// single precision.
static void dest_rect(double &x1, double &y1, double &x2, double &y2, const QImage &src) {
  // The right and bottom edges are inclusive, so the source measures one less than its pixel count
  // here.
  double bw = src.width() - 1, bh = src.height() - 1;
  bool nx = (float)x2 == -1.0f, ny = (float)y2 == -1.0f;
  if (nx && ny) {
    x1 = 0, y1 = 0, x2 = bw, y2 = bh;
  } else if (nx) {
    // Keeps the proportions. A 101 by 51 source with x1 = 10, y1 = 0, y2 = 25 gets x2 = 10 + 100 *
    // 25 / 50 = 60. A source one pixel high would divide by zero and uses its own width instead.
    x2 = x1 + (bh > 0 ? bw * (y2 - y1) / bh : bw);
  } else if (ny) {
    y2 = y1 + (bw > 0 ? bh * (x2 - x1) / bw : bh);
  }
}

// Puts a picture on any target: on a view as a record sharing it, on a
// bitmap or canvas as pixels.
static void put_picture(ZubApplication &app, const QImage &img, double x1, double y1, double x2, double y2,
                        bool scaled, bool copy, const char *target) {
  x1 = platform_coord(x1), y1 = platform_coord(y1), x2 = platform_coord(x2), y2 = platform_coord(y2);
  // Unscaled, the far corner follows from the picture's size and the caller's x2 and y2 are
  // ignored.
  if (!scaled) x2 = x1 + img.width() - 1, y2 = y1 + img.height() - 1;
  QRect area = platform_bounds(x1, y1, x2, y2);
  DrawTarget t = draw_target(app, target);
  if (t.view) {
    ZubView *v = t.view;
    bool opaque = platform_opaque(img);
    {
      std::lock_guard<std::mutex> g(v->window->lock);
      ViewDrawing &d = v->drawing;
      // an opaque picture over everything drawn so far hides the records
      // before it: they go, so that an animation stays the same size
      QRect pixels = platform_pixels(x1, y1, x2, y2);
      if (opaque && d.Hides(pixels)) {
        // Copied out before the reset, so that the pen's values can be handed back to the emptied
        // drawing.
        PPen pen = d.pen;
        d.Reset(pen.low, pen.high, pen.font);
      }
      DrawRecord r;
      r.kind = scaled ? DK_IMAGE_SCALED : DK_IMAGE;
      r.c[0] = (float)x1, r.c[1] = (float)y1, r.c[2] = (float)x2, r.c[3] = (float)y2;
      // The index the picture is about to get, so it must be read before push_back: with three
      // pictures stored it is 3.
      r.aux = (int32_t)d.images.size();
      d.images.push_back(img);
      d.Append(r, pixels);
    }
    // Called after the block above has let go of the lock, because it is handed that same lock and
    // a std::mutex cannot be taken twice by one thread.
    platform_repaint(v, v->drawing.repaint, v->window->lock, area);
    return;
  }
  // A bitmap is on no screen and belongs to this thread, so it needs neither lock nor repaint.
  if (t.bitmap) {
    platform_blit(t.bitmap->image, img, x1, y1, x2, y2, scaled, copy);
    return;
  }
  ZubBitmapView *c = t.canvas;
  {
    std::lock_guard<std::mutex> g(c->window->lock);
    platform_blit(c->image, img, x1, y1, x2, y2, scaled, copy);
  }
  platform_repaint(c, c->repaint, c->window->lock, area);
}

void BitmapsPart::BitmapDraw(double x1, double y1, double x2, double y2, bool scaled, const char *bitmap,
                const char *mode, const char *target) {
  bool copy;
  if (has_word(mode, "copy")) copy = true;
  else if (has_word(mode, "alpha")) copy = false;
  else throw GuiError("Unknown option");
  NamedBitmap &b = existing_bitmap(bitmap);
  // Holding this copy also keeps the source pixels unchanged when a bitmap is drawn onto itself,
  // as the target detaches on its first write.
  QImage img = b.image;  // shared until one of them changes
  if (scaled) dest_rect(x1, y1, x2, y2, img);
  put_picture(app, img, x1, y1, x2, y2, scaled, copy, target);
}

void BitmapsPart::BitmapRemove(const char *id) {
  std::string n = id ? id : "";
  // Removes only the oldest bitmap of that name; a later one with the same name can be found from
  // then on.
  for (size_t i = 0; i < bitmapList.size(); i++)
    if (bitmapList[i]->name == n) {
      bitmapList.erase(bitmapList.begin() + (long)i);
      return;
    }
  throw gui_type_error(n, "BITMAP");
}

int BitmapsPart::BitmapLoad(const char *file, const char *id) {
  QImage img;
  // A nonzero status goes back to the program as it is, and no bitmap is added.
  int status = platform_load_image(file ? file : "", img);
  if (status) return status;
  add_bitmap(id, img);
  return 0;
}

int BitmapsPart::BitmapSave(const char *id, const char *file, const char *format) {
  // The first entry found in the option wins. The words must appear as spelled here: "jpeg" does
  // not contain "jpg" and ends in the error.
  static const char *formats[] = {"png", "jpg", "tga", "tiff", "ppm", "bmp"};
  const char *fmt = nullptr;
  for (const char *f : formats)
    if (has_word(format, f)) {
      fmt = f;
      break;
    }
  if (!fmt) throw GuiError("Unknown type");
  NamedBitmap &b = existing_bitmap(id);
  return platform_save_image(b.image, file ? file : "", fmt) ? 0 : 1;
}

void BitmapsPart::Screenshot(double x1, double y1, double x2, double y2, const char *id) {
  // No + 1 here, unlike a canvas: x from 0 to 100 gives 100 pixels.
  double w = std::trunc(x2 - x1), h = std::trunc(y2 - y1);
  QImage img = picture(w, h, "screenshot");
  QRect area((int)std::trunc(platform_coord(x1)), (int)std::trunc(platform_coord(y1)), (int)w, (int)h);
  QImage shot;
  platform_call([&] { shot = platform_screen_area(area); });
  // The result keeps the requested size whatever size the captured picture has.
  platform_blit(img, shot, 0, 0, 0, 0, false, true);
  add_bitmap(id, img);
}

int BitmapsPart::CreateImage(double x1, double y1, double x2, double y2, bool scaled, const char *file,
              const char *target) {
  QImage img;
  // Loading comes first, so an unreadable file returns its status before the target is even looked
  // up.
  int status = platform_load_image(file ? file : "", img);
  if (status) return status;
  if (scaled) dest_rect(x1, y1, x2, y2, img);
  put_picture(app, img, x1, y1, x2, y2, scaled, false, target);
  return 0;
}

int BitmapsPart::DesktopParam(bool width) {
  QSize s;
  platform_call([&] { s = platform_screen_size(); });
  return width ? s.width() : s.height();
}
