// The FUNCTION command: pops the arguments its function code calls for,
// computes the built-in (or hands it to the I/O or GUI code) and pushes it.
#include "builtins.h"

#include "../engine/engine.h"
#include "../gui/bridge/bridge.h"
#include "../io/io.h"

#include <cmath>
#include <cstring>

int function_arg_count(int code) {
  if (code < 0 || code >= fLAST_CODE) return -1;
  if (code > 121) return 6;
  if (code > 119) return 5;
  if (code > 112) return 4;
  if (code > 99) return 3;
  if (code > 65) return 2;
  if (code > 8) return 1;
  return 0;
}

bool function_code_assigned(int code) {
  if (code < 0 || code >= fLAST_CODE) return false;
  return code != 8 && code != 65 && code != 99 && code != 112 && code != 119 && code != 121;
}

static bool is_io_code(int code) {
  return code == fINKEY || code == fPEEKFILE || code == fTELL || code == fGETCHAR;
}

static bool is_gui_code(int code) {
  return (code >= fMESSAGE && code <= fMOUSEMESSAGE) || (code >= fTRANSLATE && code <= fSOUNDPLAY) ||
         (code >= fWINDOWGETNUM && code <= fBITMAPIMAGE) || (code >= fCOLUMNBOXGET && code <= fBITMAPSAVE) ||
         (code >= fDRAWIMAGE && code <= fBITMAPCOLOUR) || code == fALERT || code == fSVG ||
         code == fDRAWIMAGE2;
}

bool function_is_gui(int code) { return is_gui_code(code); }

// Codes the dispatcher computes itself from string arguments or into
// strings; every other code that is neither I/O nor GUI is a numeric
// function of numbers.
static bool is_string_family(int code) {
  switch (code) {
    case fDATE: case fTIME: case fLEN: case fVAL: case fASC: case fUPPER: case fLOWER:
    case fLTRIM: case fRTRIM: case fTRIM: case fCHR: case fLEFT: case fRIGHT: case fMID:
    case fMID2: case fINSTR: case fINSTR2: case fRINSTR: case fRINSTR2: case fSTR: case fSTR2:
    case fSTR3: case fHEX: case fBIN: case fDEC: case fDEC2: case fSYSTEM: case fSYSTEM2:
    case fPEEK: case fPEEK2: case fPEEK3:
      return true;
    default:
      return false;
  }
}

bool function_is_numeric(int code) {
  return function_arg_count(code) >= 0 && function_code_assigned(code) && !is_io_code(code) &&
         !is_gui_code(code) && !is_string_family(code);
}

bool function_only_reads(int code) {
  if (function_is_numeric(code)) return true;
  switch (code) {
    case fLEN: case fVAL: case fASC: case fUPPER: case fLOWER: case fLTRIM: case fRTRIM:
    case fTRIM: case fCHR: case fLEFT: case fRIGHT: case fMID: case fMID2: case fINSTR:
    case fINSTR2: case fRINSTR: case fRINSTR2: case fSTR: case fSTR2: case fSTR3: case fHEX:
    case fBIN: case fDEC: case fDEC2:
      return true;
    default:
      return false;
  }
}

static const char *str_arg(StackEntry *e) {
  return e->kind == stSTRING && e->text ? (const char *)e->text : "";
}
// The length of a string argument when it is known without measuring, else -1.
static long long len_arg(StackEntry *e) { return borrowed_length(e); }
static char *key_arg(StackEntry *e) {  // a string argument the callee may change in place
  if (e->kind != stSTRING) return (char *)"";
  if (!e->text) e->text = my_strdup("");
  return (char *)e->text;
}

