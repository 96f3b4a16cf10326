// The controls family: buttons, check boxes, radio buttons, text controls,
// labels, sliders, options, colour controls and status bars.
#include "application.h"
