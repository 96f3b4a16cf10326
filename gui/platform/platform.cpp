// The platform layer on Qt Widgets: hand-off to the GUI thread, frames and
// follow-edge resizing, windows, views with their key and mouse hooks,
// boxes and scroll views.
#include "platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cmath>
#include <exception>
#include <semaphore.h>

// ------------------------------------------------------------ hand-off

namespace {

const QEvent::Type call_event_type = (QEvent::Type)(QEvent::User + 17);

struct CallEvent : QEvent {
  const std::function<void()> *fn;
  std::exception_ptr *err;
  sem_t *done;
  CallEvent(const std::function<void()> *f, std::exception_ptr *e, sem_t *d)
      : QEvent(call_event_type), fn(f), err(e), done(d) {}
};

class Dispatcher : public QObject {
 public:
  bool event(QEvent *e) override {
    if (e->type() != call_event_type) return QObject::event(e);
    CallEvent *c = static_cast<CallEvent *>(e);
    try {
      (*c->fn)();
    } catch (...) {
      *c->err = std::current_exception();
    }
    sem_post(c->done);
    return true;
  }
};

Dispatcher *dispatcher;

}  // namespace

void platform_init_dispatcher() {
  if (!dispatcher) dispatcher = new Dispatcher;
}

bool platform_on_gui_thread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

void platform_call(const std::function<void()> &fn) {
  if (platform_on_gui_thread() || !dispatcher) {
    fn();
    return;
  }
  sem_t done;
  sem_init(&done, 0, 0);
  std::exception_ptr err;
  QCoreApplication::postEvent(dispatcher, new CallEvent(&fn, &err, &done));
  while (sem_wait(&done) != 0 && errno == EINTR) {
  }
  sem_destroy(&done);
  if (err) std::rethrow_exception(err);
}

void platform_schedule_update(QWidget *w, std::atomic<bool> &pending) {
  if (pending.exchange(true)) return;
  QMetaObject::invokeMethod(
      w,
      [w, &pending] {
        pending = false;
        w->update();
      },
      Qt::QueuedConnection);
}

// ------------------------------------------------------------ geometry

double platform_coord(double v) {
  const double limit = 8e6;
  if (std::isnan(v)) return 0;
  return v < -limit ? -limit : v > limit ? limit : v;
}

int platform_int(double v) {
  if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT_MIN;
  return (int)std::trunc(v);
}

