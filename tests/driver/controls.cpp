// User actions on controls: clicks that reach the innermost part under the
// pointer, typing into a field one key at a time, a probe that prints what
// the user sees of a control, the colour of one of its pixels, and a
// picture of a window as the screen shows it.
#include <QAbstractButton>
#include <QApplication>
#include <QWheelEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include "engine/zub.h"
#include "user.h"

namespace {

// hit NAME X Y [BUTTON]: a click on whatever is at that point of the widget
void hit(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QPoint at = a.At();
  if (QWidget *inner = t->childAt(at)) {
    at = inner->mapFrom(t, at);
    t = inner;
  }
  QTest::mouseClick(t, a.Button(4), {}, at);
}

// type NAME TEXT [KEY ...]: the text key by key into the widget's field (a
// text control's line, an editor), then the named keys: enter, tab,
// backspace, or leave (the field loses the focus)
void type(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QWidget *to = t->focusProxy() ? t->focusProxy() : t;
  to->setFocus(Qt::MouseFocusReason);
  settle();
  QTest::keyClicks(to, QString::fromStdString(a.Word(2)));
  for (size_t i = 3; i < a.words.size(); i++) {
    const std::string &k = a.words[i];
    if (k == "enter") QTest::keyClick(to, Qt::Key_Return);
    else if (k == "tab") QTest::keyClick(to, Qt::Key_Tab);
    else if (k == "backspace") QTest::keyClick(to, Qt::Key_Backspace);
    else if (k == "leave") to->clearFocus();
    else a.complaint = "unknown key " + k;
  }
}

// wheel NAME STEPS: turns the mouse wheel over the widget's middle, STEPS
// notches away from the user (negative: towards)
void wheel(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QPointF at = QRectF(t->rect()).center();
  QWheelEvent e(at, t->mapToGlobal(at), QPoint(), QPoint(0, 120 * a.Num(2)), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(t, &e);
}

// The label as Qt draws it: "&&" is one "&", a single "&" marks the next
// letter and is not drawn.
std::string drawn(const QString &text) {
  std::string out, t = text.toStdString();
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] == '&' && i + 1 < t.size()) i++;
    out += t[i];
  }
  return out;
}

// probe NAME: prints on, off (a check box), enabled or disabled, shown or
// hidden, and a button's label as it is drawn
void probe(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QAbstractButton *b = qobject_cast<QAbstractButton *>(t);
  std::string text = "probe:";
  if (b && b->isCheckable()) text += b->isChecked() ? " on" : " off";
  text += t->isEnabled() ? " enabled" : " disabled";
  text += t->isVisible() ? " shown" : " hidden";
  if (qobject_cast<QPushButton *>(t)) text += " \"" + drawn(b->text()) + "\"";
  flush_output();
  printf("%s\n", text.c_str());
  fflush(stdout);
}

// pixel NAME X Y: paints the widget now and prints the colour at that
// point as red green blue
void pixel(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QImage img = t->grab().toImage();
  QPoint at = a.At();
  if (!img.rect().contains(at)) {
    a.complaint = "no pixel at " + a.Word(2) + "," + a.Word(3);
    return;
  }
  QColor c = img.pixelColor(at);
  flush_output();
  printf("pixel: %d %d %d\n", c.red(), c.green(), c.blue());
  fflush(stdout);
}

// snap NAME FILE: the window holding the widget, with its frame
void snap(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QWidget *win = t->window();
  settle();
  QRect f = win->frameGeometry();
  QPixmap shot = win->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
  if (shot.isNull() || !shot.save(QString::fromStdString(a.Word(2)))) a.complaint = "no picture of " + a.Word(1);
}

const UserVerbs verbs = {
    {"hit", true, hit},
    {"wheel", true, wheel},
    {"type", true, type},
    {"probe", true, probe},
    {"pixel", true, pixel},
    {"snap", true, snap},
};

}  // namespace
