// Pictures: checked sizes, copies and blends, image files in and out through
// a temporary file, icons, the screen area and repaints at most once a frame.
#include "bitmaps.h"

#include "drawing.h"
#include "views.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ------------------------------------------------------------ sizes

namespace {
// Up to 1 GiB of pixels and 32767 on a side, within what QImage and the
// image codecs address.
const double max_side = 32767, max_pixels = 268435456;
}  // namespace

QImage platform_picture(double w, double h) {
  if (!(w >= 1 && h >= 1) || w > max_side || h > max_side || std::trunc(w) * std::trunc(h) > max_pixels)
    return QImage();
  QImage img((int)w, (int)h, QImage::Format_ARGB32);
  if (img.isNull()) return img;
  img.fill(0x00ffffffu);  // white, fully transparent
  return img;
}

std::string platform_size_text(double w, double h) {
  auto one = [](double v) {
    if (std::isnan(v)) return std::string("nan");
    if (std::isinf(v)) return std::string(v < 0 ? "-inf" : "inf");
    char buf[64];
    snprintf(buf, sizeof buf, "%.10g", v);
    return std::string(buf);
  };
  return one(w) + " x " + one(h);
}

// ------------------------------------------------------------ copies

static inline uint32_t blend(uint32_t s, uint32_t d) {
  uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  uint32_t da = d >> 24;
  uint32_t A = sa * 255 + da * (255 - sa);  // result alpha, times 255
  uint32_t out = ((A + 127) / 255) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t sc = (s >> sh) & 255, dc = (d >> sh) & 255;
    uint32_t c = (sc * sa * 255 + dc * da * (255 - sa) + A / 2) / A;
    out |= (c > 255 ? 255 : c) << sh;
  }
  return out;
}

static int pixel_of(double v) { return (int)std::floor(std::clamp(v, -1e8, 1e8) + 0.5); }

void platform_blit(QImage &dst, const QImage &srcIn, double x1, double y1, double x2, double y2, bool scaled,
                   bool copy) {
  if (dst.isNull() || srcIn.isNull()) return;
  QImage src = srcIn.format() == QImage::Format_ARGB32 ? srcIn : srcIn.convertToFormat(QImage::Format_ARGB32);
  int sw = src.width(), sh = src.height();
  int l, t, r, b;
  if (scaled) {
    l = pixel_of(std::min(x1, x2)), t = pixel_of(std::min(y1, y2));
    r = pixel_of(std::max(x1, x2)), b = pixel_of(std::max(y1, y2));
  } else {
    l = pixel_of(x1), t = pixel_of(y1);
    r = l + sw - 1, b = t + sh - 1;
  }
  long dw = (long)r - l + 1, dh = (long)b - t + 1;
  int cl = std::max(l, 0), ct = std::max(t, 0), cr = std::min(r, dst.width() - 1), cb = std::min(b, dst.height() - 1);
  if (cl > cr || ct > cb) return;
  for (int y = ct; y <= cb; y++) {
    uint32_t *drow = reinterpret_cast<uint32_t *>(dst.scanLine(y));
    int sy = scaled ? (int)(((long)(y - t) * sh) / dh) : y - t;
    const uint32_t *srow = reinterpret_cast<const uint32_t *>(src.constScanLine(sy));
    if (!scaled && copy) {
      memcpy(drow + cl, srow + (cl - l), (size_t)(cr - cl + 1) * 4);
      continue;
    }
    for (int x = cl; x <= cr; x++) {
      uint32_t s = srow[scaled ? (int)(((long)(x - l) * sw) / dw) : x - l];
      drow[x] = copy ? s : blend(s, drow[x]);
    }
  }
}

