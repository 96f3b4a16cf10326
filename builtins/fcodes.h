// Function codes of the FUNCTION command, numbered as functions.def lists
// them: the vocabulary shared by the grammar and the dispatcher.
#pragma once

enum FunctionCode {
#define FN(name, number, arguments, family, effect) name = number,
#define FN_GAP(number, arguments)
#include "functions.def"
#undef FN
#undef FN_GAP
  fLAST_CODE  // one past the last code
};

// Who computes a function code.
enum FunctionFamily { FN_NUMERIC, FN_STRING, FN_IO, FN_GUI };
