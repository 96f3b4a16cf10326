// The bitmaps family's Qt pieces: images in memory, reading and
// writing image files, canvases and screenshots.
#include "bitmaps.h"
