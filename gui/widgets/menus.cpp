// Menus: the menu bar of a view ("menubar", made on first use), menus and
// one level of submenus found by their labels, radio mode and item states,
// the pop-up menu that waits for the user's choice, window shortcuts and
// the height of the first menu bar.
#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <memory>
#include <semaphore.h>

#include <cerrno>

#include "../platform/menus.h"
#include "application.h"
#include "controls.h"

static std::string str(const char *s) { return s ? s : ""; }

namespace {

PlatformMenuBar *bar_in(QWidget *view) {
  return static_cast<PlatformMenuBar *>(
      find_named(view, "menubar", false, [](QWidget *w) { return dynamic_cast<PlatformMenuBar *>(w) != nullptr; }));
}

PlatformMenuBar *make_bar(ZubView *view) {
  if (PlatformMenuBar *b = bar_in(view)) return b;
  PRect bounds = PRect::FromQt(view->rect());
  PlatformMenuBar *b = new PlatformMenuBar(view, PRect(0, 0, bounds.Width(), 0));
  b->setObjectName("menubar");  // no program name: the mouse poll names the view
  b->resizingMode = FOLLOW_LEFT_RIGHT | FOLLOW_TOP;
  b->FitItems();
  b->show();
  b->raise();
  return b;
}

PlatformMenu *menu_of(QAction *a) { return a ? dynamic_cast<PlatformMenu *>(a->menu()) : nullptr; }

// the top-level menus labelled `label`, in order
std::vector<PlatformMenu *> menus_named(QMenuBar *bar, const std::string &label) {
  std::vector<PlatformMenu *> out;
  if (!bar) return out;
  for (QAction *a : bar->actions())
    if (PlatformMenu *m = menu_of(a))
      if (platform_action_label(a) == label) out.push_back(m);
  return out;
}

QAction *item_named(QMenu *menu, const std::string &label) {
  for (QAction *a : menu->actions())
    if (!a->isSeparator() && platform_action_label(a) == label) return a;
  return nullptr;
}

// an item that posts `text` when the user chooses it
void add_item(PlatformMenu *menu, const std::string &label, const char *shortcut, QWidget *view,
              const std::string &text) {
  if (label == "--") {
    menu->addSeparator();
    return;
  }
  QAction *a = platform_make_action(menu, label);
  a->setShortcut(platform_shortcut(str(shortcut)));
  a->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(a, &QAction::triggered, menu, [menu, a, view, text] {
    menu->Chosen(a);
    post_message(view, text);
  });
  menu->addAction(a);
}

// The menu labelled `label` of the bar, made when there is none: the last
// of that label.
PlatformMenu *find_or_make_menu(PlatformMenuBar *bar, const std::string &label) {
  std::vector<PlatformMenu *> found = menus_named(bar, label);
  if (!found.empty()) return found.back();
  PlatformMenu *m = new PlatformMenu(bar, label);
  bar->addMenu(m);
  bar->FitItems();
  return m;
}

enum { ST_DISABLE, ST_ENABLE, ST_MARK, ST_PLAIN, ST_REMOVE };

void apply_state(PlatformMenu *menu, QAction *a, int state) {
  switch (state) {
    case ST_DISABLE: a->setEnabled(false); break;
    case ST_ENABLE: a->setEnabled(true); break;
    case ST_MARK: menu->SetMarked(a, true); break;
    case ST_PLAIN: menu->SetMarked(a, false); break;
    case ST_REMOVE:
      // a submenu goes with its item (its item belongs to it)
      if (PlatformMenu *sub = menu_of(a)) {
        delete sub;
      } else {
        menu->removeAction(a);
        delete a;
      }
      break;
  }
}

}  // namespace

void MenusPart::CreateMenu(const char *menu, const char *item, const char *shortcut, const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  platform_call([&] {
    PlatformMenuBar *bar = make_bar(v);
    PlatformMenu *m = find_or_make_menu(bar, str(menu));
    add_item(m, str(item), shortcut, v, v->name + ":" + str(menu) + ":" + str(item) + "|");
  });
}

void MenusPart::SubMenu(const char *menu, const char *item, const char *subItem, const char *shortcut,
                             const char *view) {
  if (str(item) == "--") return;
  ZubView *v = app.FindView(view, "VIEW");
  platform_call([&] {
    PlatformMenuBar *bar = make_bar(v);
    PlatformMenu *m = find_or_make_menu(bar, str(menu));
    QAction *holder = item_named(m, str(item));
    PlatformMenu *sub = menu_of(holder);
    if (!sub) {
      sub = new PlatformMenu(m, str(item));
      // a plain item of that label gives way to the submenu, in its place
      QAction *before = nullptr;
      if (holder) {
        QList<QAction *> all = m->actions();
        int at = (int)all.indexOf(holder);
        before = at + 1 < all.size() ? all[at + 1] : nullptr;
        m->removeAction(holder);
        delete holder;
      }
      m->insertMenu(before, sub);
    }
    add_item(sub, str(subItem), shortcut, v, v->name + ":" + str(menu) + ":" + str(item) + ":" + str(subItem) + "|");
  });
}

