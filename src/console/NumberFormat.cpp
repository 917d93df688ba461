// SPDX-License-Identifier: MIT
#include "console/NumberFormat.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vokar {

namespace {

// Decimal digits of a float's exact value: digits (no leading zeros) and the
// number of integer digits k (the decimal point stands after digit k).
struct ExactDecimal {
  // The value is 0.DIGITS times 10^k: 1234.5 is "12345" with k 4, and 0.05 would be "5" with k -1.
  std::string digits;
  int k = 0;
};

// Little-endian base-10^9 big number, enough for mantissa * 2^104 or * 5^149.
void mulSmall(std::vector<std::uint32_t>& n, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (auto& limb : n) {
    // A limb below 10^9 times a 32-bit factor, plus the carry, fits in 64 bits.
    const std::uint64_t v = std::uint64_t{limb} * m + carry;
    limb = static_cast<std::uint32_t>(v % 1000000000u);
    carry = v / 1000000000u;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
    carry /= 1000000000u;
  }
}

std::string toDecimalString(const std::vector<std::uint32_t>& n) {
  // The top limb is printed unpadded, so no leading zero appears; limbs {5, 12} give
  // "12000000005". The vector must not be empty.
  std::string s = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    // Every lower limb is nine digits, leading zeros kept.
    char limb[9];
    std::uint32_t v = n[i];
    for (int k = 8; k >= 0; --k, v /= 10) limb[k] = static_cast<char>('0' + v % 10);
    s.append(limb, sizeof limb);
  }
  return s;
}

// |value| must be finite and non-zero.
ExactDecimal exactDecimal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mant = bits & 0x7FFFFF;
  int exp2;
  if (biased == 0) {
    // Subnormals have no implicit leading bit and share one fixed exponent.
    exp2 = -149;
  } else {
    mant |= 0x800000;
    // 150 is the bias 127 plus 23 fraction bits, which makes the mantissa a whole number.
    exp2 = biased - 150;
  }
  std::vector<std::uint32_t> n{mant % 1000000000u};
  if (mant >= 1000000000u) n.push_back(mant / 1000000000u);
  ExactDecimal out;
  if (exp2 >= 0) {
    for (int i = 0; i < exp2; ++i) mulSmall(n, 2);
    out.digits = toDecimalString(n);
    out.k = static_cast<int>(out.digits.size());
  } else {
    // mant * 2^-e = mant * 5^e / 10^e
    for (int i = 0; i < -exp2; ++i) mulSmall(n, 5);
    out.digits = toDecimalString(n);
    // Dividing by 10^e moves the point e places left. For 0.5, 2^23 * 5^24 has 24 digits and exp2
    // is -24, so k is 0.
    out.k = static_cast<int>(out.digits.size()) + exp2;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace

std::string formatSingle(float value) {
  // Negative zero loses its sign here, and NaN prints as zero too.
  if (value == 0.0f || value != value) return " 0";
  std::string out = std::signbit(value) ? "-" : " ";
  ExactDecimal d = exactDecimal(value);
  if (d.digits.size() > 7) {
    // The digits are exact, so the eighth alone decides the rounding, with halves going away from
    // zero.
    const bool up = d.digits[7] >= '5';
    d.digits.resize(7);
    if (up) {
      int i = 6;
      while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
      if (i < 0) {
        // All seven digits were nines. The float nearest 0.01 starts 9999999|77 with k -2, and
        // becomes "1" with k -1, printed as " .01".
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
  // Plain notation needs at most seven integer digits and seven decimals: 1e-7 prints as "
  // .0000001", but 1.5e-7 needs eight decimals and prints as " 1.5E-07".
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
    // One digit now stands before the point, so the exponent is one less than k: 1e7 has k 8 and
    // prints as " 1E+07".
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
