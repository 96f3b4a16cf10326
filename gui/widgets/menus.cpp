// The menus family: menu bars, menus, submenus, popup menus and shortcuts,
// and its part of the application object.
#include "application.h"
