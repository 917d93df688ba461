// SPDX-License-Identifier: MIT
// The computer's search for one deal, outside the game: the match lines the
// game prints after the claim, and their count.
#pragma once

#include <array>
#include <string>

namespace vokar {

struct Solution {
  std::string lines;  // one line per match, as the game prints it, '\n' after each
  int ways = 0;
};

// Runs the game's own search on a, b, c, d in this order.
Solution solveDeal(float a, float b, float c, float d);

// `vokar --solve A B C D`: the lines and the count on standard output.
int runSolve(const std::array<int, 4>& deal);

}  // namespace vokar
