// SPDX-License-Identifier: MIT
// The notice shown in place of the picture while the terminal is smaller
// than the game's 80 x 25 cells, laid out to fit the terminal.
#pragma once

#include <string>
#include <vector>

namespace vokar {

// The notice's lines for a terminal of `cols` x `rows`, each at most `cols`
// wide, broken between words and never inside a size. Where the rows cannot
// hold it, the sentence without the terminal's own size; what is left over
// after that is cut.
std::vector<std::string> sizeNoticeLines(int cols, int rows);

}  // namespace vokar
