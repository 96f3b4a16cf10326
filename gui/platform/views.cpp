// The views family's Qt pieces: key and button codes, views with their
// hooks and file drops, boxes and scroll views.
#include "views.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cmath>

// ------------------------------------------------------------ keys and mouse

bool platform_key(const QKeyEvent *e, std::string &bytes, int &keycode, int &modifiers) {
  Qt::KeyboardModifiers m = e->modifiers();
  modifiers = 0;
  if (m & Qt::ShiftModifier) modifiers |= MOD_SHIFT;
  // Alt is reported as the command bit and Meta as the option bit. Ctrl+Shift gives 4 | 1 = 5.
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
    // Qt turns Shift+Tab into Key_Backtab. Both give byte 9, and the shift bit tells them apart.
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
    // Print, Scroll Lock, Pause and the function keys share byte 16, so a hook has to look at
    // keycode to tell them apart.
    case Qt::Key_Print: byte = 16; keycode = 14; break;
    case Qt::Key_ScrollLock: byte = 16; keycode = 15; break;
    case Qt::Key_Pause: byte = 16; keycode = 16; break;
    default:
      if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        byte = 16;
        // F1 gives 2 and F12 gives 13, just below the 14 of Print.
        keycode = 2 + (k - Qt::Key_F1);
      }
      break;
  }
  if (byte >= 0) {
    bytes.assign(1, (char)byte);
    return true;
  }
  // Ctrl with a letter is that letter, not the control byte the window
  // system gives (Ctrl+A would read as "home")
  if ((m & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
    // Qt's key code is the same for both cases of a letter, so Shift alone picks the case here:
    // Ctrl+C gives "c", Ctrl+Shift+C gives "C".
    bytes.assign(1, (char)((m & Qt::ShiftModifier ? 'A' : 'a') + (k - Qt::Key_A)));
    return true;
  }
  QByteArray t = e->text().toUtf8();
  // bytes is left untouched on this path, while modifiers and keycode are already set.
  if (t.isEmpty()) return false;
  bytes.assign(t.constData(), (size_t)t.size());
  return true;
}

void PlatformMouse::Record(int x, int y, int buttons, int transit) {
  mouseX = x;
  mouseY = y;
  buttonPrimary = (buttons & BUTTON_PRIMARY) ? 1 : 0;
  buttonSecondary = (buttons & BUTTON_SECONDARY) ? 1 : 0;
  buttonTertiary = (buttons & BUTTON_TERTIARY) ? 1 : 0;
  // Only entering and inside count as over the view; exited and outside both set the flag to 1.
  mouseOutside = (transit == TRANSIT_ENTERED || transit == TRANSIT_INSIDE) ? 0 : 1;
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
  // Without tracking, Qt reports moves only while a button is held, and MouseHook would miss plain
  // hovering.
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
      // Called directly because QWidget::event() would try to move the focus on Tab once
      // keyPressEvent had let it pass.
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
  bool further = true;
  // further starts as true, so the key goes on to Qt unless the hook answers false.
  platform_slot([&] { further = KeyDownHook(bytes, code, mods); });
  // The base class ignores the event, which passes it to the parent widget. A tab is held back
  // even if the hook lets it go on.
  if (further && bytes != "\t") QWidget::keyPressEvent(e);
}

void PlatformView::keyReleaseEvent(QKeyEvent *e) {
  // A held key can produce repeated releases; only the real one at the end reaches the hook.
  if (!e->isAutoRepeat()) platform_slot([&] { KeyUpHook(); });
  QWidget::keyReleaseEvent(e);
}

void PlatformView::Mouse(QMouseEvent *e, int transit) {
  QPointF p = e->position();
  // Coordinates are cut toward zero, so 12.7 becomes 12. buttons() is the state after the event:
  // on a release the button just let go is no longer in it, and letting go of the last one reports
  // 0.
  platform_slot([&] { MouseHook((int)std::trunc(p.x()), (int)std::trunc(p.y()), platform_buttons(e->buttons()), transit); });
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
  // While a button is held Qt keeps sending moves to the view it was pressed in, even beyond its
  // edges, so the position decides which transit is reported.
  Mouse(e, rect().contains(e->position().toPoint()) ? TRANSIT_INSIDE : TRANSIT_OUTSIDE);
  e->accept();  // the view takes it: it does not go on to the parent
}

