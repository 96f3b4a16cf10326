// The text editor family: the editor view and its part of the
// application object.
#include "application.h"
