// SPDX-License-Identifier: MIT
// How the glyphs reach a terminal whose charset is not UTF-8: each glyph of
// code page 437 converted to the locale's charset, or a plain ASCII stand-in
// where the charset has none. No byte leaves that the charset does not
// define.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vokar {

class TerminalCharset {
 public:
  // UTF-8: every glyph as itself.
  TerminalCharset() = default;
  // The charset named by nl_langinfo(CODESET) ("UTF-8", "ISO-8859-1",
  // "ANSI_X3.4-1968", ...).
  static TerminalCharset forCodeset(const std::string& codeset);
  // The charset of the locale the environment names (LC_ALL, LC_CTYPE,
  // LANG); the C locale's is ASCII. The program's own locale is not changed.
  static TerminalCharset fromEnvironment();

  bool isUtf8() const { return utf8_; }
  const std::string& codeset() const { return codeset_; }
  // Appends the glyph (a code page 437 glyph's Unicode code point, or the
  // lower half block) in this charset.
  void append(std::string& out, char32_t glyph) const;

 private:
  bool utf8_ = true;
  std::string codeset_ = "UTF-8";
  std::vector<std::pair<char32_t, std::string>> table_;  // sorted by code point
};

// The plain ASCII character that stands for a glyph (box lines as - | +,
// shades and blocks as #, letters without their accents), '?' where none
// does.
char asciiStandIn(char32_t glyph);

}  // namespace vokar
