// zub-drive: runs a GUI program headless and acts as its user, step by step
// from a script; exits non-zero naming the first step that fails. The user
// actions are those of the test interpreter (tests/driver), so every verb a
// widget family adds there is a step here too; this file adds the steps
// that wait, check and take pictures.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../driver/driver.h"
#include "../../gui/bridge/bridge.h"
#include "../../gui/bridge/zubinterface.h"
#include "../../tests/driver/user.h"

namespace {

// Runs the interpreter and a script side by side in one process. The main thread reads and checks
// the whole script, then enters the interpreter; a detached thread performs the steps in order and
// reaches widgets through the GUI thread. DriveInterface sits between program and GUI and records
// which messages and polls the program has read, which is what the wait steps look at under two
// locks. A run ends either in a failure on the script thread, which leaves the process at once, or
// in at_exit, which judges whether the program was allowed to end there and with which code.
const char *USAGE =
    "Usage: zub-drive [--timeout SECONDS] [--show] SCRIPT PROGRAM.zub [ARGUMENTS]\n"
    "\n"
    "Runs the zub program without a screen (--show: on the screen) and performs\n"
    "the steps of SCRIPT, one per line, each once the one before took effect;\n"
    "# starts a comment. The first step that fails ends the run with exit code 1\n"
    "and names the step; when all pass, the exit code is the program's own. A\n"
    "step that names a widget waits for it to appear; wait and expect steps wait\n"
    "until they hold; each waits at most --timeout seconds (default 10).\n"
    "\n"
    "Steps (NAME is the name the program gave a window, view or control):\n"
    "  click NAME [X Y [right|middle]]  press/release/move NAME X Y\n"
    "  type NAME \"TEXT\"                 key NAME KEY (enter, esc, ctrl+s, f5, x ...)\n"
    "  select NAME POSITION             menu VIEW MENU ITEM [SUBITEM]\n"
    "  alert N|LABEL                    close NAME   activate NAME   focus NAME\n"
    "  drop NAME FILE...                quit         open FILE\n"
    "  wait message TEXT                the program has received a message\n"
    "                                   containing TEXT (since the last wait)\n"
    "  wait handled TEXT                the same, and it has asked message$ for\n"
    "                                   the next one (done with that one)\n"
    "  wait widget NAME                 the widget exists and is shown\n"
  "  wait mouse NAME                  the program has read the mouse of the view\n"
  "  wait keyboard NAME               (mouse message$) or its keys (keyboard\n"
  "                                   message$) since the step before\n"
    "  expect text NAME TEXT            the widget shows exactly TEXT\n"
    "  expect pixel NAME X Y COLOUR     the pixel is #rrggbb (or R,G,B)\n"
    "  screenshot FILE [NAME]           a PNG of the widget (default: the window)\n"
    "  sleep SECONDS                    timeout SECONDS\n"
    "  end [CODE]                       the program ends (with that exit code,\n"
    "                                   and zub-drive then exits with 0)\n"
    "After the last step the program must end within the timeout.\n";

// line counts from 1 over all lines of the script, blank and comment lines included, so messages
// give the number an editor shows. text has no blanks at either end and is never empty.
struct Step {
  int line;
  std::string text;
};

std::string script_name;
std::vector<Step> steps;
double timeout_s = 10;
// Equals steps.size() once every step is done, so check the range before using it as an index.
std::atomic<size_t> current{0};      // the step being performed
std::atomic<bool> script_done{false};
std::atomic<bool> failed{false};
// An action step is being performed: the program may end because of it
// before it returns (a close box, a Quit item), which counts as done.
std::atomic<bool> in_action{false};

// Everything message$ handed to the program, and how far "wait message"
// has read it.
std::mutex log_lock;
// Messages are joined without a separator, and the text only grows, so the offsets read_upto and
// asked_after stay valid. Hold log_lock for all three.
std::string received;
size_t read_upto = 0;
// How much of it had been handed over when the program last asked for more:
// a program that asks again is done with everything before.
size_t asked_after = 0;

// The keyboard and mouse polls of views, numbered from 1 as they begin:
// for each kind and view ("mouse pad"), the number of the latest poll that
// has returned; and how many had begun when the last step was done. A poll
// numbered above that mark read the state after the step had acted.
std::mutex poll_lock;
long polls_begun = 0;
long polls_at_step = 0;
std::map<std::string, long> polls_read;

// Takes the number before the read and files it after, so a poll that was under way while a step
// acted keeps its old, lower number. The lock is free during the read itself, so a slow read does
// not hold up the script thread. A null view is filed under the kind and a blank.
template <class F>
std::string watched(const char *kind, const char *view, F read) {
  long n;
  {
    std::lock_guard<std::mutex> g(poll_lock);
    n = ++polls_begun;
  }
  std::string r = read();
  std::lock_guard<std::mutex> g(poll_lock);
  polls_read[std::string(kind) + " " + (view ? view : "")] = n;
  return r;
}

class DriveInterface : public ZubInterface {
 public:
  DriveInterface(int argc, char **argv) : ZubInterface(argc, argv, readSignature(argc, argv)) {}
  std::string GetMessageString() override {
    {
      std::lock_guard<std::mutex> g(log_lock);
      // Taken before the base call: asking for the next message is what shows that the earlier
      // ones are dealt with. The lock is dropped before that call, so a wait for a message cannot
      // block the steps that search the log.
      asked_after = received.size();
    }
    std::string m = ZubInterface::GetMessageString();
    std::lock_guard<std::mutex> g(log_lock);
    received += m;
    return m;
  }
  std::string KeyboardMessages(const char *view) override {
    return watched("keyboard", view, [&] { return ZubInterface::KeyboardMessages(view); });
  }
  std::string GetMouseMessages(const char *view) override {
    return watched("mouse", view, [&] { return ZubInterface::GetMouseMessages(view); });
  }
};

DriveInterface *app = nullptr;

// Never returns. _exit runs no exit handlers, so at_exit does not judge the run a second time, and
// stdout has to be flushed by hand to keep the program's own output. The flag goes up first for an
// at_exit that is already running on another thread.
[[noreturn]] void fail(const Step &s, const std::string &why) {
  failed = true;
  fflush(stdout);
  fprintf(stderr, "zub-drive: %s:%d: step \"%s\" failed: %s\n", script_name.c_str(), s.line, s.text.c_str(),
          why.c_str());
  fflush(stderr);
  _exit(1);
}

// Runs fn on the GUI thread and waits for it.
void on_gui(const std::function<void()> &fn) {
  // Only for the script thread: a blocking queued call made from the GUI thread itself would
  // deadlock. Since the caller waits, fn may capture local variables by reference.
  QMetaObject::invokeMethod(qApp, [&] { fn(); }, Qt::BlockingQueuedConnection);
}

// Repeats check (on the GUI thread) until it returns "" or the time is up;
// returns its last complaint.
std::string until(const std::function<std::string()> &check) {
  // The limit starts afresh with each call; a timeout of 0.5 gives 500 milliseconds.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds((long)(timeout_s * 1000));
  for (;;) {
    std::string why;
    on_gui([&] { why = check(); });
    // The clock is read after the check, so the check runs at least once and the caller gets its
    // latest complaint. Any complaint leads to another try, so a check that acts must complain
    // before it acts, or the action would be repeated.
    if (why.empty() || std::chrono::steady_clock::now() > end) return why;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Drops the given number of blank-separated words and returns what follows, with inner blanks kept
// and one pair of matching outer quotes removed. For wait message "two words" and a count of 2 the
// result is: two words. If nothing follows, the result is empty.
std::string rest_after(const std::string &text, int words) {
  size_t p = 0;
  for (int i = 0; i < words; i++) {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
    while (p < text.size() && text[p] != ' ' && text[p] != '\t') p++;
  }
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
  std::string r = text.substr(p);
  if (r.size() >= 2 && (r[0] == '"' || r[0] == '\'') && r.back() == r[0]) r = r.substr(1, r.size() - 2);
  return r;
}

// Borrows the lookup of the user actions by building an action with an empty verb and the name as
// word 1. why is written only when no widget is found; callers rely on that.
QWidget *named(const std::string &name, std::string &why) {
  UserAction a;
  a.words = {"", name};
  QWidget *w = a.Target();
  if (!w) why = a.complaint;
  return w;
}

// Prefers the active window, else takes the first visible top-level widget that is not a menu,
// since an open popup is a top-level widget too. Returns null if there is none.
QWidget *some_window() {
  if (QWidget *w = QApplication::activeWindow()) return w;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu *>(w)) return w;
  return nullptr;
}

// The text a widget shows: its own, or that of the first child that has one.
bool text_of(QWidget *w, QString &out) {
  // The comma expression stores the text and then returns true, here and in the lines below.
  if (auto *e = qobject_cast<QLineEdit *>(w)) return out = e->text(), true;
  if (auto *e = qobject_cast<QPlainTextEdit *>(w)) return out = e->toPlainText(), true;
  if (auto *e = qobject_cast<QTextEdit *>(w)) return out = e->toPlainText(), true;
  if (auto *e = qobject_cast<QComboBox *>(w)) return out = e->currentText(), true;
  if (auto *e = qobject_cast<QLabel *>(w)) return out = e->text(), true;
  if (auto *e = qobject_cast<QAbstractButton *>(w)) return out = e->text(), true;
  // A list without a current item counts as showing an empty text, not as having none, so an
  // expected empty text can match it.
  if (auto *e = qobject_cast<QListWidget *>(w)) return out = e->currentItem() ? e->currentItem()->text() : "", true;
  if (auto *e = qobject_cast<QTreeWidget *>(w)) return out = e->currentItem() ? e->currentItem()->text(0) : "", true;
  return false;
}

// Tries the window title for a window, then the widget's own text, then its descendants. For a
// window the title therefore wins and its contents are never looked at; to check those, a step has
// to name the control.
bool shown_text(QWidget *w, QString &out) {
  if (w->isWindow()) return out = w->windowTitle(), true;
  if (text_of(w, out)) return true;
  // entry fields and editors before labels, so a labelled field gives its entry
  for (QWidget *c : w->findChildren<QWidget *>())
    if ((qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QTextEdit *>(c)) &&
        text_of(c, out))
      return true;
  for (QWidget *c : w->findChildren<QWidget *>())
    if (text_of(c, out)) return true;
  return false;
}

// Takes "#rrggbb", three decimal numbers such as "255,0,0", or else a colour name Qt knows. QColor
// turns invalid when a component is out of range, so "256,0,0" is refused.
bool parse_colour(const std::string &s, QColor &c) {
  if (!s.empty() && s[0] == '#') {
    c = QColor(QString::fromStdString(s));
    return c.isValid();
  }
  int r, g, b;
  if (sscanf(s.c_str(), "%d,%d,%d", &r, &g, &b) == 3) {
    c = QColor(r, g, b);
    return c.isValid();
  }
  c = QColor(QString::fromStdString(s));
  return c.isValid();
}

// Drops the marks for keyboard mnemonics, so the label "&File" matches File in a script. The
// parameter is a copy; the widget's label stays as it is.
QString plain(QString t) { return t.remove('&'); }

// ------------------------------------------------------------ the steps of this tool

std::string step_type(UserAction &a, const std::string &text) {
  std::string why;
  QWidget *w = named(a.Word(1), why);
  if (!w) return why;
  QWidget *into = w;
  // A name may stand for a control that contains its editor, so the first editor among the
  // descendants gets the keys. If there is none, they go to the named widget itself.
  if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)) {
    for (QWidget *c : w->findChildren<QWidget *>())
      if (qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QTextEdit *>(c)) {
        into = c;
        break;
      }
  }
  into->setFocus();
  // Sends a press and a release per character instead of setting the text, so the widget's key
  // handling takes part.
  QTest::keyClicks(into, QString::fromStdString(text));
  settle();
  return "";
}

