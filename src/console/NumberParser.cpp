// SPDX-License-Identifier: MIT
#include "console/NumberParser.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "console/Errors.h"

namespace vokar {

namespace {

// Digits kept of a long mantissa. A float's rounding boundaries (the midpoints
// between neighbours) have at most about 112 significant decimal digits, so
// past 200 digits only "was anything non-zero dropped" can matter.
constexpr int kKeptDigits = 200;
// The largest exponent the parser holds as written; beyond it the line is an
// overflow whatever the mantissa.
constexpr std::int64_t kMaxExponent = 32767;

// A fixed-size unsigned big number, enough for a kept mantissa (with its
// sticky digit) divided by the powers of ten and two the rounding needs.
class Big {
 public:
  static constexpr int kLimbs = 48;  // 1536 bits

  void mulAdd(std::uint32_t mul, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int k = 0; k < used_; ++k) {
      const std::uint64_t v = std::uint64_t{w_[k]} * mul + carry;
      w_[k] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0 && used_ < kLimbs) w_[used_++] = static_cast<std::uint32_t>(carry);
  }

  void shiftLeft(int bits) {
    const int limbs = bits / 32;
    const int rest = bits % 32;
    if (used_ == 0) return;
    int top = used_ + limbs + 1;
    if (top > kLimbs) top = kLimbs;
    for (int k = top - 1; k >= 0; --k) {
      const int src = k - limbs;
      std::uint64_t v = src >= 0 && src < used_ ? std::uint64_t{w_[src]} << rest : 0;
      if (rest != 0 && src - 1 >= 0 && src - 1 < used_)
        v |= std::uint64_t{w_[src - 1]} >> (32 - rest);
      w_[k] = static_cast<std::uint32_t>(v);
    }
    used_ = top;
    trim();
  }

  void shiftRightOne() {
    for (int k = 0; k < used_; ++k) {
      std::uint32_t v = w_[k] >> 1;
      if (k + 1 < used_) v |= w_[k + 1] << 31;
      w_[k] = v;
    }
    trim();
  }

  int bitLength() const {
    if (used_ == 0) return 0;
    return (used_ - 1) * 32 + (32 - std::countl_zero(w_[used_ - 1]));
  }

  int compare(const Big& o) const {
    if (used_ != o.used_) return used_ < o.used_ ? -1 : 1;
    for (int k = used_ - 1; k >= 0; --k)
      if (w_[k] != o.w_[k]) return w_[k] < o.w_[k] ? -1 : 1;
    return 0;
  }

  // *this >= o.
  void subtract(const Big& o) {
    std::int64_t borrow = 0;
    for (int k = 0; k < used_; ++k) {
      std::int64_t v = std::int64_t{w_[k]} - borrow - (k < o.used_ ? std::int64_t{o.w_[k]} : 0);
      borrow = v < 0 ? 1 : 0;
      if (v < 0) v += std::int64_t{1} << 32;
      w_[k] = static_cast<std::uint32_t>(v);
    }
    trim();
  }

  bool isZero() const { return used_ == 0; }

  static Big one() {
    Big b;
    b.w_[0] = 1;
    b.used_ = 1;
    return b;
  }

