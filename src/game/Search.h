// SPDX-License-Identifier: MIT
// The computer's own search: 36 patterns tried on each of the 24 orderings of
// the four dealt numbers; every pattern whose value is exactly 24 is a match.
#pragma once

#include <array>
#include <string_view>

#include "game/GameState.h"
#include "game/Steps.h"

namespace vokar {

struct Pattern {
  std::string_view label;  // printed as it stands, trailing blanks included
  long double (*value)(long double a, long double b, long double c, long double d);
};

inline constexpr int kPatternCount = 36;
extern const std::array<Pattern, kPatternCount> patternTable;

// Tries rows 1-36 on the current a, b, c, d; prints and counts each match.
void checkPatterns(GameState& g, Steps& steps);
// Visits the 24 orderings; leaves a, b, c, d in the dealt order.
void searchSolutions(GameState& g, Steps& steps);

}  // namespace vokar