std::string step_select(UserAction &a) {
  std::string why;
  QWidget *w = named(a.Word(1), why);
  if (!w) return why;
  int pos = a.Num(2);
  QListWidget *list = qobject_cast<QListWidget *>(w);
  QTreeWidget *tree = qobject_cast<QTreeWidget *>(w);
  QComboBox *combo = qobject_cast<QComboBox *>(w);
  // When the named widget is not itself a list, tree or combo box, one inside it is used; a list
  // is preferred to a tree, and a tree to a combo box.
  if (!list && !tree && !combo) {
    list = w->findChild<QListWidget *>();
    tree = w->findChild<QTreeWidget *>();
    combo = w->findChild<QComboBox *>();
  }
  if (list) {
    if (pos < 1 || pos > list->count()) return "no item " + std::to_string(pos);
    list->setCurrentRow(pos - 1);
  } else if (tree) {
    // The iterator goes depth first, so positions count nested items too: with a first top-level
    // item that has two children, position 4 is the second top-level item. The loop stops at the
    // end of the tree, where *it is null.
    QTreeWidgetItemIterator it(tree);
    for (int i = 1; *it && i < pos; i++) ++it;
    if (pos < 1 || !*it) return "no item " + std::to_string(pos);
    tree->setCurrentItem(*it);
  } else if (combo) {
    if (pos < 1 || pos > combo->count()) return "no item " + std::to_string(pos);
    combo->setCurrentIndex(pos - 1);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by name here.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, pos - 1));
  } else {
    return a.Word(1) + " has no items to select";
  }
  settle();
  return "";
}