void MenusPart::Menu(const char *menu, int radio, const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  platform_call([&] {
    std::vector<PlatformMenu *> found = menus_named(bar_in(v), str(menu));
    if (!found.empty()) found.front()->radio = radio != 0;
  });
}

void MenusPart::SubMenu(const char *menu, const char *item, int radio, const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  platform_call([&] {
    for (PlatformMenu *m : menus_named(bar_in(v), str(menu)))
      for (QAction *a : m->actions())
        if (PlatformMenu *sub = menu_of(a))
          if (platform_action_label(a) == str(item)) {
            sub->radio = radio != 0;
            return;
          }
  });
}

void MenusPart::Menu3(const char *menu, const char *item, const char *option, const char *view) {
  static const char *const words[] = {"disable", "enable", "mark", "plain", "remove"};
  int state = last_word(option, words, 5);
  ZubView *v = app.FindView(view, "VIEW");
  if (state < 0) throw GuiError("Unknown option");
  platform_call([&] {
    for (PlatformMenu *m : menus_named(bar_in(v), str(menu)))
      if (QAction *a = item_named(m, str(item))) apply_state(m, a, state);
  });
}

void MenusPart::SubMenu3(const char *menu, const char *item, const char *subItem, const char *option,
                              const char *view) {
  static const char *const words[] = {"disable", "enable", "mark", "plain"};
  int state = last_word(option, words, 4);
  ZubView *v = app.FindView(view, "VIEW");
  if (state < 0) throw GuiError("Unknown option");
  platform_call([&] {
    for (PlatformMenu *m : menus_named(bar_in(v), str(menu)))
      if (PlatformMenu *sub = menu_of(item_named(m, str(item))))
        if (QAction *a = item_named(sub, str(subItem))) apply_state(sub, a, state);
  });
}

// ------------------------------------------------------------ pop-up menu

namespace {

// What the pop-up hands back; shared, since the menu may outlive a wait
// that ended.
struct PopUpAnswer {
  sem_t done;
  std::string chosen;
  PopUpAnswer() { sem_init(&done, 0, 0); }
  ~PopUpAnswer() { sem_destroy(&done); }
};

}  // namespace

std::string MenusPart::PopUpMenu(double x, double y, const char *items, const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  std::shared_ptr<PopUpAnswer> answer = std::make_shared<PopUpAnswer>();
  std::string list = str(items);
  platform_call([&] {
    QMenu *menu = new QMenu(v);
    menu->setObjectName("ZubPopup");
    // every piece between the bars is an item, the last one too
    size_t start = 0;
    for (;;) {
      size_t bar = list.find('|', start);
      std::string piece = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (piece == "--")
        menu->addSeparator();
      else
        menu->addAction(platform_make_action(menu, piece));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    auto taken = std::make_shared<bool>(false);
    QObject::connect(menu, &QMenu::triggered, menu, [answer, taken](QAction *a) {
      if (*taken) return;
      *taken = true;
      answer->chosen = platform_action_label(a);
      sem_post(&answer->done);
    });
    // the choice arrives right after the menu hides; give it that moment.
    // The timer is the application's, so the answer comes also when the
    // menu went with its view.
    auto finish = [answer, taken] {
      if (*taken) return;
      *taken = true;
      sem_post(&answer->done);
    };
    QPointer<QMenu> alive = menu;
    QObject::connect(menu, &QMenu::aboutToHide, qApp, [alive, finish] {
      QTimer::singleShot(0, qApp, [alive, finish] {
        finish();
        if (alive) alive->deleteLater();
      });
    });
    QObject::connect(menu, &QObject::destroyed, qApp, [finish] { QTimer::singleShot(0, qApp, finish); });
    QPoint at = v->mapToGlobal(QPoint((int)platform_coord(x), (int)platform_coord(y)));
    menu->popup(at);
  });
  // wait for the user with nothing locked: the windows go on meanwhile
  while (sem_wait(&answer->done) != 0 && errno == EINTR) {
  }
  return answer->chosen;
}

// ------------------------------------------------------------ shortcuts

void MenusPart::ShortCut(const char *view, const char *shortcut, const char *text) {
  ZubView *v = app.FindView(view, "VIEW");
  std::string message = str(text) + "|";
  platform_call([&] {
    QKeySequence keys = platform_shortcut(str(shortcut));
    ZubWindow *win = v->window;
    // a key holds one shortcut per window: defining it again replaces the
    // old one (two shortcuts of one key would be ambiguous, and neither fire)
    for (QShortcut *old : win->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
      if (old->key() == keys) delete old;
    QShortcut *s = new QShortcut(keys, win);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, win, [win, message] { post_message(win, message); });
  });
}

int MenusPart::MenuHeight() {
  int h = -1;
  platform_call([&] {
    for (ZubWindow *w : app.windows)
      if (PlatformMenuBar *b = bar_in(w->mainView)) {
        h = (int)(b->frame.bottom - b->frame.top);
        return;
      }
  });
  return h;
}
