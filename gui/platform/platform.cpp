// The platform layer's shared part: hand-off to the GUI thread, the guard
// for user actions, frames and follow-edge resizing.
#include "platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cmath>
#include <exception>
#include <semaphore.h>

// ------------------------------------------------------------ hand-off

namespace {

const QEvent::Type call_event_type = (QEvent::Type)(QEvent::User + 17);

// Points into the stack frame of platform_call, which stays alive because that call waits on
// `done`. Qt deletes the event itself after delivery.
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
    // Comes last: once posted, the waiting caller may return, and `fn`, `err` and `done` are gone.
    sem_post(c->done);
    return true;
  }
};

Dispatcher *dispatcher;

}  // namespace

void platform_init_dispatcher() {
  // A QObject gets its events in the thread that created it, which is why this must run on the GUI
  // thread.
  if (!dispatcher) dispatcher = new Dispatcher;
}

bool platform_on_gui_thread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

void platform_call(const std::function<void()> &fn) {
  // The GUI thread would wait forever for an event only it can deliver. Before the dispatcher
  // exists, fn runs on whichever thread calls.
  if (platform_on_gui_thread() || !dispatcher) {
    fn();
    return;
  }
  sem_t done;
  sem_init(&done, 0, 0);
  std::exception_ptr err;
  QCoreApplication::postEvent(dispatcher, new CallEvent(&fn, &err, &done));
  // A signal can interrupt the wait; returning then would free what the event still points to.
  while (sem_wait(&done) != 0 && errno == EINTR) {
  }
  sem_destroy(&done);
  if (err) std::rethrow_exception(err);
}

void platform_slot(const std::function<void()> &fn) {
  try {
    fn();
  } catch (...) {
    // nothing to report to: the program learns of the state the hook left
  }
}

void platform_schedule_update(QWidget *w, std::atomic<bool> &pending) {
  // Only the caller that flips the flag from false queues a repaint. The flag is held by
  // reference, so it must live as long as w.
  if (pending.exchange(true)) return;
  QMetaObject::invokeMethod(
      w,
      [w, &pending] {
        // Cleared before update(), so that a request arriving from now on queues a new repaint.
        pending = false;
        w->update();
      },
      Qt::QueuedConnection);
}

// ------------------------------------------------------------ geometry

double platform_coord(double v) {
  const double limit = 8e6;
  // NaN fails both comparisons below and would otherwise pass through.
  if (std::isnan(v)) return 0;
  return v < -limit ? -limit : v > limit ? limit : v;
}

int platform_int(double v) {
  // The lower bound is one further out because truncation comes after: -2147483648.5 still becomes
  // -2147483648.
  if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT_MIN;
  return (int)std::trunc(v);
}

QRect PRect::ToQt() const {
  int l = (int)std::floor(left), t = (int)std::floor(top);
  // Both edges count, so 10 to 100 is 91 wide; the default right of -1 gives width 0.
  int w = (int)std::floor(right) - l + 1, h = (int)std::floor(bottom) - t + 1;
  return QRect(l, t, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

PRect PRect::FromQt(const QRect &r) { return PRect(r.x(), r.y(), r.x() + r.width() - 1, r.y() + r.height() - 1); }

void PlatformItem::SetFrame(QWidget *self, const PRect &f) {
  // Keeps the fractions that ToQt floors away, so repeated resizing does not add up rounding
  // errors.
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
  // Mode 0x0204 gives left 2 and right 4: with dw 20 the left edge stays, the right moves by 20
  // and the item widens.
  unsigned top = (m >> 12) & 15, left = (m >> 8) & 15, bottom = (m >> 4) & 15, right = m & 15;
  PRect f = frame;
  f.left += edge_shift(left, dw, false);
  f.right += edge_shift(right, dw, false);
  f.top += edge_shift(top, dh, true);
  f.bottom += edge_shift(bottom, dh, true);
  SetFrame(self, f);
}

// A cast across to an unrelated base, null for widgets that are not items.
PlatformItem *platform_item(QWidget *w) { return dynamic_cast<PlatformItem *>(w); }

void platform_follow_children(QWidget *parent, double dw, double dh) {
  if (dw == 0 && dh == 0) return;
  for (QObject *o : parent->children()) {
    QWidget *w = qobject_cast<QWidget *>(o);
    // Child windows such as dialogs are placed on the screen, not within the parent.
    if (!w || w->isWindow()) continue;
    if (PlatformItem *it = platform_item(w)) it->Follow(w, dw, dh);
  }
}

PRect platform_frame(QWidget *w) {
  if (PlatformItem *it = platform_item(w)) return it->frame;
  return PRect::FromQt(w->geometry());
}
