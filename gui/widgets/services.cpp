// The services family: alerts, the clipboard, printing, launching, the
// desktop and threads, and its part of the application object.
#include "application.h"
