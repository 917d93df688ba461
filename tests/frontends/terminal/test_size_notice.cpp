// SPDX-License-Identifier: MIT
// The notice of a terminal too small for the game, at every size it may meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/SizeNotice.h"

namespace vokar::test {
namespace {

// Puts one space between lines, so a sentence broken only at its spaces comes back whole.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " ") + l;
  return s;
}

TEST(SizeNotice, TheWholeSentenceFitsEveryWidthFromTwentyUp) {
  for (int cols = 20; cols <= 79; ++cols) {
    const int rows = 14;
    const auto lines = sizeNoticeLines(cols, rows);
    const std::string want = "vokar: the terminal is " + std::to_string(cols) + " x " +
                             std::to_string(rows) + "; make it at least 80 x 25";
    EXPECT_EQ(joined(lines), want) << cols << " columns";
    for (const std::string& l : lines) {
      EXPECT_LE(static_cast<int>(l.size()), cols) << cols << " columns: " << l;
      EXPECT_NE(l.front(), ' ');
    }
  }
  // The first line is 48 characters long. The size moves down as a unit, since adding it would
  // need 56 of the 49 columns.
  EXPECT_EQ(
      sizeNoticeLines(49, 14),
      (std::vector<std::string>{"vokar: the terminal is 49 x 14; make it at least", "80 x 25"}));
  EXPECT_EQ(
      sizeNoticeLines(20, 14),
      (std::vector<std::string>{"vokar: the terminal", "is 20 x 14; make it", "at least 80 x 25"}));
}

TEST(SizeNotice, FewRowsGetTheShortSentence) {
  // The full sentence would take three lines at this width. In the short one "80" alone would
  // still fit after "it", but "80 x 25" stays unbroken.
  EXPECT_EQ(sizeNoticeLines(20, 2), (std::vector<std::string>{"vokar: make it", "80 x 25"}));
  // One row is enough here: the full sentence is 55 characters, so it is the fit that decides, not
  // the row count.
  EXPECT_EQ(sizeNoticeLines(79, 1),
            (std::vector<std::string>{"vokar: the terminal is 79 x 1; make it at least 80 x 25"}));
  // Below 20 columns what fits of it, never wider than the terminal.
  EXPECT_EQ(sizeNoticeLines(10, 1), (std::vector<std::string>{"vokar:"}));
  // A word wider than the terminal is cut at the width, and what remains after the third row is
  // dropped.
  EXPECT_EQ(sizeNoticeLines(4, 3), (std::vector<std::string>{"voka", "r:", "make"}));
}

}  // namespace
}  // namespace vokar::test