QRect PRect::ToQt() const {
  int l = (int)std::floor(left), t = (int)std::floor(top);
  int w = (int)std::floor(right) - l + 1, h = (int)std::floor(bottom) - t + 1;
  return QRect(l, t, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

PRect PRect::FromQt(const QRect &r) { return PRect(r.x(), r.y(), r.x() + r.width() - 1, r.y() + r.height() - 1); }

void PlatformItem::SetFrame(QWidget *self, const PRect &f) {
  frame = f;
  self->setGeometry(f.ToQt());
}

// How far one edge moves when the parent grows by `d`, for its anchor.
static double edge_shift(unsigned anchor, double d, bool vertical) {
  unsigned far = vertical ? 3 : 4;  // bottom, right
  if (anchor == far) return d;
  if (anchor == 5) return d / 2;
  return 0;  // top, left or nothing
}

void PlatformItem::Follow(QWidget *self, double dw, double dh) {
  uint32_t m = resizingMode;
  unsigned top = (m >> 12) & 15, left = (m >> 8) & 15, bottom = (m >> 4) & 15, right = m & 15;
  PRect f = frame;
  f.left += edge_shift(left, dw, false);
  f.right += edge_shift(right, dw, false);
  f.top += edge_shift(top, dh, true);
  f.bottom += edge_shift(bottom, dh, true);
  SetFrame(self, f);
}

PlatformItem *platform_item(QWidget *w) { return dynamic_cast<PlatformItem *>(w); }

void platform_follow_children(QWidget *parent, double dw, double dh) {
  if (dw == 0 && dh == 0) return;
  for (QObject *o : parent->children()) {
    QWidget *w = qobject_cast<QWidget *>(o);
    if (!w || w->isWindow()) continue;
    if (PlatformItem *it = platform_item(w)) it->Follow(w, dw, dh);
  }
}

PRect platform_frame(QWidget *w) {
  if (PlatformItem *it = platform_item(w)) return it->frame;
  return PRect::FromQt(w->geometry());
}

// ------------------------------------------------------------ windows

PlatformWindow::PlatformWindow(const PRect &f, const QString &title) : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(title);
  SetFrame(f);
}

PRect PlatformWindow::Frame() const { return PRect::FromQt(geometry()); }

void PlatformWindow::SetFrame(const PRect &f) { setGeometry(f.ToQt()); }

void PlatformWindow::MoveTo(double x, double y) {
  QRect g = geometry();
  setGeometry((int)std::floor(platform_coord(x)), (int)std::floor(platform_coord(y)), g.width(), g.height());
}

void PlatformWindow::ResizeTo(double w, double h) {
  // The resizing flags hold the user back, not the program: lift the pin,
  // resize within the size limits, and pin the new size again.
  QRect g = geometry();
  programSizing = true;
  ApplyLimits();
  setGeometry(g.x(), g.y(), (int)std::floor(platform_coord(w)) + 1, (int)std::floor(platform_coord(h)) + 1);
  programSizing = false;
  ApplyLimits();
}

void PlatformWindow::SetSizeLimits(double minW, double maxW, double minH, double maxH) {
  minWidth = platform_coord(minW);
  maxWidth = platform_coord(maxW);
  minHeight = platform_coord(minH);
  maxHeight = platform_coord(maxH);
  ApplyLimits();
}

void PlatformWindow::ApplyLimits() {
  auto px = [](double v) { return v < 0 ? 1 : (int)std::min(std::floor(v) + 1, (double)QWIDGETSIZE_MAX); };
  int minW = px(minWidth), maxW = px(maxWidth), minH = px(minHeight), maxH = px(maxHeight);
  if (maxW < minW) maxW = minW;
  if (maxH < minH) maxH = minH;
  if (!programSizing && (flags & (WF_NOT_RESIZABLE | WF_NOT_H_RESIZABLE))) minW = maxW = width();
  if (!programSizing && (flags & (WF_NOT_RESIZABLE | WF_NOT_V_RESIZABLE))) minH = maxH = height();
  setMinimumSize(minW, minH);
  setMaximumSize(maxW, maxH);
}

void PlatformWindow::SetLook(int l) {
  look = l;
  ApplyWindowType();
}

void PlatformWindow::SetFeel(int f) {
  feel = f;
  ApplyWindowType();
}

void PlatformWindow::SetFlags(uint32_t f) {
  flags = f;
  ApplyWindowType();
  ApplyLimits();
}

void PlatformWindow::ApplyWindowType() {
  Qt::WindowFlags t = Qt::Window;
  if (look == LOOK_FLOATING || feel == FEEL_FLOATING_APP || feel == FEEL_FLOATING_ALL) t = Qt::Tool;
  if (look == LOOK_MODAL) t = Qt::Dialog;
  Qt::WindowFlags f = t;
  if (look == LOOK_NO_BORDER || look == LOOK_BORDERED) {
    f |= Qt::FramelessWindowHint;
  } else {
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (!(flags & WF_NOT_CLOSABLE)) f |= Qt::WindowCloseButtonHint;
    if (!(flags & WF_NOT_ZOOMABLE)) f |= Qt::WindowMaximizeButtonHint;
    if (!(flags & WF_NOT_MINIMIZABLE)) f |= Qt::WindowMinimizeButtonHint;
  }
  if (feel == FEEL_FLOATING_ALL) f |= Qt::WindowStaysOnTopHint;
  Qt::WindowModality modality = (feel == FEEL_MODAL_APP || feel == FEEL_MODAL_ALL) ? Qt::ApplicationModal : Qt::NonModal;
  if (f == windowFlags() && modality == windowModality()) return;
  // Changing the type re-creates the native window: keep frame and visibility.
  QRect g = geometry();
  bool shown = isVisible();
  setWindowFlags(f);
  setWindowModality(modality);
  setGeometry(g);
  if (shown) show();
}

void PlatformWindow::Zoom() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

void PlatformWindow::Minimize() {
  if (isMinimized())
    showNormal();
  else
    showMinimized();
}

void PlatformWindow::Activate(bool on) {
  if (on) {
    raise();
    activateWindow();
  } else if (isActiveWindow()) {
    QApplication::setActiveWindow(nullptr);
  }
}

void PlatformWindow::closeEvent(QCloseEvent *e) {
  if (QuitRequestedHook())
    e->accept();
  else
    e->ignore();
}

void PlatformWindow::changeEvent(QEvent *e) {
  if (e->type() == QEvent::ActivationChange) WindowActivatedHook(isActiveWindow());
  QWidget::changeEvent(e);
}

void PlatformWindow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (e->oldSize().isValid())
    platform_follow_children(this, e->size().width() - e->oldSize().width(),
                             e->size().height() - e->oldSize().height());
}

// ------------------------------------------------------------ keys and mouse

