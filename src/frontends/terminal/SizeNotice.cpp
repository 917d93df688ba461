// SPDX-License-Identifier: MIT
#include "frontends/terminal/SizeNotice.h"

#include <cstddef>
#include <string_view>

namespace vokar {
namespace {

// Fills lines greedily with words up to the terminal's width, first from a long sentence, then
// from a shorter one if that has too many lines, and at last drops lines from the bottom. A size
// goes in as one word with spaces inside, so wrapping keeps it whole unless it is wider than a
// line.
std::string sizeText(int cols, int rows) {
  return std::to_string(cols) + " x " + std::to_string(rows);
}

std::vector<std::string> wrap(const std::vector<std::string>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // Only a terminal narrower than any word cuts one.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> sizeNoticeLines(int cols, int rows) {
  // At least 1: with a width of 0 the cutting loop in wrap would never shorten its word.
  const std::size_t width = cols > 0 ? static_cast<std::size_t>(cols) : 1;
  const std::size_t height = rows > 0 ? static_cast<std::size_t>(rows) : 1;
  std::vector<std::string> lines =
      wrap({"vokar:", "the", "terminal", "is", sizeText(cols, rows) + ";", "make", "it", "at",
            "least", "80 x 25"},
           width);
  // At 20 x 2 the sentence takes three lines, so this gives "vokar: make it" and "80 x 25".
  if (lines.size() > height) lines = wrap({"vokar:", "make", "it", "80 x 25"}, width);
  if (lines.size() > height) lines.resize(height);
  return lines;
}

}  // namespace vokar
