// The text editor family's Qt pieces: the editor widget and its syntax
// colouring.
#pragma once

#include "platform.h"
