// SPDX-License-Identifier: MIT
// Reading the screen model back as text, for tests.
#pragma once

#include <string>

#include "platform/ScreenModel.h"

namespace vokar::test {

// Row `row` (1-25) as its 80 codes; code 0 shows as a blank.
inline std::string rowText(const ScreenModel& m, int row) {
  std::string s;
  for (const Cell& c : m.cells[row - 1]) s += static_cast<char>(c.code == 0 ? ' ' : c.code);
  return s;
}

// Row text without its trailing blanks.
inline std::string rowTrimmed(const ScreenModel& m, int row) {
  std::string s = rowText(m, row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string padded(std::string s) {
  s.resize(kCols, ' ');
  return s;
}

}  // namespace vokar::test
