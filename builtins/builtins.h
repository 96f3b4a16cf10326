// Built-in function declarations shared with the engine and the front end:
// the function codes and the dispatcher of the FUNCTION command.
#pragma once

#include "../engine/zub.h"
#include "fcodes.h"

#include <string>

// Formats x with a printf-style format ("%...") or a picture ("##.##"),
// using the optional separator characters; returns 0 when the format is not
// valid (then `out` holds nothing usable).
int myformat(std::string &out, double x, const char *format, const char *separators);

// Integer conversion: truncate toward zero to 32 bits; out of range and NaN
// become -2147483648.
int to_int(double d);