QAction *action_in(const QList<QAction *> &actions, const std::string &label) {
  QString want = QString::fromStdString(label);
  for (QAction *x : actions)
    if (plain(x->text()) == want) return x;
  return nullptr;
}

std::string step_menu(UserAction &a) {
  std::string why;
  QWidget *w = named(a.Word(1), why);
  if (!w) return why;
  // Looks at the widget itself, then inside it, then in its whole window, so a script may name any
  // view in the window that carries the menu bar.
  QMenuBar *bar = qobject_cast<QMenuBar *>(w) ? (QMenuBar *)w : w->findChild<QMenuBar *>();
  if (!bar) bar = w->window()->findChild<QMenuBar *>();
  if (!bar) return "no widget named " + a.Word(1) + " with a menu bar";
  QAction *m = action_in(bar->actions(), a.Word(2));
  if (!m || !m->menu()) return "no widget named menu " + a.Word(2);
  QAction *item = action_in(m->menu()->actions(), a.Word(3));
  if (!item) return "no widget named item " + a.Word(3);
  if (!a.Word(4).empty()) {
    if (!item->menu()) return "item " + a.Word(3) + " has no submenu";
    item = action_in(item->menu()->actions(), a.Word(4));
    if (!item) return "no widget named item " + a.Word(4);
  }
  // Triggering a disabled action does nothing, and the step would pass without effect. The
  // complaint makes the caller try again, which gives the program time to enable the item.
  if (!item->isEnabled()) return "the item is disabled";
  item->trigger();
  settle();
  return "";
}

