// User actions on menus: choosing an item of a view's menu bar or of one of
// its submenus, answering the pop-up menu that the next statement opens
// (with an item or with none), and probing an item's check mark and state.
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/zub.h"
#include "user.h"

namespace {

std::string label_of(QAction *a) {
  QVariant v = a->property("zubLabel");
  return v.isValid() ? v.toByteArray().toStdString() : a->text().toStdString();
}

// The text as a menu draws it: "&&" is one "&", a single "&" marks the next
// letter, and a tab starts the shortcut column.
std::string drawn(const QString &text) {
  std::string out, t = text.toStdString();
  for (size_t i = 0; i < t.size() && t[i] != '\t'; i++) {
    if (t[i] == '&' && i + 1 < t.size()) i++;
    out += t[i];
  }
  return out;
}

// A label as written in an action: "\t" stands for a tab, "\xHH" for the
// byte of that hexadecimal value.
std::string unescaped(const std::string &label) {
  std::string out;
  for (size_t i = 0; i < label.size(); i++) {
    if (label[i] == '\\' && i + 1 < label.size() && label[i + 1] == 't') {
      out += '\t';
      i++;
    } else if (label[i] == '\\' && i + 3 < label.size() && label[i + 1] == 'x' && isxdigit((unsigned char)label[i + 2]) &&
               isxdigit((unsigned char)label[i + 3])) {
      out += (char)std::stoi(label.substr(i + 2, 2), nullptr, 16);
      i += 3;
    } else {
      out += label[i];
    }
  }
  return out;
}

QAction *action_named(QWidget *w, const std::string &written) {
  std::string label = unescaped(written);
  for (QAction *a : w->actions())
    if (!a->isSeparator() && label_of(a) == label) return a;
  return nullptr;
}

QMenuBar *bar_of(QWidget *t) {
  for (QMenuBar *b : t->findChildren<QMenuBar *>())
    if (b->objectName() == "menubar") return b;
  return nullptr;
}

// the item along the labels from word 2 on, without opening anything
QAction *item_of(UserAction &a, QMenuBar *bar) {
  QAction *it = bar ? action_named(bar, a.Word(2)) : nullptr;
  for (size_t i = 3; it && i < a.words.size(); i++) it = it->menu() ? action_named(it->menu(), a.words[i]) : nullptr;
  return it;
}

// menu VIEW MENU ITEM [SUBITEM]: opens the menus with clicks and clicks the item
void menu(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QMenuBar *bar = bar_of(t);
  QAction *head = bar ? action_named(bar, a.Word(2)) : nullptr;
  if (!head || !head->menu()) {
    a.complaint = "no menu " + a.Word(2);
    return;
  }
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(head).center());
  settle();
  QMenu *m = head->menu();
  for (size_t i = 3; i < a.words.size(); i++) {
    QAction *it = action_named(m, a.words[i]);
    if (!it) {
      a.complaint = "no item " + a.words[i];
      m->close();
      return;
    }
    // the click may end the program's window, and with it the menus
    QPointer<QMenu> sub = it->menu();
    QPoint at = m->actionGeometry(it).center();
    QTest::mouseMove(m, at);
    QTest::mouseClick(m, Qt::LeftButton, {}, at);
    settle();
    if (!sub) break;
    m = sub;
  }
}

// probe-menu VIEW MENU ITEM [SUBITEM]: prints marked or plain, enabled or disabled
void probe_menu(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QAction *it = item_of(a, bar_of(t));
  std::string text = !it ? "probe: no such item"
                         : std::string("probe: ") + (it->isChecked() ? "marked" : "plain") + " " +
                               (it->isEnabled() ? "enabled" : "disabled") + " \"" + drawn(it->text()) + "\"";
  flush_output();
  printf("%s\n", text.c_str());
  fflush(stdout);
}

// The answer for the next pop-up menu: clicks the item with that label, or
// closes the menu with Escape.
struct PopUpAnswer : QObject {
  bool armed = false, pick = false;
  std::string label, meanwhile;  // meanwhile: a widget clicked while the menu is up
  bool eventFilter(QObject *o, QEvent *e) override {
    if (!armed || e->type() != QEvent::Show || o->objectName() != "ZubPopup") return false;
    QPointer<QMenu> m = qobject_cast<QMenu *>(o);
    if (!m) return false;
    armed = false;
    bool choose = pick;
    std::string want = label, other = meanwhile;
    QTimer::singleShot(0, m, [m, choose, want, other] {
      if (!m) return;
      if (!other.empty()) {
        UserAction click;
        click.words = {"click", other};
        if (QWidget *w = click.Target()) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
      }
      QAction *it = choose ? action_named(m, want) : nullptr;
      if (it)
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(it).center());
      else
        QTest::keyClick(m, Qt::Key_Escape);
    });
    return false;
  }
};

// popup [LABEL [after NAME]]: arms the answer before the statement that
// waits for it; with "after", the widget NAME is clicked while the menu is up
void popup(UserAction &a) {
  static PopUpAnswer *answer;
  if (!answer) {
    answer = new PopUpAnswer;
    qApp->installEventFilter(answer);
  }
  answer->armed = true;
  answer->pick = a.words.size() > 1;
  answer->label = a.Word(1);
  answer->meanwhile = a.Word(2) == "after" ? a.Word(3) : "";
}

const UserVerbs verbs = {
    {"menu", true, menu},
    {"probe-menu", true, probe_menu},
    {"popup", true, popup},
};

}  // namespace
