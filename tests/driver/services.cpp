// User actions on desktop services: answering the alert or page set-up
// dialog that the next statement opens (armed before it blocks, with a
// time limit), and seeding and checking the clipboard.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "user.h"

namespace {

// Waits, without blocking the GUI thread, for a visible dialog that `pick`
// finds and answers it; complains when none appears within five seconds.
void arm(std::function<QDialog *()> pick, std::function<void(QDialog *)> answer, std::string what) {
  QTimer *timer = new QTimer(qApp);
  qint64 started = QDateTime::currentMSecsSinceEpoch();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QDialog *d = pick();
    if (!d && QDateTime::currentMSecsSinceEpoch() - started < 5000) return;
    timer->stop();
    timer->deleteLater();
    if (d) {
      answer(d);
    } else {
      fprintf(stderr, "user driver: no %s appeared\n", what.c_str());
      fflush(stderr);
    }
  });
  timer->start(10);
}

QDialog *visible_dialog(const char *className) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (QDialog *d = qobject_cast<QDialog *>(w))
      if (d->isVisible() && d->inherits(className)) return d;
  return nullptr;
}

// A button label as it is shown: "&&" is an "&", a single "&" marks the
// shortcut and is not shown.
std::string shown(const QString &label) {
  QString out;
  for (qsizetype i = 0; i < label.size(); i++) {
    if (label[i] == '&' && i + 1 < label.size()) i++;
    out += label[i];
  }
  return out.toStdString();
}

// alert N [LABELS]: presses button N (from 1) of the next alert; LABELS,
// the button texts joined by "|", are checked first
void alert(UserAction &a) {
  int n = a.Num(1);
  std::string labels = a.Word(2);
  arm([] { return visible_dialog("QMessageBox"); },
      [n, labels](QDialog *d) {
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : static_cast<QMessageBox *>(d)->buttons())
          if (b->property("zubButton").toInt() > 0) buttons.append(b);
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *x, QAbstractButton *y) {
          return x->property("zubButton").toInt() < y->property("zubButton").toInt();
        });
        std::string have;
        for (QAbstractButton *b : buttons) have += (have.empty() ? "" : "|") + shown(b->text());
        if (static_cast<QMessageBox *>(d)->textFormat() != Qt::PlainText)
          fprintf(stderr, "user driver: the alert text may be taken for markup\n");
        if (!labels.empty() && labels != have) fprintf(stderr, "user driver: alert buttons are %s\n", have.c_str());
        int pick = n;
        if (pick < 1 || pick > buttons.size()) {
          fprintf(stderr, "user driver: the alert has no button %d\n", n);
          pick = (int)buttons.size();
        }
        if (pick > 0) buttons[pick - 1]->click();
      },
      "alert");
}

// pagesetup ok|cancel: answers the next page set-up dialog
void page_setup(UserAction &a) {
  bool ok = a.Word(1) == "ok";
  arm([] { return visible_dialog("QPageSetupDialog"); }, [ok](QDialog *d) { ok ? d->accept() : d->reject(); },
      "page set-up dialog");
}

void clipboard_set(UserAction &a) { QGuiApplication::clipboard()->setText(QString::fromStdString(a.Word(1))); }

void clipboard_is(UserAction &a) {
  std::string have = QGuiApplication::clipboard()->text().toStdString();
  if (have != a.Word(1)) a.complaint = "the clipboard holds [" + have + "]";
}

// pointer hidden|shown: checks whether the program hides the mouse pointer
void pointer(UserAction &a) {
  QCursor *c = QGuiApplication::overrideCursor();
  bool hidden = c && c->shape() == Qt::BlankCursor;
  if (hidden != (a.Word(1) == "hidden")) a.complaint = hidden ? "the pointer is hidden" : "the pointer is shown";
}

const UserVerbs verbs = {
    {"alert", true, alert},
    {"pagesetup", true, page_setup},
    {"clipboard-set", true, clipboard_set},
    {"clipboard-is", true, clipboard_is},
    {"pointer", true, pointer},
};

}  // namespace