// Computes a function of this file's families: a number, or a string when
// `is_string` is set.
static double compute(Command *cmd, int code, StackEntry **a, bool &is_string, std::string &s) {
  is_string = false;
  switch (code) {
    case fDATE: is_string = true; s = date_string(); return 0;
    case fTIME: is_string = true; s = time_string(); return 0;
    case fLEN: {
      long long n = len_arg(a[0]);
      return (double)(n >= 0 ? n : (long long)strlen(str_arg(a[0])));
    }
    case fVAL: return string_value(str_arg(a[0]));
    case fASC: return (double)(unsigned char)str_arg(a[0])[0];
    case fUPPER: is_string = true; s = case_copy(str_arg(a[0]), true); return 0;
    case fLOWER: is_string = true; s = case_copy(str_arg(a[0]), false); return 0;
    case fLTRIM: is_string = true; s = trim_left(str_arg(a[0])); return 0;
    case fRTRIM: is_string = true; s = trim_right(str_arg(a[0])); return 0;
    case fTRIM: {
      is_string = true;
      std::string r = trim_right(str_arg(a[0]));
      s = trim_left(r.c_str());
      return 0;
    }
    case fCHR: {
      is_string = true;
      double x = a[0]->value;
      int c = to_int(std::floor(x));
      if (c < 0 || c > 255) {
        error(L_ERROR, strf("can\xb4t convert %g to character", unsigned_nan(x)));
        return 0;
      }
      if (c) s.assign(1, (char)c);
      return 0;
    }
    case fLEFT: is_string = true; s = left_of(str_arg(a[0]), a[1]->value, len_arg(a[0])); return 0;
    case fRIGHT: is_string = true; s = right_of(str_arg(a[0]), a[1]->value, len_arg(a[0])); return 0;
    case fMID: is_string = true; s = mid_tail(str_arg(a[0]), a[1]->value, len_arg(a[0])); return 0;
    case fMID2: is_string = true; s = mid_of(str_arg(a[0]), a[1]->value, a[2]->value, len_arg(a[0])); return 0;
    case fINSTR: return (double)instr2(str_arg(a[0]), str_arg(a[1]));
    case fINSTR2: return (double)instr3(str_arg(a[0]), str_arg(a[1]), a[2]->value, len_arg(a[0]));
    case fRINSTR: return (double)rinstr2(str_arg(a[0]), str_arg(a[1]), len_arg(a[0]));
    case fRINSTR2: return (double)rinstr3(str_arg(a[0]), str_arg(a[1]), a[2]->value, len_arg(a[0]));
    case fSTR: is_string = true; s = str_default(a[0]->value); return 0;
    case fSTR2:
    case fSTR3: {
      is_string = true;
      const char *f = str_arg(a[1]);
      if (!myformat(s, a[0]->value, f, code == fSTR3 ? str_arg(a[2]) : nullptr)) {
        s.clear();
        error(L_ERROR, strf("'%s' is not a valid format", f));
      }
      return 0;
    }
    case fHEX: is_string = true; s = dec2other(a[0]->value, 16); return 0;
    case fBIN: is_string = true; s = dec2other(a[0]->value, 2); return 0;
    case fDEC: return other2dec(str_arg(a[0]), 16);
    case fDEC2: return other2dec(str_arg(a[0]), to_int(a[1]->value));
    case fSYSTEM: {
      is_string = true;
      bool ok;
      const char *c = str_arg(a[0]);
      s = do_system(c, ok);
      if (!ok) error(L_ERROR, strf("couldn't execute '%s'", c));
      return 0;
    }
    case fSYSTEM2: return do_system2(str_arg(a[0]));
    case fPEEK: return peek(key_arg(a[0]), cmd);
    case fPEEK2: is_string = true; s = peek2(key_arg(a[0]), cmd); return 0;
    case fPEEK3: is_string = true; s = peek3(key_arg(a[0]), str_arg(a[1])); return 0;
    default:
      return numeric_function(code, a[0] ? a[0]->value : 0, a[1] ? a[1]->value : 0);
  }
}

static void function(Command *cmd) {
  int code = cmd->iarg1;
  int nargs = function_arg_count(code);
  if (nargs < 0) {
    error(L_ERROR, "function called but not implemented");
    push_number(0);
    return;
  }
  // The last argument is on top: fill the array from its end, so that it
  // holds the arguments in source order. Popped entries stay valid until
  // the next push.
  StackEntry *args[6] = {};
  for (int i = nargs - 1; i >= 0; i--) args[i] = pop(stSTRING_OR_NUMBER);
  if (!function_code_assigned(code)) {
    error(L_ERROR, "function called but not implemented");
    push_number(0);
    return;
  }
  if (is_io_code(code)) {
    io_function(cmd, code, args, nargs);
    return;
  }
  if (is_gui_code(code)) {
    gui_function(cmd, code, args, nargs);
    return;
  }
  bool is_string;
  std::string s;
  double value = compute(cmd, code, args, is_string, s);
  if (is_string)
    push_string_copy(s.c_str());
  else
    push_number(value);
}

void register_builtin_handlers(void) {
  set_handler(FUNCTION, function);
  register_string_handlers();
  register_system_handlers();
}
