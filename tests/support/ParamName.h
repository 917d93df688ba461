// SPDX-License-Identifier: MIT
// Names for the cases of a parameterised test, so that test lists and ctest
// show what a case is about instead of the bytes of its parameter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vokar::test {

// Letters and digits stay; blanks become underscores; the signs a melody
// string or a key description uses are spelled out; anything else is left
// out. The case's index is appended, so two texts that differ only in what is
// left out still get names of their own (GoogleTest refuses a repeated name).
inline std::string caseName(std::string_view text, std::size_t index) {
  struct Spelled {
    char c;
    const char* word;
  };
  static constexpr Spelled kSigns[] = {{'#', "Sharp"}, {'+', "Plus"}, {'-', "Minus"},
                                       {'.', "Dot"},   {';', "Semi"}, {'=', "Eq"},
                                       {'<', "Lt"},    {'>', "Gt"},   {' ', "_"}};
  std::string name;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
      continue;
    }
    for (const Spelled& s : kSigns)
      if (s.c == c) name += s.word;
  }
  if (name.empty()) name = "Empty";
  name += '_';
  name += std::to_string(index);
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case after the text `text(param)`
// gives for it.
template <class Text>
auto namedBy(Text text) {
  return [text](const auto& info) { return caseName(text(info.param), info.index); };
}

}  // namespace vokar::test
