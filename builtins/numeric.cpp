// Numeric built-ins: the position rule, the mathematical and bitwise
// functions, mod/min/max and the random numbers.
#include "builtins.h"

#include <climits>
#include <cmath>
#include <cstdlib>

long long to_pos(double d) {
  const double limit = 1152921504606846976.0;  // 2^60
  if (!(d > -limit)) return -(1LL << 60);      // also NaN
  if (d >= limit) return 1LL << 60;
  return (long long)d;
}

// The quotient is taken in full precision (fmod is exact), so large
// operands give their true remainder; a zero or non-finite divisor falls
// back to the 32-bit quotient rule, which makes mod(a, 0) equal to a.
double zub_mod(double a, double b) {
  // whole numbers of up to 53 bits: the remainder fmod gives, without its cost
  if (std::fabs(a) < 9007199254740992.0 && std::fabs(b) < 9007199254740992.0 && b != 0) {
    long long x = (long long)a, y = (long long)b;
    if ((double)x == a && (double)y == b) return (double)(x % y);
  }
  if (b != 0 && std::isfinite(a) && std::isfinite(b)) return std::fmod(a, b) + 0.0;  // +0.0: no "-0"
  double q = std::trunc(a / b);
  if (!std::isfinite(q)) q = (double)INT_MIN;
  return a - q * b;
}

double zub_random(void) {
  double r = (double)rand();
  if (RAND_MAX != 2147483647) r = r / RAND_MAX * 2147483647.0;
  return r / 2147483647.0;
}

static double int_part(double x) { return x < 0 ? -std::floor(-x) : std::floor(x); }

double numeric_function(int code, double a, double b) {
  switch (code) {
    case fRAN: return zub_random();
    case fRAN2: return zub_random() * a;
    case fSIN: return std::sin(a);
    case fASIN: return std::asin(a);
    case fCOS: return std::cos(a);
    case fACOS: return std::acos(a);
    case fTAN: return std::tan(a);
    case fATAN: return std::atan(a);
    case fEXP: return std::exp(a);
    case fLOG: return std::log(a);
    case fLOG2: return std::log(a) / std::log(b);
    case fATAN2: return std::atan2(a, b);
    case fSQRT: return std::sqrt(a);
    case fSQR: return a * a;
    case fINT: return int_part(a);
    case fFRAC: return a < 0 ? a + std::floor(-a) : a - std::floor(a);
    case fABS: return std::fabs(a);
    case fSIG: return a < 0 ? -1 : (a > 0 ? 1 : 0);
    case fMOD: return zub_mod(a, b);
    case fMIN: return a > b ? b : a;
    case fMAX: return a > b ? a : b;
    case fAND: return (double)(to_int(a) & to_int(b));
    case fOR: return (double)(to_int(a) | to_int(b));
    case fEOR: return (double)(to_int(a) ^ to_int(b));
    default: return 0;
  }
}