 private:
  void trim() {
    while (used_ > 0 && w_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, kLimbs> w_{};
  int used_ = 0;
};

void mulPow10(Big& b, std::int64_t k) {
  for (; k >= 9; k -= 9) b.mulAdd(1000000000u, 0);
  for (; k > 0; --k) b.mulAdd(10, 0);
}

struct Rounded {
  bool overflow;
  float value;
};

// The single nearest to digits x 10^exp10 (ties to even), rounded once from
// the exact value.
Rounded roundDecimal(const std::uint8_t* digits, int nd, std::int64_t exp10, bool negative) {
  while (nd > 0 && digits[nd - 1] == 0) {
    --nd;
    ++exp10;
  }
  if (nd == 0) return {false, 0.0f};
  // Below 10^-46 everything rounds to 0 (half the smallest tiny value is
  // about 7.0E-46); from 10^39 up nothing is a single.
  if (nd - 1 + exp10 >= 39) return {true, 0.0f};
  if (nd + exp10 <= -46) return {false, 0.0f};

  Big num;
  for (int k = 0; k < nd; ++k) num.mulAdd(10, digits[k]);
  Big den = Big::one();
  if (exp10 > 0) mulPow10(num, exp10);
  if (exp10 < 0) mulPow10(den, -exp10);

  // value in (2^(t-1), 2^(t+1)); scaled by 2^-lsb it lies in (2^25, 2^27),
  // or lower where the tiny range fixes the last place at 2^-149.
  const int t = num.bitLength() - den.bitLength();
  const int lsb = t - 26 > -149 ? t - 26 : -149;
  if (lsb < 0) {
    num.shiftLeft(-lsb);
  } else {
    den.shiftLeft(lsb);
  }
  constexpr int kQuotientBits = 28;
  Big d = den;
  d.shiftLeft(kQuotientBits - 1);
  std::uint32_t q = 0;
  for (int bit = kQuotientBits - 1; bit >= 0; --bit) {
    if (num.compare(d) >= 0) {
      num.subtract(d);
      q |= std::uint32_t{1} << bit;
    }
    d.shiftRightOne();
  }
  // num is now the remainder over den.
  const int qBits = 32 - std::countl_zero(q);
  const int shift = qBits > 24 ? qBits - 24 : 0;
  std::uint32_t m = q >> shift;
  bool up;
  bool tie;
  if (shift > 0) {
    const std::uint32_t rest = q & ((std::uint32_t{1} << shift) - 1);
    const std::uint32_t half = std::uint32_t{1} << (shift - 1);
    up = rest > half || (rest == half && !num.isZero());
    tie = rest == half && num.isZero();
  } else {
    Big twice = num;
    twice.shiftLeft(1);
    const int c = twice.compare(den);
    up = c > 0;
    tie = c == 0;
  }
  if (up || (tie && (m & 1) != 0)) ++m;
  if (m == 0) return {false, 0.0f};
  const int exp2 = lsb + shift;
  if ((32 - std::countl_zero(m)) + exp2 > 128) return {true, 0.0f};
  const float v = std::ldexp(static_cast<float>(m), exp2);
  return {false, negative ? -v : v};
}

bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// Inside the decimal form a carriage return is ignored as well.
bool isInnerBlank(unsigned char c) {
  return isBlank(c) || c == '\r';
}

int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Scanned {
  bool integerForm = false;
  // &H, &O and & forms: the bits written, and whether more than 32 were.
  std::uint64_t bits = 0;
  bool tooWide = false;
  // The decimal form: value = digits x 10^exp10.
  bool negative = false;
  bool hasPoint = false;
  bool hasExponent = false;
  bool exponentTooBig = false;
  std::array<std::uint8_t, kKeptDigits + 1> digits{};
  int nd = 0;
  bool dropped = false;  // a non-zero digit past the kept ones
  std::int64_t exp10 = 0;
  // The integer part as written, for the % and & type letters.
  std::uint64_t whole = 0;
  bool wholeTooBig = false;
};

void addMantissaDigit(Scanned& s, std::uint8_t d) {
  if (!s.hasPoint && !s.wholeTooBig) {
    s.whole = s.whole * 10 + d;
    if (s.whole > 0xFFFFFFFFu) s.wholeTooBig = true;
  }
  if (s.nd == 0 && d == 0) {
    if (s.hasPoint) --s.exp10;
    return;
  }
  if (s.nd < kKeptDigits) {
    s.digits[s.nd++] = d;
    if (s.hasPoint) --s.exp10;
  } else {
    if (d != 0) s.dropped = true;
    if (!s.hasPoint) ++s.exp10;
  }
}

std::size_t scanDecimal(std::string_view line, std::size_t i, Scanned& s) {
  enum class State { Start, Mantissa, ExponentSign, ExponentDigits };
  State state = State::Start;
  bool expNegative = false;
  std::int64_t written = 0;
  for (; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (isInnerBlank(c)) continue;
    if (state == State::Start && (c == '+' || c == '-')) {
      s.negative = c == '-';
      state = State::Mantissa;
      continue;
    }
    if (state == State::Start || state == State::Mantissa) {
      if (isDigit(c)) {
        addMantissaDigit(s, static_cast<std::uint8_t>(c - '0'));
        state = State::Mantissa;
        continue;
      }
      if (c == '.') {
        if (s.hasPoint) break;
        s.hasPoint = true;
        state = State::Mantissa;
        continue;
      }
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        s.hasExponent = true;
        state = State::ExponentSign;
        continue;
      }
      break;
    }
    if (state == State::ExponentSign && (c == '+' || c == '-')) {
      expNegative = c == '-';
      state = State::ExponentDigits;
      continue;
    }
    if (isDigit(c)) {
      if (!s.exponentTooBig) {
        written = written * 10 + (c - '0');
        if (written > kMaxExponent) s.exponentTooBig = true;
      }
      state = State::ExponentDigits;
      continue;
    }
    break;
  }
  if (!s.exponentTooBig) s.exp10 += expNegative ? -written : written;
  return i;
}

// At line[i] stands the '&'.
std::size_t scanInteger(std::string_view line, std::size_t i, Scanned& s) {
  s.integerForm = true;
  ++i;
  int base = 8;
  if (i < line.size() && (line[i] == 'H' || line[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < line.size() && (line[i] == 'O' || line[i] == 'o')) {
    ++i;
  }
  for (; i < line.size(); ++i) {
    const int v = hexValue(static_cast<unsigned char>(line[i]));
    if (v < 0 || v >= base) break;
    if (!s.tooWide) {
      s.bits = s.bits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
      if (s.bits > 0xFFFFFFFFu) s.tooWide = true;
    }
  }
  return i;
}

// A written integer form up to 16 bits is a 16-bit two's-complement number
// unless the & type letter widens it; beyond, a 32-bit one.
std::int64_t integerFormValue(const Scanned& s, bool longLetter) {
  if (!longLetter && s.bits <= 0xFFFF) return static_cast<std::int16_t>(s.bits);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(s.bits));
}

bool isWholeIn(const Scanned& s, std::int64_t lo, std::int64_t hi, bool longLetter) {
  if (s.integerForm) {
    if (s.tooWide) return false;
    const std::int64_t v = integerFormValue(s, longLetter);
    return v >= lo && v <= hi;
  }
  if (s.hasPoint || s.hasExponent || s.wholeTooBig) return false;
  const std::int64_t v =
      s.negative ? -static_cast<std::int64_t>(s.whole) : static_cast<std::int64_t>(s.whole);
  return v >= lo && v <= hi;
}

constexpr ParseResult refuse(const char* error) {
  return ParseResult{false, 0.0f, error};
}

}  // namespace

ParseResult parseNumber(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(static_cast<unsigned char>(line[i]))) ++i;

