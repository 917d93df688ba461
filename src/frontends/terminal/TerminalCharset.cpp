// SPDX-License-Identifier: MIT
#include "frontends/terminal/TerminalCharset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "frontends/common/Cp437.h"
#include "frontends/common/Utf8.h"

namespace vokar {
namespace {

// The glyphs that are no letters: box lines, blocks, arrows and signs.
struct StandIn {
  char32_t from;
  char32_t to;  // inclusive
  char ascii;
};
constexpr std::array<StandIn, 24> kStandIns{{
    {0x2500, 0x2500, '-'}, {0x2550, 0x2550, '='}, {0x2502, 0x2502, '|'}, {0x2551, 0x2551, '|'},
    {0x2501, 0x257F, '+'}, {0x2580, 0x259F, '#'}, {0x25A0, 0x25A0, '#'}, {0x2190, 0x2190, '<'},
    {0x2192, 0x2192, '>'}, {0x2191, 0x2191, '^'}, {0x2193, 0x2193, 'v'}, {0x2194, 0x2195, '+'},
    {0x21A8, 0x21A8, '|'}, {0x25B2, 0x25B2, '^'}, {0x25BA, 0x25BA, '>'}, {0x25BC, 0x25BC, 'v'},
    {0x25C4, 0x25C4, '<'}, {0x263A, 0x263B, 'o'}, {0x25CB, 0x25D9, 'o'}, {0x2022, 0x2022, '*'},
    {0x00B7, 0x00B7, '.'}, {0x2219, 0x2219, '.'}, {0x221A, 0x221A, 'v'}, {0x00A0, 0x00A0, ' '},
}};

// Indexed by code point less 0xC0, 16 to a row: 0xE9 gives 41, the tenth character of the third
// row, 'e'.
constexpr std::string_view kLatinLetters =
    "AAAAAAACEEEEIIII"
    "DNOOOOO*OUUUUYPs"
    "aaaaaaaceeeeiiii"
    "dnooooo/ouuuuypy";

// Case, hyphens and underscores do not count, so "utf8" equals "UTF-8".
bool sameCodeset(const std::string& a, const char* b) {
  auto norm = [](std::string_view s) {
    std::string n;
    for (char c : s) {
      if (c != '-' && c != '_') n += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return n;
  };
  return norm(a) == norm(b);
}

// The glyph in `cd`'s charset, or empty where it has none.
std::string convert(iconv_t cd, char32_t glyph) {
  std::string in;
  appendUtf8(in, glyph);
  std::array<char, 16> buf{};
  char* inp = in.data();
  std::size_t inLeft = in.size();
  char* outp = buf.data();
  std::size_t outLeft = buf.size();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return {};
  // Flushes the shift state: in a stateful charset the bytes end back in the initial state, so
  // each glyph can be written on its own, whatever comes before or after it.
  if (::iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buf.data(), static_cast<std::size_t>(outp - buf.data()));
}

}  // namespace

char asciiStandIn(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7f) return static_cast<char>(glyph);
  // The letters with accents of the Latin-1 range keep their letter.
  if (glyph >= 0xC0 && glyph <= 0xFF) return kLatinLetters[glyph - 0xC0];
  for (const StandIn& s : kStandIns) {
    if (glyph >= s.from && glyph <= s.to) return s.ascii;
  }
  return '?';
}

TerminalCharset TerminalCharset::forCodeset(const std::string& codeset) {
  TerminalCharset cs;
  // The table stays empty here, as append encodes UTF-8 directly.
  if (sameCodeset(codeset, "UTF-8")) return cs;
  cs.utf8_ = false;
  cs.codeset_ = codeset;
  const iconv_t exact = ::iconv_open(codeset.c_str(), "UTF-8");
  std::vector<char32_t> glyphs;
  glyphs.reserve(257);
  for (int c = 0; c < 256; ++c) glyphs.push_back(cp437ToUnicode(static_cast<std::uint8_t>(c)));
  glyphs.push_back(U'\u2584');
  // append searches by halves and needs this order; sorting also brings equal code points together
  // for unique, as the half block added above may repeat one of the 256.
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  for (char32_t g : glyphs) {
    std::string bytes;
    if (g >= 0x20 && g < 0x7f) {
      bytes = std::string(1, static_cast<char>(g));
    } else {
      if (exact != reinterpret_cast<iconv_t>(-1)) bytes = convert(exact, g);
      // A control byte is never a glyph's stand-in.
      if (bytes.size() == 1 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7f))
        bytes.clear();
      // Reached when the converter did not open, had no bytes for the glyph, or gave a control
      // byte dropped above.
      if (bytes.empty()) bytes = std::string(1, asciiStandIn(g));
    }
    cs.table_.emplace_back(g, bytes);
  }
  if (exact != reinterpret_cast<iconv_t>(-1)) ::iconv_close(exact);
  return cs;
}

TerminalCharset TerminalCharset::fromEnvironment() {
  const locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return forCodeset("ANSI_X3.4-1968");
  // Copied into a string before the locale is freed, since the returned text may not outlive it.
  const std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return forCodeset(codeset);
}

void TerminalCharset::append(std::string& out, char32_t glyph) const {
  if (utf8_) {
    appendUtf8(out, glyph);
    return;
  }
  // Finds the first entry not below the glyph, which may be a different one or the end, hence the
  // check before use.
  const auto it = std::lower_bound(table_.begin(), table_.end(), glyph,
                                   [](const auto& e, char32_t g) { return e.first < g; });
  if (it != table_.end() && it->first == glyph) {
    out += it->second;
  } else {
    out += asciiStandIn(glyph);
  }
}

}  // namespace vokar
