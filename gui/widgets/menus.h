// The menus family: menu bars, menus, submenus, popup menus and shortcuts,
// and its part of the application object.
#pragma once

#include "../bridge/menus.h"
#include "../platform/menus.h"

class ZubApplication;

class MenusPart : public GuiMenus {
 public:
  explicit MenusPart(ZubApplication &a) : app(a) {}

 private:
  [[maybe_unused]] ZubApplication &app;
};
