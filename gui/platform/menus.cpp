// Menu bars, menus with radio mode and check marks, and shortcut texts
// turned into key sequences.
#include "menus.h"

#include <QAction>

#include <algorithm>

#include "controls.h"

PlatformMenuBar::PlatformMenuBar(QWidget *parent, const PRect &f) : QMenuBar(parent) {
  // Keeps the bar a widget inside its parent, where the frame applies, instead of handing it to a
  // desktop-wide menu bar.
  setNativeMenuBar(false);
  SetFrame(this, f);
}

void PlatformMenuBar::FitItems() {
  PRect f = frame;
  // Edges are inclusive, hence the minus 1: top 0 and a hint of 22 give bottom 21, which ToQt
  // turns back into 22 pixels.
  f.bottom = f.top + std::max(1, sizeHint().height()) - 1;
  SetFrame(this, f);
}

PlatformMenu::PlatformMenu(QWidget *parent, const std::string &label) : QMenu(parent) {
  setTitle(platform_label(label));
  menuAction()->setProperty("zubLabel", QByteArray::fromStdString(label));
}

// Marking in radio mode first unmarks the others; those nested calls pass false, so they go no
// deeper.
void PlatformMenu::SetMarked(QAction *a, bool on) {
  if (on && radio)
    for (QAction *o : actions())
      if (o != a && o->property("zubMarked").toBool()) SetMarked(o, false);
  a->setProperty("zubMarked", on);
  // Must come before setChecked, which has no effect on an action that is not checkable.
  a->setCheckable(on);
  a->setChecked(on);
}

// Qt has already toggled a checkable item by the time it reports the choice, so the check is set
// again from "zubMarked", which the click leaves alone.
void PlatformMenu::Chosen(QAction *a) {
  if (radio)
    SetMarked(a, true);
  else
    SetMarked(a, a->property("zubMarked").toBool());
}

// labels are kept byte for byte, also when they are no UTF-8
std::string platform_action_label(const QAction *a) { return a->property("zubLabel").toByteArray().toStdString(); }

QAction *platform_make_action(QObject *parent, const std::string &label) {
  QAction *a = new QAction(platform_label(label), parent);
  a->setProperty("zubLabel", QByteArray::fromStdString(label));
  return a;
}

// For example "sa" gives Alt+Shift+A, while "s" alone is the key S without shift.
QKeySequence platform_shortcut(const std::string &spec) {
  QString s = QString::fromStdString(spec);
  if (s.isEmpty()) return QKeySequence();
  // the key is the last character, a surrogate pair counting as one
  int keyAt = s.size() - 1;
  if (keyAt > 0 && s[keyAt].isLowSurrogate() && s[keyAt - 1].isHighSurrogate()) keyAt--;
  QString before = s.left(keyAt), key = s.mid(keyAt);
  int mods = Qt::AltModifier;
  if (before.contains('s', Qt::CaseInsensitive)) mods |= Qt::ShiftModifier;
  if (before.contains('c', Qt::CaseInsensitive)) mods |= Qt::ControlModifier;
  if (before.contains('o', Qt::CaseInsensitive)) mods |= Qt::MetaModifier;
  char32_t code = key.toUcs4().value(0);
  // Qt numbers letter keys by their capitals; codes above 16 bits do not fit a QChar and pass
  // unchanged.
  if (code < 0x10000) code = QChar((char16_t)code).toUpper().unicode();
  return QKeySequence(QKeyCombination((Qt::KeyboardModifiers)mods, (Qt::Key)code));
}
