// SPDX-License-Identifier: MIT
// The game's numbers are singles; arithmetic runs in long double (a 64-bit
// significand on x86-64) and every result is stored through toSingle.
#pragma once

#include <cmath>

#include "console/Errors.h"

namespace vokar {

// Rounds to the nearest single; a result beyond the single range is "Overflow".
// Values from 2^128 - 2^103 up round past the largest single (ties go to even,
// and the largest single's significand is odd).
inline float toSingle(long double v) {
  constexpr long double kLimit = 0x1p128L - 0x1p103L;
  if (!(std::fabs(v) < kLimit)) raiseError(kOverflow, site::kArithmetic);
  return static_cast<float>(v);
}

}  // namespace vokar
