// SPDX-License-Identifier: MIT
// The string capabilities of a terminfo entry, read through ncurses.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vokar::test {

// The capabilities of `caps` that the entry of `term` has; false when this
// machine has no entry for it.
bool readTerminfoStrings(const std::string& term, const std::vector<std::string>& caps,
                         std::map<std::string, std::string>& out);

}  // namespace vokar::test
