// Menus on Qt Widgets: a menu bar placed in a view like any child, menus
// that may keep one item marked (radio mode), and the key sequences of
// shortcuts, which always include the command key (Alt).
#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <string>

#include "platform.h"

class PlatformMenuBar : public QMenuBar, public PlatformItem {
 public:
  PlatformMenuBar(QWidget *parent, const PRect &frame);
  // the height its items need, the width it was given
  void FitItems();
};

// A menu of the program: a column of items, at most one of them marked in
// radio mode. Items keep the program's label in the property "zubLabel";
// "zubMarked" says whether the program or the user marked an item.
class PlatformMenu : public QMenu {
 public:
  PlatformMenu(QWidget *parent, const std::string &label);
  bool radio = false;
  void SetMarked(QAction *a, bool on);
  // after the user chose `a`: radio mode marks it alone, and a check mark
  // never changes otherwise
  void Chosen(QAction *a);
};

// The program's label of a menu item or of a menu's own item.
std::string platform_action_label(const QAction *a);
QAction *platform_make_action(QObject *parent, const std::string &label);

// A shortcut text: its last character is the key; "s", "c" and "o" before
// it add shift, control and option (Meta). Empty: no shortcut.
QKeySequence platform_shortcut(const std::string &spec);