bool platform_key(const QKeyEvent *e, std::string &bytes, int &keycode, int &modifiers) {
  Qt::KeyboardModifiers m = e->modifiers();
  modifiers = 0;
  if (m & Qt::ShiftModifier) modifiers |= MOD_SHIFT;
  if (m & Qt::AltModifier) modifiers |= MOD_COMMAND;
  if (m & Qt::ControlModifier) modifiers |= MOD_CONTROL;
  if (m & Qt::MetaModifier) modifiers |= MOD_OPTION;
  keycode = 0;
  int k = e->key();
  int byte = -1;
  switch (k) {
    case Qt::Key_Home: byte = 1; break;
    case Qt::Key_End: byte = 4; break;
    case Qt::Key_Insert: byte = 5; break;
    case Qt::Key_Backspace: byte = 8; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: byte = 9; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: byte = 10; break;
    case Qt::Key_PageUp: byte = 11; break;
    case Qt::Key_PageDown: byte = 12; break;
    case Qt::Key_Escape: byte = 27; break;
    case Qt::Key_Left: byte = 28; break;
    case Qt::Key_Right: byte = 29; break;
    case Qt::Key_Up: byte = 30; break;
    case Qt::Key_Down: byte = 31; break;
    case Qt::Key_Delete: byte = 127; break;
    case Qt::Key_Print: byte = 16; keycode = 14; break;
    case Qt::Key_ScrollLock: byte = 16; keycode = 15; break;
    case Qt::Key_Pause: byte = 16; keycode = 16; break;
    default:
      if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        byte = 16;
        keycode = 2 + (k - Qt::Key_F1);
      }
      break;
  }
  if (byte >= 0) {
    bytes.assign(1, (char)byte);
    return true;
  }
  QByteArray t = e->text().toUtf8();
  if (t.isEmpty()) return false;
  bytes.assign(t.constData(), (size_t)t.size());
  return true;
}

int platform_buttons(Qt::MouseButtons b) {
  int r = 0;
  if (b & Qt::LeftButton) r |= BUTTON_PRIMARY;
  if (b & Qt::RightButton) r |= BUTTON_SECONDARY;
  if (b & Qt::MiddleButton) r |= BUTTON_TERTIARY;
  return r;
}

// ------------------------------------------------------------ views

PlatformView::PlatformView(QWidget *parent, const PRect &f, const QString &name) : QWidget(parent) {
  setObjectName(name);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  SetFrame(this, f);
}

void PlatformView::SetAcceptFiles(bool on) { setAcceptDrops(on); }

bool PlatformView::event(QEvent *e) {
  // Tab stays with the view instead of moving the focus.
  if (e->type() == QEvent::KeyPress) {
    QKeyEvent *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      keyPressEvent(k);
      return true;
    }
  }
  return QWidget::event(e);
}

void PlatformView::keyPressEvent(QKeyEvent *e) {
  std::string bytes;
  int code, mods;
  if (!platform_key(e, bytes, code, mods)) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (KeyDownHook(bytes, code, mods) && bytes != "\t") QWidget::keyPressEvent(e);
}

void PlatformView::keyReleaseEvent(QKeyEvent *e) {
  if (!e->isAutoRepeat()) KeyUpHook();
  QWidget::keyReleaseEvent(e);
}

void PlatformView::Mouse(QMouseEvent *e, int transit) {
  QPointF p = e->position();
  MouseHook((int)std::trunc(p.x()), (int)std::trunc(p.y()), platform_buttons(e->buttons()), transit);
}

void PlatformView::mousePressEvent(QMouseEvent *e) {
  Mouse(e, TRANSIT_INSIDE);
  e->accept();  // the view takes it: it does not go on to the parent
}

void PlatformView::mouseReleaseEvent(QMouseEvent *e) {
  Mouse(e, TRANSIT_INSIDE);
  e->accept();  // the view takes it: it does not go on to the parent
}

void PlatformView::mouseMoveEvent(QMouseEvent *e) {
  Mouse(e, rect().contains(e->position().toPoint()) ? TRANSIT_INSIDE : TRANSIT_OUTSIDE);
  e->accept();  // the view takes it: it does not go on to the parent
}

void PlatformView::enterEvent(QEnterEvent *e) {
  QPointF p = e->position();
  MouseHook((int)std::trunc(p.x()), (int)std::trunc(p.y()), platform_buttons(QApplication::mouseButtons()),
            TRANSIT_ENTERED);
  QWidget::enterEvent(e);
}

void PlatformView::leaveEvent(QEvent *e) {
  QPoint p = mapFromGlobal(QCursor::pos());
  MouseHook(p.x(), p.y(), platform_buttons(QApplication::mouseButtons()), TRANSIT_EXITED);
  QWidget::leaveEvent(e);
}

static bool local_files(const QMimeData *m, std::vector<std::string> *out) {
  if (!m || !m->hasUrls()) return false;
  bool any = false;
  for (const QUrl &u : m->urls()) {
    if (!u.isLocalFile()) continue;
    any = true;
    if (out) out->push_back(u.toLocalFile().toStdString());
  }
  return any;
}

