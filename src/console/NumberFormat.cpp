#include "console/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace vokar {

namespace {

// A float is a binary fraction whose decimal expansion ends within 112
// significant digits (the longest: the largest float below 2^-125); asked for
// more, the standard conversion writes every one of them exactly and pads
// with zeros.
constexpr int kExactDigits = 120;

// Decimal digits of a float's exact value: digits (no leading zeros) and the
// number of integer digits k (the decimal point stands after digit k).
struct ExactDecimal {
  std::string digits;
  int k = 0;
};

// |value| must be finite and non-zero.
ExactDecimal exactDecimal(float value) {
  std::array<char, kExactDigits + 16> buf;
  // d.ddd...e+XX
  const char* first = buf.data();
  const char* last = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, kExactDigits - 1)
                         .ptr;
  const char* e = std::find(first, last, 'e');
  ExactDecimal out;
  out.digits.assign(1, first[0]);
  out.digits.append(first + 2, e);
  int exp10 = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, last, exp10);
  out.k = exp10 + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace

std::string formatSingle(float value) {
  if (value == 0.0f || value != value) return " 0";
  std::string out = std::signbit(value) ? "-" : " ";
  ExactDecimal d = exactDecimal(value);
  if (d.digits.size() > 7) {
    const bool up = d.digits[7] >= '5';
    d.digits.resize(7);
    if (up) {
      int i = 6;
      while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
      if (i < 0) {
        d.digits.assign(1, '1');
        ++d.k;
      } else {
        ++d.digits[i];
      }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  }
  const int n = static_cast<int>(d.digits.size());
  const int k = d.k;
  if (k <= 7 && n - k <= 7) {
    if (k >= n) {
      out += d.digits;
      out.append(static_cast<std::size_t>(k - n), '0');
    } else if (k >= 1) {
      out += d.digits.substr(0, k);
      out += '.';
      out += d.digits.substr(k);
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-k), '0');
      out += d.digits;
    }
  } else {
    out += d.digits[0];
    if (n > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    const int e = k - 1;
    out += 'E';
    out += e < 0 ? '-' : '+';
    const int mag = e < 0 ? -e : e;
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  }
  return out;
}

}  // namespace vokar
