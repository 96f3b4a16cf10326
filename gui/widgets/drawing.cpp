// The drawing family: the drawing records of views and canvases and its
// part of the application object.
#include "application.h"
