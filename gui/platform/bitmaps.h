// The bitmaps family's Qt pieces: images in memory, reading and
// writing image files, canvases and screenshots.
#pragma once

#include "platform.h"
