// The menus family in the interpreter: menus, submenus, shortcuts, popup
// menus and the menu metric for peek.
#include "bridge.h"
#include "rows.h"

namespace {

const GuiStatementRow statements[] = {
    not_yet(CREATEMENU, "ssss", "menu"),
    not_yet(MENU2, "sns", "menu set"),
    not_yet(MENU3, "ssss", "menu set"),
    not_yet(SUBMENU1, "sssss", "submenu"),
    not_yet(SUBMENU2, "ssns", "submenu set"),
    not_yet(SUBMENU3, "sssss", "submenu set"),
    not_yet(SHORTCUT, "sss", "shortcut"),
};

const GuiFunctionRow functions[] = {
    function_not_yet(fPOPUPMENU, "nnss", "popupmenu"),
};

}  // namespace

const GuiFamilyRows menus_rows = family_rows("menus", statements, functions);

// The menu bar's height is not asked of the window system: zero.
int zi_MenuHeight(ZubInterface *) { return 0; }