// alert N or alert LABEL: the N-th button (from 1), or the one so labelled
std::string step_alert(UserAction &a) {
  const std::string &w = a.Word(1);
  // A word made only of digits is a position, so a button labelled "2" cannot be chosen by its
  // label.
  bool number = !w.empty() && w.find_first_not_of("0123456789") == std::string::npos;
  QString want = QString::fromStdString(w);
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !qobject_cast<QDialog *>(top)) continue;
    // Positions start at 1 in each visible dialog and follow the order in which Qt lists the
    // children, which need not be the order on the screen.
    QList<QAbstractButton *> buttons = top->findChildren<QAbstractButton *>();
    for (int k = 0; k < buttons.size(); k++)
      if (number ? k + 1 == atoi(w.c_str()) : plain(buttons[k]->text()) == want) {
        // The click may close the dialog and destroy its buttons, so the list is not used again
        // after it.
        buttons[k]->click();
        settle();
        return "";
      }
  }
  return "no widget named alert with the button " + w;
}

std::string step_expect_text(UserAction &a, const std::string &want) {
  std::string why;
  QWidget *w = named(a.Word(2), why);
  if (!w) return why;
  QString got;
  if (!shown_text(w, got)) return a.Word(2) + " shows no text";
  // The whole text must match, case and blanks included; the complaint quotes what was found.
  if (got.toStdString() != want) return "it shows \"" + got.toStdString() + "\"";
  return "";
}

std::string step_expect_pixel(UserAction &a) {
  std::string why;
  QWidget *w = named(a.Word(2), why);
  if (!w) return why;
  QColor want;
  if (!parse_colour(a.Word(5), want)) return "not a colour: " + a.Word(5);
  QImage img = w->grab().toImage();
  int x = a.Num(3), y = a.Num(4);
  double scale = img.devicePixelRatio();
  // Script coordinates are logical, while the image has device pixels: at a ratio of 2 the point
  // 10,5 is read at 20,10.
  int px = (int)(x * scale), py = (int)(y * scale);
  if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) return "the point lies outside " + a.Word(2);
  QColor got = img.pixelColor(px, py);
  // Compares red, green and blue only; alpha is left out.
  if (got.red() != want.red() || got.green() != want.green() || got.blue() != want.blue())
    return "the pixel is " + got.name().toStdString();
  return "";
}

