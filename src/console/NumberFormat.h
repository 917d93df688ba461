// SPDX-License-Identifier: MIT
// The number format of the screen: a float as the game prints it, from its
// exact decimal value, seven significant digits rounded half away from zero.
#pragma once

#include <string>

namespace vokar {

// " 24", "-1.5", " 1.234569E+07": a leading blank for the sign of a
// non-negative value, no trailing blank.
std::string formatSingle(float value);

}  // namespace vokar
