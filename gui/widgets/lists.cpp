// The lists family: list boxes, drop boxes and tree boxes, and its part of
// the application object.
#include "application.h"
