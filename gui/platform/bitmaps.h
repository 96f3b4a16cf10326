// The bitmaps family's Qt pieces: B,G,R,A pictures, exact copies and blends,
// image files (TGA by hand), icons, the screen area and paced repaints.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform.h"

// A picture of w x h pixels, every one white and fully transparent, or a
// null image when the size is not a whole positive number or beyond what
// memory allows.
QImage platform_picture(double w, double h);
// The size text of an error about such a picture.
std::string platform_size_text(double w, double h);

// Draws `src` into `dst`, top-left at (x, y) or scaled into the inclusive
// rectangle x1,y1 to x2,y2: copy writes the source bytes as they are
// (transparent pixels included), alpha blends by the source's alpha.
void platform_blit(QImage &dst, const QImage &src, double x1, double y1, double x2, double y2, bool scaled, bool copy);
// Whether every pixel is opaque.
bool platform_opaque(const QImage &img);

// Loading: 0 done, 1 the file cannot be opened, 2 no decoder is available,
// 3 the file could not be decoded, 4 the picture could not be kept.
int platform_load_image(const std::string &path, QImage &out);
// Saving in "png", "jpg", "tga", "tiff", "ppm" or "bmp" through a temporary
// file renamed into place: true on success; a failure leaves any old file.
bool platform_save_image(const QImage &img, const std::string &path, const char *format);

// Icons (GUI thread): of a file, or of a MIME type, as size x size pictures;
// null when there is none.
QImage platform_file_icon(const std::string &path, int size);
QImage platform_mime_icon(const std::string &type, int size);

// What the screen shows in the rectangle: the program's windows painted
// fresh over what the window system shows. GUI thread.
QImage platform_screen_area(const QRect &area);
QSize platform_screen_size();  // any thread: known once the GUI runs

// Paced, partial repaints that never wait: changes made while one is
// pending join it, and a widget repaints at most once a frame.
struct PRepaint {
  QRect dirty;  // guarded by the caller's lock
  std::atomic<bool> pending{false};
  int64_t last = 0;  // GUI thread
};
// Adds `area` (content coordinates) under `lock`, then asks for a repaint.
void platform_repaint(QWidget *w, PRepaint &r, std::mutex &lock, const QRect &area);
// The same in two steps: the area while the caller holds `lock`, then the
// request once it has let go of it.
inline void platform_repaint_add(PRepaint &r, const QRect &area) { r.dirty |= area; }
void platform_repaint_request(QWidget *w, PRepaint &r, std::mutex &lock);