std::string step_screenshot(UserAction &a) {
  QWidget *w = nullptr;
  std::string why;
  // Word 1 is the file and word 2 an optional widget name; without a name a window is picked.
  if (!a.Word(2).empty()) {
    w = named(a.Word(2), why);
    if (!w) return why;
  } else {
    w = some_window();
    if (!w) return "no widget named window: none is open";
  }
  if (!w->grab().save(QString::fromStdString(a.Word(1)), "PNG")) return "cannot write " + a.Word(1);
  return "";
}

// A complaint that something is not there yet ("no widget named x", "no
// row shown at 2", "no item y"): the step is tried again until the timeout.
bool waits_for_widget(const std::string &why) { return why.rfind("no ", 0) == 0; }

// Carries out one step on the script thread and returns only if it succeeded, since fail ends the
// process. sleep, timeout and end come first because they must work before the program has opened
// a window.
void perform(const Step &s) {
  UserAction a;
  a.words = words_of(s.text);
  const std::string verb = a.Word(0);
  if (verb == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds((long)(atof(a.Word(1).c_str()) * 1000)));
    return;
  }
  if (verb == "timeout") {
    // Applies to the steps that follow and also to the wait for the program's end after the last
    // step.
    timeout_s = atof(a.Word(1).c_str());
    if (timeout_s <= 0) fail(s, "the timeout must be a positive number of seconds");
    return;
  }
  if (verb == "end") {
    // Set before the wait, so that at_exit accepts an end that comes at any moment of it. The
    // process then goes away during the sleep; the line after it is reached only if the program is
    // still running.
    script_done = true;  // the program's end is now expected
    // at_exit checks the exit code; wait here for the end to come
    std::this_thread::sleep_for(std::chrono::milliseconds((long)(timeout_s * 1000)));
    fail(s, "the program did not end");
  }
  // every other step needs the GUI
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds((long)(timeout_s * 1000));
  // The limit set above is shared: time spent waiting for the GUI is taken from the message, poll
  // and user action loops below. Steps that go through until get a fresh limit.
  while (!app->GuiStarted()) {
    if (std::chrono::steady_clock::now() > end) fail(s, "the program opened no window");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  static bool steady = false;
  if (!steady) {
    // a caret that blinks would make two screenshots of one state differ
    on_gui([] { QApplication::setCursorFlashTime(0); });
    steady = true;
  }
  std::string why;
  if (verb == "wait" && (a.Word(1) == "message" || a.Word(1) == "handled")) {
    std::string want = rest_after(s.text, 2);
    bool handled = a.Word(1) == "handled";
    for (;;) {
      {
        std::lock_guard<std::mutex> g(log_lock);
        // Starts behind the previous match, so one message cannot satisfy two waits for the same
        // text.
        size_t at = received.find(want, read_upto);
        // For handled, the program must have asked again after the end of the match: a text of 3
        // characters found at 10 needs asked_after to be at least 13. Until then read_upto stays
        // put and the same match is found again on the next round.
        if (at != std::string::npos && (!handled || asked_after >= at + want.size())) {
          read_upto = at + want.size();
          return;
        }
      }
      if (std::chrono::steady_clock::now() > end) {
        std::lock_guard<std::mutex> g(log_lock);
        std::string seen = received.substr(read_upto);
        fail(s, "no such message came" + (seen.empty() ? std::string() : "; the program received: " + seen));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else if (verb == "wait" && (a.Word(1) == "mouse" || a.Word(1) == "keyboard")) {
    // a program that polls sees only the state at the moment it looks:
    // wait for a look that came after the step before
    std::string key = a.Word(1) + " " + a.Word(2);
    for (;;) {
      {
        std::lock_guard<std::mutex> g(poll_lock);
        auto it = polls_read.find(key);
        // Strictly greater: if 5 polls had begun when the step before was done, poll 5 may have
        // looked too early and only poll 6 or later counts.
        if (it != polls_read.end() && it->second > polls_at_step) return;
      }
      if (std::chrono::steady_clock::now() > end)
        fail(s, "the program did not read the " + a.Word(1) + " of " + a.Word(2) + " (" + a.Word(1) +
                    " message$) after the step before");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  } else if (verb == "wait" && a.Word(1) == "widget") {
    why = until([&] {
      std::string w;
      QWidget *x = named(a.Word(2), w);
      // named leaves w empty when it finds the widget, so an empty w here means that the widget
      // exists but is hidden.
      return x && x->isVisible() ? std::string() : (w.empty() ? a.Word(2) + " is hidden" : w);
    });
  } else if (verb == "expect" && a.Word(1) == "text") {
    std::string want = rest_after(s.text, 3);
    why = until([&] { return step_expect_text(a, want); });
  } else if (verb == "expect" && a.Word(1) == "pixel") {
    why = until([&] { return step_expect_pixel(a); });
  } else if (verb == "screenshot") {
    why = until([&] { return step_screenshot(a); });
  } else if (find_verb(verb)) {
    // the shared actions; a widget that is not there yet is waited for
    in_action = true;
    // Unlike until, this repeats only complaints that start with "no "; any other complaint ends
    // the loop at once. The wording of complaints is therefore part of how steps behave. A shared
    // verb also takes precedence over a step of the same name further down.
    for (;;) {
      why = perform_action(s.text);
      if (!waits_for_widget(why) || std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (verb == "type") {
    std::string text = rest_after(s.text, 2);
    in_action = true;
    why = until([&] { return step_type(a, text); });
  } else if (verb == "select") {
    in_action = true;
    why = until([&] { return step_select(a); });
  } else if (verb == "menu") {
    in_action = true;
    why = until([&] { return step_menu(a); });
  } else if (verb == "alert") {
    in_action = true;
    why = until([&] { return step_alert(a); });
  } else {
    // main has already refused unknown first words, so what gets here is mainly a wait or expect
    // with an unknown second word.
    fail(s, "unknown step " + verb);
  }
  if (!why.empty()) fail(s, why);
}

// Body of the script thread. After the last step it gives the program one more timeout to end by
// itself; if it does, the process disappears during the sleep, and the report below is never
// reached.
void run_script() {
  for (size_t i = 0; i < steps.size(); i++) {
    current = i;
    perform(steps[i]);
    // Cleared only after perform has returned, so an end of the program during the action is
    // credited to the action.
    in_action = false;
    std::lock_guard<std::mutex> g(poll_lock);
    // Moved after every step, waits and sleeps included, so a later wait mouse or wait keyboard
    // needs a poll that began after the step directly before it.
    polls_at_step = polls_begun;
  }
  current = steps.size();
  script_done = true;
  std::this_thread::sleep_for(std::chrono::milliseconds((long)(timeout_s * 1000)));
  failed = true;
  fflush(stdout);
  fprintf(stderr, "zub-drive: the program still runs %g s after the last step of %s\n", timeout_s,
          script_name.c_str());
  fflush(stderr);
  _exit(1);
}

// The program ended: before the script did, or with an unexpected code.
int expected_code = 0;
// Stays false for an end step without a number; the program's code is then passed on unchecked.
bool code_given = false;

// Exit handler that gives the verdict when the program ends. It reports an end that came too early
// or with the wrong code and leaves with 1; if the script asked for a code and got it, it leaves
// with 0. Otherwise it just returns, and the program's own exit code stands.
void at_exit() {
  if (failed) return;
  fflush(stdout);
  size_t i = current;
  // If step 3 (counted from 0) is a click that closes the program, i becomes 4. The run is then in
  // order if step 4 is an end step or there is none; otherwise step 4 is reported as not done.
  if (!script_done && in_action) i++;  // the action in progress ended it
  // the end of the script, or an "end" step, is where the program may end
  if (!script_done && (i >= steps.size() || words_of(steps[i].text).at(0) == "end")) {
    script_done = true;
    // Kept within the list, as the report on a wrong exit code names this step.
    current = i < steps.size() ? i : steps.size() - 1;
  }
  if (!script_done) {
    const Step &s = steps[i];
    fprintf(stderr, "zub-drive: %s:%d: step \"%s\" failed: the program ended before this step was done\n", script_name.c_str(),
            s.line, s.text.c_str());
    fflush(stderr);
    _exit(1);
  }
  int code = app ? app->GetErrorCode() : 0;
  // An exit status carries only the low eight bits, so both sides are cut to them: -1 and 255
  // count as equal.
  if (code_given && (code & 255) != (expected_code & 255)) {
    const Step &s = steps[current < steps.size() ? (size_t)current : steps.size() - 1];
    fprintf(stderr, "zub-drive: %s:%d: step \"%s\" failed: the program ended with exit code %d\n",
            script_name.c_str(), s.line, s.text.c_str(), code & 255);
    fflush(stderr);
    _exit(1);
  }
  // Replaces the program's code by 0, so that a program expected to end with an error still gives
  // a passing run.
  if (code_given) _exit(0);  // the exit code asked for: the run passed
}

}  // namespace

int main(int argc, char **argv) {
  int i = 1;
  bool show = false;
  // Options end at the first word without a dash, so options after the program's name reach the
  // program untouched.
  for (; i < argc && argv[i][0] == '-'; i++) {
    std::string o = argv[i];
    if (o == "--help" || o == "-help" || o == "-h") {
      fputs(USAGE, stdout);
      std::string all;
      for (const std::string &v : verb_names()) all += " " + v;
      printf("The user actions of this build:%s\n", all.c_str());
      return 0;
    } else if (o == "--show") {
      show = true;
    } else if (o == "--timeout" && i + 1 < argc) {
      timeout_s = atof(argv[++i]);
      if (timeout_s <= 0) {
        fprintf(stderr, "zub-drive: --timeout needs a positive number of seconds\n");
        return 2;
      }
    } else {
      fprintf(stderr, "zub-drive: unknown option %s\n%s", argv[i], USAGE);
      return 2;
    }
  }
  if (argc - i < 2) {
    fputs(USAGE, stderr);
    return 2;
  }
  script_name = argv[i];
  std::ifstream in(script_name);
  if (!in) {
    fprintf(stderr, "zub-drive: cannot read the script %s: %s\n", script_name.c_str(), strerror(errno));
    return 2;
  }
  std::string text;
  for (int line = 1; std::getline(in, text); line++) {
    // Scripts with CRLF line ends leave a carriage return, which would otherwise become part of
    // the last word.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos || text[b] == '#') continue;
    size_t e = text.find_last_not_of(" \t");
    steps.push_back({line, text.substr(b, e - b + 1)});
    const std::string &t = steps.back().text;
    // The text is already trimmed, so a code after "end " starts at index 4. With several such
    // steps the last one sets the expected code.
    if (t.rfind("end ", 0) == 0) {
      expected_code = atoi(t.c_str() + 4);
      code_given = true;
    }
  }
  // Checks the first word of every step before the program starts, so a mistyped verb near the end
  // of a long script is reported at once, with exit code 2 instead of 1.
  for (const Step &s : steps) {
    std::string verb = words_of(s.text).at(0);
    static const char *own[] = {"sleep", "timeout", "end",  "wait",  "expect", "screenshot",
                                "type",  "select",  "menu", "alert", nullptr};
    bool known = find_verb(verb) != nullptr;
    for (int k = 0; own[k] && !known; k++) known = verb == own[k];
    if (!known) {
      fprintf(stderr, "zub-drive: %s:%d: unknown step \"%s\" (zub-drive --help lists them)\n", script_name.c_str(),
              s.line, verb.c_str());
      return 2;
    }
  }
  if (access(argv[i + 1], R_OK) != 0) {
    fprintf(stderr, "zub-drive: cannot read the program %s: %s\n", argv[i + 1], strerror(errno));
    return 2;
  }
  // Qt chooses its platform when the application object is created, so this has to be set before
  // the interpreter starts. It overrides a value from the environment.
  if (!show) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // the interpreter sees: zub-drive PROGRAM ARGUMENTS
  static std::vector<char *> args;
  // The vector is static so that the argument array still exists while exit handlers run after
  // main. It ends with a null like an ordinary argv, and n leaves that entry out.
  args.push_back(argv[0]);
  for (int k = i + 1; k < argc; k++) args.push_back(argv[k]);
  args.push_back(nullptr);
  int n = (int)args.size() - 1;

  // Set up before the script thread starts, because perform uses app without a check. The object
  // is never deleted, as at_exit asks it for the exit code.
  app = new DriveInterface(n, args.data());
  zub_set_application(app);
  atexit(at_exit);
  // Started before zub_start, which runs the program on this thread; the steps wait by themselves
  // until the GUI is up. Detached because the thread may still be asleep when the process ends.
  // Without steps any end of the program is accepted.
  if (!steps.empty()) std::thread(run_script).detach();
  else script_done = true;
  return zub_start(n, args.data());
}
