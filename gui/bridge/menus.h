// The menus family's part of the GUI library contract: menus, submenus,
// popup menus and shortcuts.
#pragma once

#include <string>

// Abstract interface the interpreter calls for menus, submenus, popup menus and shortcuts. Nothing
// but strings and numbers crosses it, and menus are named by text, not by handle.
class GuiMenus {
 public:
  virtual ~GuiMenus() {}

  virtual void CreateMenu(const char *menu, const char *item, const char *shortcut, const char *view) = 0;
  virtual void SubMenu(const char *menu, const char *item, const char *subItem, const char *shortcut, const char *view) = 0;
  virtual void Menu(const char *menu, int radio, const char *view) = 0;
  // Differs from the other SubMenu by the int in third place as well as by argument count.
  virtual void SubMenu(const char *menu, const char *item, int radio, const char *view) = 0;
  virtual void Menu3(const char *menu, const char *item, const char *option, const char *view) = 0;
  virtual void SubMenu3(const char *menu, const char *item, const char *subItem, const char *option, const char *view) = 0;
  virtual std::string PopUpMenu(double x, double y, const char *items, const char *view) = 0;
  virtual void ShortCut(const char *view, const char *shortcut, const char *text) = 0;
  // Takes no view, so the caller cannot choose which menu bar is measured.
  virtual int MenuHeight() = 0;
};
