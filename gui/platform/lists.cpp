// The lists family's Qt pieces: list boxes, drop boxes and tree boxes.
#include "lists.h"
