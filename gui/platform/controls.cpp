// The controls family's Qt pieces: buttons, check boxes, radio buttons,
// text controls, labels, sliders, colour controls and status bars.
#include "controls.h"
