// The function codes computed by the input/output subsystem: inkey$, the
// stream queries tell and peek(#n), and getscreen$.
#include "io.h"
#include "../builtins/builtins.h"


// Maps each function code to a terminal or stream helper and pushes one result, with arguments
// read through num, which gives 0 for one that is missing, null or not a number.
static double num(StackEntry **args, int nargs, int i) {
  if (i >= nargs || !args[i] || args[i]->kind != stNUMBER) return 0;
  return args[i]->value;
}

void io_function(Command *cmd, int code, StackEntry **args, int nargs) {
  switch (code) {
    case fINKEY: {
      // -1 is used only when no argument was passed; a non-numeric one gives 0.
      double t = nargs > 0 ? num(args, nargs, 0) : -1;
      push_string_copy(inkey(t).c_str());
      break;
    }
    case fTELL:
      push_number(stream_tell(to_int(num(args, nargs, 0))));
      break;
    case fPEEKFILE:
      push_number(peekfile(to_int(num(args, nargs, 0))));
      break;
    case fGETCHAR: {
      int x1 = to_int(num(args, nargs, 0)), y1 = to_int(num(args, nargs, 1));
      int x2 = to_int(num(args, nargs, 2)), y2 = to_int(num(args, nargs, 3));
      push_string_copy(getchars(x1, y1, x2, y2).c_str());
      break;
    }
    default:
      error(L_ERROR, strf("function %d not implemented", code));
      push_number(0);
      break;
  }
}
