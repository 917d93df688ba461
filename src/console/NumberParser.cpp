#include "console/NumberParser.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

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

struct Rounded {
  bool overflow;
  float value;
};

// The single nearest to digits x 10^exp10 (ties to even), rounded once from
// the exact value by the standard conversion, which reads any number of
// digits exactly.
Rounded roundDecimal(const std::uint8_t* digits, int nd, std::int64_t exp10, bool negative) {
  while (nd > 0 && digits[nd - 1] == 0) {
    --nd;
    ++exp10;
  }
  if (nd == 0) return {false, 0.0f};
  // The digits, then e and the exponent.
  std::array<char, kKeptDigits + 1 + 24> text;
  char* end = text.data();
  for (int k = 0; k < nd; ++k) *end++ = static_cast<char>('0' + digits[k]);
  *end++ = 'e';
  end = std::to_chars(end, text.data() + text.size(), exp10).ptr;
  float v = 0.0f;
  const std::errc ec = std::from_chars(text.data(), end, v).ec;
  // Out of range is either side of it: past the largest single, or so small
  // that it rounds to 0, which is no error.
  if (ec == std::errc::result_out_of_range) return {nd + exp10 > 0, 0.0f};
  if (v == 0.0f) return {false, 0.0f};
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
  enum class State { start, mantissa, exponentSign, exponentDigits };
  State state = State::start;
  bool expNegative = false;
  std::int64_t written = 0;
  for (; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (isInnerBlank(c)) continue;
    if (state == State::start && (c == '+' || c == '-')) {
      s.negative = c == '-';
      state = State::mantissa;
      continue;
    }
    if (state == State::start || state == State::mantissa) {
      if (isDigit(c)) {
        addMantissaDigit(s, static_cast<std::uint8_t>(c - '0'));
        state = State::mantissa;
        continue;
      }
      if (c == '.') {
        if (s.hasPoint) break;
        s.hasPoint = true;
        state = State::mantissa;
        continue;
      }
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        s.hasExponent = true;
        state = State::exponentSign;
        continue;
      }
      break;
    }
    if (state == State::exponentSign && (c == '+' || c == '-')) {
      expNegative = c == '-';
      state = State::exponentDigits;
      continue;
    }
    if (isDigit(c)) {
      if (!s.exponentTooBig) {
        written = written * 10 + (c - '0');
        if (written > kMaxExponent) s.exponentTooBig = true;
      }
      state = State::exponentDigits;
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