void PlatformView::enterEvent(QEnterEvent *e) {
  QPointF p = e->position();
  platform_slot([&] {
    MouseHook((int)std::trunc(p.x()), (int)std::trunc(p.y()), platform_buttons(QApplication::mouseButtons()),
              TRANSIT_ENTERED);
  });
  QWidget::enterEvent(e);
}

void PlatformView::leaveEvent(QEvent *e) {
  // A leave event carries no position, so the cursor is asked for its own and mapped into the
  // view.
  QPoint p = mapFromGlobal(QCursor::pos());
  platform_slot([&] { MouseHook(p.x(), p.y(), platform_buttons(QApplication::mouseButtons()), TRANSIT_EXITED); });
  QWidget::leaveEvent(e);
}

// Tells whether at least one URL is a local file and, when out is given, appends the paths. Other
// URLs are skipped, so a mixed drop still counts and delivers just its files.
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
  // Qt sends moves and the drop only to a widget that accepted the enter event. The null list
  // makes this a mere test, without collecting paths.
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
    platform_slot([&] { DropHook(paths); });
    e->acceptProposedAction();
  } else {
    QWidget::dropEvent(e);
  }
}

void PlatformView::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // The first resize has an invalid old size, so there is no difference to hand on. Later, going
  // from 200 to 250 pixels wide passes 50 to the children.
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
  // The top line is lowered by half the label's height so that it runs through the middle of the
  // text: a font 16 pixels high puts it at y = 8.
  int top = label.isEmpty() ? 0 : fm.height() / 2;
  // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and height,
  // hence the -1 at the right and bottom.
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
    // Three spare pixels on each side: the patch starts at 8 and the text at 11. It is filled
    // after the border is drawn, to blot out the line behind the label.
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
  // Read before setParent() below, which takes the target out of the parent its frame refers to.
  PRect tf = platform_frame(t);
  int in = Inset();
  // The frame grows outward so that the target keeps its size. With the inset of 2, a target from
  // 0 to 99 and a vertical bar give -2 to 116, which is 119 pixels: 100 + 2 * 2 + 15.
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
  // Null when the target is not a PlatformView, and again once it is deleted, so a later move of a
  // bar does nothing instead of reaching a dead widget.
  QPointer<PlatformView> view = dynamic_cast<PlatformView *>(t);
  auto scrolled = [this, view] {
    if (!view) return;
    // A bar that was not asked for leaves its axis at 0.
    view->scrollOrigin = QPoint(hbar ? hbar->value() : 0, vbar ? vbar->value() : 0);
    view->update();
  };
  if (hbar) QObject::connect(hbar, &QScrollBar::valueChanged, this, scrolled);
  if (vbar) QObject::connect(vbar, &QScrollBar::valueChanged, this, scrolled);
  resizingMode = 0x1212;
  SetFrame(this, f);
  // Qt holds back the resize event of a hidden widget, so the parts are placed now rather than at
  // the first show.
  LayOut();
  // setParent() hides the widget it moves, so the target has to be shown again.
  t->show();
}

void PlatformScrollView::SetBorder(int b) {
  border = b;
  // The border's width changes the inset while the outer frame stays: from fancy to none, the
  // target gains 4 pixels each way.
  LayOut();
  update();
}

void PlatformScrollView::LayOut() {
  int in = Inset();
  int bw = barWidth + 1;
  // What the border and bars leave for the target: 119 pixels wide with a fancy border and a
  // vertical bar gives 119 - 4 - 15 = 100.
  int w = width() - 2 * in - (vbar ? bw : 0), h = height() - 2 * in - (hbar ? bw : 0);
  PRect tf(in, in, in + w - 1, in + h - 1);
  // a target the program removed leaves the frame and its bars
  if (PlatformItem *it = target ? platform_item(target) : nullptr)
    it->SetFrame(target, tf);
  else if (target)
    target->setGeometry(tf.ToQt());
  // Each bar is only as long as the target's side, so with both present the corner between them
  // stays free.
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
  // Places the target and bars from the new size alone, so it needs no size difference and works
  // for the first resize too.
  LayOut();
}