  Scanned s;
  i = i < line.size() && line[i] == '&' ? scanInteger(line, i, s) : scanDecimal(line, i, s);

  bool longLetter = false;
  if (i < line.size()) {
    switch (line[i]) {
      case '!':
      case '#':
        ++i;
        break;
      case '%':
        if (!isWholeIn(s, -32768, 32767, false)) return refuse(kTypeMismatch);
        ++i;
        break;
      case '&':
        if (!isWholeIn(s, INT32_MIN, INT32_MAX, true)) return refuse(kTypeMismatch);
        longLetter = true;
        ++i;
        break;
      default:
        break;
    }
  }
  while (i < line.size() && isBlank(static_cast<unsigned char>(line[i]))) ++i;
  if (i != line.size()) return refuse(nullptr);

  if (s.integerForm) {
    if (s.tooWide) return refuse(kOverflow);
    return ParseResult{true, static_cast<float>(integerFormValue(s, longLetter)), nullptr};
  }
  if (s.exponentTooBig) return refuse(kOverflow);
  if (s.dropped) {
    // Stands for the dropped tail: strictly above the kept digits, below the next.
    s.digits[s.nd++] = 1;
    --s.exp10;
  }
  const Rounded r = roundDecimal(s.digits.data(), s.nd, s.exp10, s.negative);
  if (r.overflow) return refuse(kOverflow);
  return ParseResult{true, r.value, nullptr};
}

}  // namespace vokar
