// User actions on views: focus, mouse clicks, presses, releases and moves,
// keys (words like ctrl+shift+left, f5, x) and files dropped on a view.
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <map>

#include "user.h"

namespace {

// What key_of makes of a word and key() sends: the Qt key code, the modifiers held with it, and
// the characters the press types, which stay empty for named and function keys.
struct KeySpec {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers mods;
  QString text;
};

KeySpec key_of(const std::string &spec) {
  KeySpec k;
  std::string rest = spec;
  for (;;) {
    size_t plus = rest.find('+');
    // A plus in last place is the key itself, not a separator: "ctrl++" gives up "ctrl", then
    // stops with "+" left as the key.
    if (plus == std::string::npos || plus == rest.size() - 1) break;
    std::string m = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (m == "ctrl") k.mods |= Qt::ControlModifier;
    else if (m == "alt" || m == "command") k.mods |= Qt::AltModifier;
    else if (m == "meta" || m == "option") k.mods |= Qt::MetaModifier;
    else if (m == "shift") k.mods |= Qt::ShiftModifier;
  }
  static const std::map<std::string, Qt::Key> named = {
      {"left", Qt::Key_Left}, {"right", Qt::Key_Right}, {"up", Qt::Key_Up}, {"down", Qt::Key_Down},
      {"home", Qt::Key_Home}, {"end", Qt::Key_End}, {"insert", Qt::Key_Insert}, {"del", Qt::Key_Delete},
      {"backspace", Qt::Key_Backspace}, {"tab", Qt::Key_Tab}, {"enter", Qt::Key_Return},
      {"esc", Qt::Key_Escape}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown},
      {"print", Qt::Key_Print}, {"scroll", Qt::Key_ScrollLock}, {"pause", Qt::Key_Pause}};
  auto it = named.find(rest);
  if (it != named.end()) {
    k.key = it->second;
  } else if (rest.size() > 1 && rest[0] == 'f' && isdigit((unsigned char)rest[1])) {
    // "f5" gives Key_F1 + 5 - 1, which is Key_F5; a lone "f" is too short for this branch and is
    // typed as a letter.
    k.key = (Qt::Key)(Qt::Key_F1 + atoi(rest.c_str() + 1) - 1);
  } else {
    QString t = QString::fromUtf8(rest.c_str());
    QChar c = t.isEmpty() ? QChar(' ') : t[0];
    // Qt's codes for Latin letters are those of the capitals, so "x" and "X" both give Key_X; only
    // the text keeps the case.
    k.key = (Qt::Key)c.toUpper().unicode();
    if (k.mods & Qt::ShiftModifier) t = t.toUpper();
    // Comes after the shift step because it replaces the text: control with a letter types a
    // control character, so ctrl+c sends 0x43 & 0x1f = 3.
    if ((k.mods & Qt::ControlModifier) && c.isLetter()) t = QString(QChar(c.toUpper().unicode() & 0x1f));
    k.text = t;
  }
  return k;
}

void focus(UserAction &a) {
  if (QWidget *t = a.Target()) t->setFocus();
}

// Without words 2 to 4 this is a left click at 0,0. A missing widget needs no message here, since
// Target() has set the complaint.
void click(UserAction &a) {
  if (QWidget *t = a.Target()) QTest::mouseClick(t, a.Button(4), {}, a.At());
}

void press(UserAction &a) {
  if (QWidget *t = a.Target()) QTest::mousePress(t, a.Button(4), {}, a.At());
}

void release(UserAction &a) {
  if (QWidget *t = a.Target()) QTest::mouseRelease(t, a.Button(4), {}, a.At());
}

void move(UserAction &a) {
  if (QWidget *t = a.Target()) QTest::mouseMove(t, a.At());
}

// Click differs from both Press and Release, so it passes both tests and sends the pair, press
// first.
void key(QTest::KeyAction which, UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  KeySpec k = key_of(a.Word(2));
  if (which != QTest::Release) QTest::sendKeyEvent(QTest::Press, t, k.key, k.text, k.mods);
  if (which != QTest::Press) QTest::sendKeyEvent(QTest::Release, t, k.key, k.text, k.mods);
}

void drop(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QMimeData mime;
  QList<QUrl> urls;
  for (size_t i = 2; i < a.words.size(); i++) urls.append(QUrl::fromLocalFile(QString::fromStdString(a.words[i])));
  mime.setUrls(urls);
  QPoint p = t->rect().center();
  QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(t, &enter);
  // As in a real drag, the drop follows only if the widget accepted the enter event. Both events
  // point to the local mime data, which works because sendEvent returns after delivery.
  if (enter.isAccepted()) {
    QDropEvent dropped(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(t, &dropped);
  }
}

// All run on the GUI thread, as they touch widgets directly.
const UserVerbs verbs = {
    {"focus", true, focus},
    {"click", true, click},
    {"press", true, press},
    {"release", true, release},
    {"move", true, move},
    {"keydown", true, [](UserAction &a) { key(QTest::Press, a); }},
    {"keyup", true, [](UserAction &a) { key(QTest::Release, a); }},
    {"key", true, [](UserAction &a) { key(QTest::Click, a); }},
    {"drop", true, drop},
};

}  // namespace
