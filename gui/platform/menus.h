// The menus family's Qt pieces: menu bars, menus, submenus, popup menus
// and shortcuts.
#pragma once

#include "platform.h"
