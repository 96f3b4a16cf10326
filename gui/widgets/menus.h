// The menus family: menu bars, menus, submenus, popup menus and shortcuts,
// and its part of the application object.
#pragma once

#include "../bridge/menus.h"
#include "../platform/menus.h"

// Builds menus and finds them again by label on each call, so callers hold no handles; choosing a
// menu bar item posts the text composed when it was made.
class ZubApplication;

class MenusPart : public GuiMenus {
 public:
  explicit MenusPart(ZubApplication &a) : app(a) {}

  void CreateMenu(const char *menu, const char *item, const char *shortcut, const char *view) override;
  void SubMenu(const char *menu, const char *item, const char *subItem, const char *shortcut, const char *view) override;
  void Menu(const char *menu, int radio, const char *view) override;
  void SubMenu(const char *menu, const char *item, int radio, const char *view) override;
  void Menu3(const char *menu, const char *item, const char *option, const char *view) override;
  void SubMenu3(const char *menu, const char *item, const char *subItem, const char *option, const char *view) override;
  // Blocks on a semaphore posted by GUI thread handlers, so it must run on another thread; closing
  // without a choice returns an empty string.
  std::string PopUpMenu(double x, double y, const char *items, const char *view) override;
  void ShortCut(const char *view, const char *shortcut, const char *text) override;
  // Gives -1 when no window has a menu bar.
  int MenuHeight() override;

 private:
  ZubApplication &app;
};