bool platform_opaque(const QImage &img) {
  if (img.isNull()) return false;
  if (!img.hasAlphaChannel()) return true;
  if (img.format() != QImage::Format_ARGB32) return platform_opaque(img.convertToFormat(QImage::Format_ARGB32));
  for (int y = 0; y < img.height(); y++) {
    const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
    for (int x = 0; x < img.width(); x++)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}

// ------------------------------------------------------------ files

static QImage read_tga(const QByteArray &d);

int platform_load_image(const std::string &path, QImage &out) {
  if (path.empty()) return 1;
  QString p = QString::fromStdString(path);
  if (!p.startsWith('/')) p = "./" + p;  // a file in the working folder, never a resource
  // opened without waiting for a writer, so that a pipe nobody writes to
  // reads as empty instead of hanging the program
  int fd = ::open(p.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return 1;
  }
  if (QImageReader::supportedImageFormats().isEmpty()) return 2;
  const qint64 most = 64 * 1024 * 1024 + 18 + 255;
  // what is not a plain file is read once into memory, where it can seek
  QByteArray data;
  QBuffer buf(&data);
  QIODevice *dev = &file;
  if (!S_ISREG(st.st_mode)) {
    data = file.read(most);
    buf.open(QIODevice::ReadOnly);
    dev = &buf;
  }
  QImageReader reader(dev);
  QImage img = reader.read();
  if (img.isNull() && dev->seek(0)) img = read_tga(dev->read(most));
  if (img.isNull()) return 3;
  if (img.width() > max_side || img.height() > max_side) return 4;
  out = img.convertToFormat(QImage::Format_ARGB32);
  return out.isNull() ? 4 : 0;
}

// Uncompressed 32-bit TGA, rows from the top, with an 8-bit alpha channel:
// the bytes of each pixel are B, G, R, A as in memory.
static bool write_tga(const QImage &img, QIODevice &out) {
  if (img.width() > 65535 || img.height() > 65535) return false;
  QImage src = img.convertToFormat(QImage::Format_ARGB32);
  unsigned char h[18] = {0};
  h[2] = 2;
  h[12] = (unsigned char)(src.width() & 255);
  h[13] = (unsigned char)(src.width() >> 8);
  h[14] = (unsigned char)(src.height() & 255);
  h[15] = (unsigned char)(src.height() >> 8);
  h[16] = 32;
  h[17] = 0x28;  // 8 alpha bits, first row at the top
  if (out.write(reinterpret_cast<const char *>(h), 18) != 18) return false;
  qint64 row = (qint64)src.width() * 4;
  for (int y = 0; y < src.height(); y++)
    if (out.write(reinterpret_cast<const char *>(src.constScanLine(y)), row) != row) return false;
  // the version 2 footer: no extension or developer areas
  static const char footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
  return out.write(footer, 26) == 26;
}

// Uncompressed true-colour TGA of 24 or 32 bits, which the codecs read only
// with a version 2 footer. Null when the data is not such a file.
static QImage read_tga(const QByteArray &d) {
  if (d.size() < 18) return QImage();
  const unsigned char *h = reinterpret_cast<const unsigned char *>(d.constData());
  int idLength = h[0], cmapType = h[1], type = h[2], bpp = h[16], desc = h[17];
  int w = h[12] | (h[13] << 8), ht = h[14] | (h[15] << 8);
  if (cmapType != 0 || type != 2 || (bpp != 24 && bpp != 32) || w == 0 || ht == 0) return QImage();
  int bytes = bpp / 8;
  qint64 start = 18 + idLength;
  if (d.size() < start + (qint64)w * ht * bytes) return QImage();
  QImage img = platform_picture(w, ht);
  if (img.isNull()) return img;
  bool top = desc & 0x20;
  const unsigned char *p = h + start;
  for (int y = 0; y < ht; y++) {
    uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(top ? y : ht - 1 - y));
    for (int x = 0; x < w; x++, p += bytes)
      row[x] = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
               ((uint32_t)(bytes == 4 ? p[3] : 255) << 24);
  }
  return img;
}

