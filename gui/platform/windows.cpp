// The windows family's Qt pieces: frames, size limits, window types from
// looks, feels and flags, and the close box and activation hooks.
#include "windows.h"

#include <QApplication>
#include <QCloseEvent>

#include <cmath>

// Look, feel, flags and limits are stored, and the Qt window type and size limits are worked out
// afresh from them on each change. Closing never deletes the window, since WA_DeleteOnClose is
// off; whether it closes at all is up to QuitRequestedHook.
PlatformWindow::PlatformWindow(const PRect &f, const QString &title) : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(title);
  SetFrame(f);
}

PRect PlatformWindow::Frame() const { return PRect::FromQt(geometry()); }

void PlatformWindow::SetFrame(const PRect &f) { setGeometry(f.ToQt()); }

void PlatformWindow::MoveTo(double x, double y) {
  QRect g = geometry();
  // Rounds down on both sides of zero: -10.5 goes to -11, where a plain cast would give -10.
  setGeometry((int)std::floor(platform_coord(x)), (int)std::floor(platform_coord(y)), g.width(), g.height());
}

void PlatformWindow::ResizeTo(double w, double h) {
  // The resizing flags hold the user back, not the program: lift the pin,
  // resize within the size limits, and pin the new size again.
  QRect g = geometry();
  programSizing = true;
  ApplyLimits();
  // Sizes count from the first pixel to the last, so a width of 299 makes 300 pixels. Qt holds
  // this call to the limits in force, which is why ApplyLimits runs before it.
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
  // Limits follow the same counting: 99 becomes 100 pixels, and a negative one becomes 1. The cap
  // is applied before the cast, so a huge limit cannot overflow int.
  auto px = [](double v) { return v < 0 ? 1 : (int)std::min(std::floor(v) + 1, (double)QWIDGETSIZE_MAX); };
  int minW = px(minWidth), maxW = px(maxWidth), minH = px(minHeight), maxH = px(maxHeight);
  // When the limits contradict each other, the minimum wins.
  if (maxW < minW) maxW = minW;
  if (maxH < minH) maxH = minH;
  // A fixed direction is pinned by making minimum and maximum the current size. This comes last
  // and so overrides the stored limits.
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
  // The resizing flags feed the limits as well as the window type, so both are rebuilt.
  ApplyLimits();
}

void PlatformWindow::ApplyWindowType() {
  Qt::WindowFlags t = Qt::Window;
  if (look == LOOK_FLOATING || feel == FEEL_FLOATING_APP || feel == FEEL_FLOATING_ALL) t = Qt::Tool;
  // Tested last, so a modal look wins over a floating feel.
  if (look == LOOK_MODAL) t = Qt::Dialog;
  Qt::WindowFlags f = t;
  if (look == LOOK_NO_BORDER || look == LOOK_BORDERED) {
    f |= Qt::FramelessWindowHint;
  } else {
    // CustomizeWindowHint switches off Qt's default title bar, leaving only the parts named here
    // and below.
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
  // Qt applies a new modality only when the window is next shown, so it is set between the hiding
  // done by setWindowFlags() and the show() below.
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
  // Starts as false, so the window stays open unless the hook agrees.
  bool close = false;
  platform_slot([&] { close = QuitRequestedHook(); });
  if (close)
    e->accept();
  else
    e->ignore();
}

void PlatformWindow::changeEvent(QEvent *e) {
  // Sent both on gaining and on losing activation; the argument tells which.
  if (e->type() == QEvent::ActivationChange) platform_slot([&] { WindowActivatedHook(isActiveWindow()); });
  QWidget::changeEvent(e);
}

void PlatformWindow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (e->oldSize().isValid())
    platform_follow_children(this, e->size().width() - e->oldSize().width(),
                             e->size().height() - e->oldSize().height());
}