void PlatformView::dragEnterEvent(QDragEnterEvent *e) {
  if (acceptDrops() && local_files(e->mimeData(), nullptr))
    e->acceptProposedAction();
  else
    QWidget::dragEnterEvent(e);
}

void PlatformView::dragMoveEvent(QDragMoveEvent *e) {
  if (acceptDrops() && local_files(e->mimeData(), nullptr))
    e->acceptProposedAction();
  else
    QWidget::dragMoveEvent(e);
}

void PlatformView::dropEvent(QDropEvent *e) {
  std::vector<std::string> paths;
  if (acceptDrops() && local_files(e->mimeData(), &paths)) {
    DropHook(paths);
    e->acceptProposedAction();
  } else {
    QWidget::dropEvent(e);
  }
}

void PlatformView::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (e->oldSize().isValid())
    platform_follow_children(this, e->size().width() - e->oldSize().width(),
                             e->size().height() - e->oldSize().height());
}

// ------------------------------------------------------------ boxes

PlatformBox::PlatformBox(QWidget *parent, const PRect &f, const QString &name) : QWidget(parent) {
  setObjectName(name);
  SetFrame(this, f);
}

void PlatformBox::SetLabel(const QString &l) {
  label = l;
  update();
}

void PlatformBox::SetBorder(int b) {
  border = b;
  update();
}

void PlatformBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QFontMetrics fm(font());
  int top = label.isEmpty() ? 0 : fm.height() / 2;
  QRect r = rect().adjusted(0, top, -1, -1);
  if (border == BORDER_PLAIN) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
  } else if (border == BORDER_FANCY) {
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(r.adjusted(1, 1, -1, -1));
  }
  if (!label.isEmpty()) {
    int w = fm.horizontalAdvance(label) + 6;
    p.fillRect(QRect(8, 0, w, fm.height()), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(11, fm.ascent(), label);
  }
}

void PlatformBox::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (e->oldSize().isValid())
    platform_follow_children(this, e->size().width() - e->oldSize().width(),
                             e->size().height() - e->oldSize().height());
}

// ------------------------------------------------------------ scroll views

PlatformScrollView::PlatformScrollView(QWidget *parent, const QString &name, QWidget *t, bool horizontal,
                                       bool vertical)
    : QWidget(parent), target(t) {
  setObjectName(name);
  PRect tf = platform_frame(t);
  int in = Inset();
  PRect f(tf.left - in, tf.top - in, tf.right + in + (vertical ? barWidth + 1 : 0),
          tf.bottom + in + (horizontal ? barWidth + 1 : 0));
  if (horizontal) {
    hbar = new QScrollBar(Qt::Horizontal, this);
    hbar->setRange(0, 1000);
    hbar->setPageStep(10);
  }
  if (vertical) {
    vbar = new QScrollBar(Qt::Vertical, this);
    vbar->setRange(0, 1000);
    vbar->setPageStep(10);
  }
  t->setParent(this);
  if (PlatformItem *it = platform_item(t)) it->resizingMode = FOLLOW_ALL;
  QPointer<PlatformView> view = dynamic_cast<PlatformView *>(t);
  auto scrolled = [this, view] {
    if (!view) return;
    view->scrollOrigin = QPoint(hbar ? hbar->value() : 0, vbar ? vbar->value() : 0);
    view->update();
  };
  if (hbar) QObject::connect(hbar, &QScrollBar::valueChanged, this, scrolled);
  if (vbar) QObject::connect(vbar, &QScrollBar::valueChanged, this, scrolled);
  resizingMode = 0x1212;
  SetFrame(this, f);
  LayOut();
  t->show();
}

void PlatformScrollView::SetBorder(int b) {
  border = b;
  LayOut();
  update();
}

void PlatformScrollView::LayOut() {
  int in = Inset();
  int bw = barWidth + 1;
  int w = width() - 2 * in - (vbar ? bw : 0), h = height() - 2 * in - (hbar ? bw : 0);
  PRect tf(in, in, in + w - 1, in + h - 1);
  // a target the program removed leaves the frame and its bars
  if (PlatformItem *it = target ? platform_item(target) : nullptr)
    it->SetFrame(target, tf);
  else if (target)
    target->setGeometry(tf.ToQt());
  if (vbar) vbar->setGeometry(in + w, in, bw, h);
  if (hbar) hbar->setGeometry(in, in + h, w, bw);
}

void PlatformScrollView::paintEvent(QPaintEvent *) {
  if (border == BORDER_NONE) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (border == BORDER_FANCY) {
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void PlatformScrollView::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  LayOut();
}