// The encoded file, whole in memory, so that a codec that fails halfway (or
// reports success after a write error) never reaches the target.
static bool encode_image(const QImage &img, const char *format, QByteArray &bytes) {
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::WriteOnly)) return false;
  if (!strcmp(format, "tga")) return write_tga(img, buf);
  QImageWriter writer(&buf, format);
  QImage out = img;
  // formats without an alpha channel get the colours as they are
  if (!strcmp(format, "jpg") || !strcmp(format, "ppm")) out = img.convertToFormat(QImage::Format_RGB32);
  if (!strcmp(format, "jpg")) writer.setQuality(95);
  return writer.canWrite() && writer.write(out) && !bytes.isEmpty();
}

bool platform_save_image(const QImage &img, const std::string &path, const char *format) {
  if (img.isNull() || path.empty()) return false;
  QByteArray bytes;
  if (!encode_image(img, format, bytes)) return false;
  QString p = QString::fromStdString(path);
  if (!p.startsWith('/')) p = "./" + p;  // never a resource path
  struct stat st;
  if (stat(p.toLocal8Bit().constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // a device or a pipe has no content to keep: written as it is, never
    // replaced by a file
    if (S_ISDIR(st.st_mode)) return false;
    QFile dev(p);
    if (!dev.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    return dev.write(bytes) == bytes.size();
  }
  QSaveFile file(p);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// ------------------------------------------------------------ icons

static QImage icon_image(const QIcon &icon, int size) {
  if (icon.isNull()) return QImage();
  return icon.pixmap(size, size).toImage().scaled(size, size).convertToFormat(QImage::Format_ARGB32);
}

QImage platform_file_icon(const std::string &path, int size) {
  QFileInfo info(QString::fromStdString(path));
  if (path.empty() || !info.exists()) return QImage();
  QFileIconProvider provider;
  return icon_image(provider.icon(info), size);
}

QImage platform_mime_icon(const std::string &type, int size) {
  QMimeDatabase db;
  QMimeType m = db.mimeTypeForName(QString::fromStdString(type));
  if (!m.isValid()) return QImage();
  QIcon icon = QIcon::fromTheme(m.iconName(), QIcon::fromTheme(m.genericIconName()));
  return icon_image(icon, size);
}

// ------------------------------------------------------------ screen

QImage platform_screen_area(const QRect &area) {
  QImage out(area.size(), QImage::Format_ARGB32);
  out.fill(0xff000000u);
  QScreen *screen = QGuiApplication::primaryScreen();
  QPainter p(&out);
  if (screen && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.isNull()) p.drawPixmap(0, 0, shot);
  }
  // our own windows, painted now, so that what was drawn last is there
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized()) continue;
    QRect g = w->geometry();
    if (!g.intersects(area)) continue;
    p.drawPixmap(g.topLeft() - area.topLeft(), w->grab());
  }
  p.end();
  return out;
}

QSize platform_screen_size() {
  QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(0, 0);
}

// ------------------------------------------------------------ repaints

void platform_repaint(QWidget *w, PRepaint &r, std::mutex &lock, const QRect &area) {
  {
    std::lock_guard<std::mutex> g(lock);
    r.dirty |= area;
  }
  platform_repaint_request(w, r, lock);
}

void platform_repaint_request(QWidget *w, PRepaint &r, std::mutex &lock) {
  if (r.pending.exchange(true)) return;
  QMetaObject::invokeMethod(
      w,
      [w, &r, &lock] {
        const int64_t frame = 16;
        int64_t now = QDateTime::currentMSecsSinceEpoch();
        int64_t wait = r.last + frame - now;
        QTimer::singleShot(wait > 0 && wait <= frame ? (int)wait : 0, w, [w, &r, &lock] {
          QRect d;
          {
            std::lock_guard<std::mutex> g(lock);
            d = r.dirty;
            r.dirty = QRect();
            r.pending = false;
          }
          r.last = QDateTime::currentMSecsSinceEpoch();
          // the area is in content coordinates: a scroll view shifts them
          if (PlatformView *v = dynamic_cast<PlatformView *>(w)) d.translate(platform_scroll_shift(v->scrollOrigin));
          w->update(d);
        });
      },
      Qt::QueuedConnection);
}
