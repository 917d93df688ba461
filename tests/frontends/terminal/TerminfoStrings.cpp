// SPDX-License-Identifier: MIT
#include "TerminfoStrings.h"

// Last: the terminfo header defines macros with common names.
#include <curses.h>
#include <term.h>

namespace vokar::test {

bool readTerminfoStrings(const std::string& term, const std::vector<std::string>& caps,
                         std::map<std::string, std::string>& out) {
  int err = 0;
  if (::setupterm(term.c_str(), -1, &err) != OK) return false;
  for (const std::string& cap : caps) {
    const char* s = ::tigetstr(const_cast<char*>(cap.c_str()));
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) out[cap] = s;
  }
  ::del_curterm(cur_term);
  return true;
}

}  // namespace vokar::test
