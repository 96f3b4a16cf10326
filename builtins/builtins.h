// Built-in function declarations shared with the engine and the front end:
// the function codes and the dispatcher of the FUNCTION command.
#pragma once

#include "../engine/zub.h"
#include "fcodes.h"
