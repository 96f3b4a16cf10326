// The window system a GUI program runs on: the desktop named by the
// environment when it can be reached, the headless platform when none is.
#pragma once

#include <string>

// Sets QT_QPA_PLATFORM for Qt before the application starts, unless the
// user set it: the Wayland or X display named by WAYLAND_DISPLAY or
// DISPLAY, checked by connecting to it, or "offscreen" when neither is
// named. False, with `failure` the message for the program, when a display
// is named but cannot be reached, or the user's choice names only desktops
// none of which can be reached.
bool platform_choose_window_system(std::string &failure);
