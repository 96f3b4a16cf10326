// The bitmaps family: named bitmaps, canvases and images, and its part of
// the application object.
#include "application.h"
