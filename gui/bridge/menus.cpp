// The menus family in the interpreter: menus, submenus, shortcuts, popup
// menus and the menu metric for peek.
#include "bridge.h"
#include "rows.h"

namespace {

// Connects the menu statements and the popup function to GuiMenus. A table row converts the popped
// arguments by the parameter types of its zi_ function and calls it; that function enters the
// library through guarded, which fetches the GUI object and turns anything thrown into a GUI
// error. The parameter order of a zi_ function is therefore the argument order of the statement,
// with the application last.
GuiMenus &menus(ZubGui *g) { return g->Menus(); }

void zi_CreateMenu(const char *menu, const char *item, const char *shortcut, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).CreateMenu(menu, item, shortcut, view); });
}

void zi_SubMenu1(const char *menu, const char *item, const char *subItem, const char *shortcut, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).SubMenu(menu, item, subItem, shortcut, view); });
}

void zi_Menu2(const char *menu, int radio, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).Menu(menu, radio, view); });
}

// The int in third place selects the four-argument SubMenu overload; zi_SubMenu1 passes a string
// there and reaches the other one.
void zi_SubMenu2(const char *menu, const char *item, int radio, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).SubMenu(menu, item, radio, view); });
}

void zi_Menu3(const char *menu, const char *item, const char *option, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).Menu3(menu, item, option, view); });
}

void zi_SubMenu3(const char *menu, const char *item, const char *subItem, const char *option, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).SubMenu3(menu, item, subItem, option, view); });
}

std::string zi_PopUpMenu(double x, double y, const char *items, const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return menus(gui).PopUpMenu(x, y, items, view); });
}

void zi_ShortCut(const char *view, const char *shortcut, const char *text, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { menus(gui).ShortCut(view, shortcut, text); });
}


// The argument kinds follow from the signatures: MENU2 gets "sns" and SUBMENU2 "ssns", so changing
// a parameter type changes what the row takes.
const GuiStatementRow statements[] = {
    built<zi_CreateMenu>(CREATEMENU, "menu"),
    built<zi_Menu2>(MENU2, "menu set"),
    built<zi_Menu3>(MENU3, "menu set"),
    built<zi_SubMenu1>(SUBMENU1, "submenu"),
    built<zi_SubMenu2>(SUBMENU2, "submenu set"),
    built<zi_SubMenu3>(SUBMENU3, "submenu set"),
    built<zi_ShortCut>(SHORTCUT, "shortcut"),
};

const GuiFunctionRow functions[] = {
    built_function<zi_PopUpMenu>(fPOPUPMENU, "popupmenu"),
};

// The height of the first window's menu bar; no window has one before the
// graphical interface starts, so a peek does not start it.
int zi_MenuHeight(ZubInterface *app) {
  // Must come before guarded, which calls app->Gui() at once; a null app gives -1 too.
  if (!app || !app->GuiStarted()) return -1;
  return guarded(app, [&](ZubGui *gui) { return menus(gui).MenuHeight(); });
}

const GuiMetric metrics[] = {
    {"menuheight", zi_MenuHeight},
};

}  // namespace

// The array bounds supply the counts, here 7, 1 and 1, so a new row needs no other edit.
const GuiFamilyRows menus_rows = family_rows("menus", statements, functions, metrics);
