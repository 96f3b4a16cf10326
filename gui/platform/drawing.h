// The drawing family's Qt pieces: painting the drawing records of views
// and canvases, pens, colours, fonts and patterns.
#pragma once

#include "platform.h"
