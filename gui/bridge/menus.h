// The menus family's part of the GUI library contract: menus, submenus,
// popup menus and shortcuts.
#pragma once

class GuiMenus {
 public:
  virtual ~GuiMenus() {}
  // methods come with the family's statements
};
