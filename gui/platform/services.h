// The services family's Qt pieces: alerts, the clipboard, printing,
// launching, the desktop's metrics and the mouse pointer.
#pragma once

#include "platform.h"
