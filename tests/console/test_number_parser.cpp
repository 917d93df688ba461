// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/Errors.h"
#include "console/NumberParser.h"

namespace vokar::test {
namespace {

enum class Outcome { value, redo, overflow, mismatch };

struct Row {
  std::string line;
  Outcome outcome;
  float value = 0.0f;
};

Row ok(std::string line, float v) {
  return Row{std::move(line), Outcome::value, v};
}
Row redo(std::string line) {
  return Row{std::move(line), Outcome::redo};
}
Row overflow(std::string line) {
  return Row{std::move(line), Outcome::overflow};
}
Row mismatch(std::string line) {
  return Row{std::move(line), Outcome::mismatch};
}

void check(const Row& row) {
  const ParseResult r = parseNumber(row.line);
  SCOPED_TRACE("line [" + row.line + "]");
  switch (row.outcome) {
    case Outcome::value:
      ASSERT_TRUE(r.ok) << (r.error ? r.error : kRedoFromStart);
      // Bit-exact: the nearest single, and 0 never negative.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(row.value))
          << r.value << " expected " << row.value;
      break;
    case Outcome::redo:
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, nullptr);
      break;
    case Outcome::overflow:
      EXPECT_FALSE(r.ok);
      EXPECT_STREQ(r.error, kOverflow);
      break;
    case Outcome::mismatch:
      EXPECT_FALSE(r.ok);
      EXPECT_STREQ(r.error, kTypeMismatch);
      break;
  }
}

TEST(NumberParser, TypedLinesOfTheGame) {
  const std::vector<Row> rows = {
      ok("", 0),        ok("   ", 0),    ok("+", 0),    ok("-", 0),        ok(".", 0),
      ok("E", 0),       ok("12 ", 12),   ok(" 12", 12), ok("1 2", 12),     ok("1.5", 1.5f),
      ok("-1", -1),     ok("2.5E1", 25), ok("2e", 2),   ok("12d3", 12000), ok("&H10", 16),
      ok("&HFFFF", -1), ok("&17", 15),   ok("5%", 5),   mismatch("5.5%"),  ok("3.4E38", 3.4e38f),
      overflow("1E39"), redo("12,3"),    redo("1,000"), redo("12abc"),     redo("1.2.3"),
      redo("abc"),
  };
  for (const Row& row : rows) check(row);
}

TEST(NumberParser, IntegerForms) {
  const std::vector<Row> rows = {
      ok("&H7FFF", 32767),
      ok("&H8000", -32768),
      ok("&HFFFF&", 65535),  // the & letter keeps the full 16 bits unsigned
      ok("&H8000&", 32768),
      ok("&H10000", 65536),  // past 16 bits: counted at full size
      ok("&H7FFFFFFF", 2147483647.0f),
      ok("&HFFFFFFFF", -1),  // 32 bits: two's complement
      ok("&HFFFFFFFF&", -1),
      overflow("&H100000000"),  // more than 32 bits
      overflow("&O77777777777777"),
      ok("&h1f", 31),
      ok("&O17", 15),
      ok("&o777", 511),
      ok("&177777", -1),
      ok("&H", 0),
      ok("&", 0),
      ok("  &H10  ", 16),
      ok("&H10!", 16),
      ok("&H10#", 16),
      ok("&H000000000000FFFF&", 65535),  // leading zeros add no width
      redo("&H1G"),
      redo("&O8"),
      redo("&18"),
      redo("&H 10"),  // no blanks inside an integer form
      redo("& H10"),
      redo("&H10 5"),
      redo("-&H10"),  // a sign belongs to the decimal form only
  };
  for (const Row& row : rows) check(row);
}

TEST(NumberParser, TypeLetters) {
  const std::vector<Row> rows = {
      ok("5!", 5),
      ok("5#", 5),
      ok("5&", 5),
      ok("5 %", 5),
      ok("5% ", 5),
      ok("32767%", 32767),
      mismatch("32768%"),
      ok("-32768%", -32768),
      mismatch("-32769%"),
      ok("000032767%", 32767),
      ok("2147483647&", 2147483647.0f),
      mismatch("2147483648&"),
      ok("-2147483648&", -2147483648.0f),
      mismatch("-2147483649&"),
      mismatch("99999999999999999999&"),
      mismatch("5.%"),   // a decimal point makes it no whole number
      mismatch("5E0%"),  // nor does an exponent
      mismatch("5E0&"),
      ok("1.5!", 1.5f),
      ok("2E3#", 2000),
      ok("&HFFFF%", -1),
      mismatch("&H10000%"),
      mismatch("&H100000000&"),
      mismatch("5.5%x"),  // the letter is judged before what follows it
      redo("5!!"),
      redo("5!x"),
      redo("5%%"),
  };
  for (const Row& row : rows) check(row);
}

TEST(NumberParser, DecimalFormBlanksAndExponents) {
  const std::vector<Row> rows = {
      ok("1 000", 1000),   ok("- 5", -5),
      ok("1\t0", 10),      ok("1\n0", 10),
      ok("1\r0", 10),      ok("\t\n 7", 7),
      ok("1 . 5 E 1", 15), ok("1E - 1", 0.1f),
      ok("1D2", 100),      ok("1d-2", 0.01f),
      ok("2.5D+1", 25),    ok("2E+", 2),
      ok("2E-", 2),        ok(".5", 0.5f),
      ok("5.", 5),         ok("-.25", -0.25f),
      ok("+7", 7),         ok("-0", 0),  // no negative zero
      ok("-0.0E5", 0),     ok("1E0000000000000000002", 100),
      redo("+-5"),         redo("1E5E3"),
      redo("1E5.3"),       redo("1E2-3"),
      redo("1 2 a"),       redo(std::string("1\0", 2)),
      redo("\r&H10"),  // a carriage return is no leading blank
  };
  for (const Row& row : rows) check(row);
}

TEST(NumberParser, RangeEdgesRoundOnceFromTheDecimalText) {
  constexpr float kTiny = 0x1p-149f;
  const std::vector<Row> rows = {
      // The largest single, and the midpoint above it (2^128 - 2^103) that a
      // tie sends to 2^128, past the range; one less than the midpoint is
      // still the largest single (a parser rounding through double would
      // land on the midpoint and overflow).
      ok("3.4028235E38", FLT_MAX),
      ok("340282356779733661637539395458142568447", FLT_MAX),
      overflow("340282356779733661637539395458142568448"),
      overflow("3.4028236E38"),
      ok("-3.4028235E38", -FLT_MAX),
      overflow("-3.5E38"),
      // Just above the midpoint between 1 and its successor: rounding to
      // double first would make it a tie and round down to 1.
      ok("1.00000005960464477539062500001", 0x1.000002p0f),
      ok("1.000000059604644775390625", 1.0f),  // the tie itself: to even
      ok("16777217", 16777216.0f),
      ok("16777219", 16777220.0f),
      // Tiny values: the nearest tiny single, or 0, with no message.
      ok("1E-45", kTiny),
      ok("7.1E-46", kTiny),
      ok("7E-46", 0),
      ok("1E-50", 0),
      ok("-1E-50", 0),
      ok("1.1754942E-38", 0x1.fffffcp-127f),
      ok("1.17549435E-38", FLT_MIN),
      // Exponents the parser cannot hold: an overflow whatever the mantissa.
      overflow("1E99999"),
      overflow("1E-99999"),
      overflow("0E40000"),
      overflow("1E32767"),
      ok("1E-32767", 0),
  };
  for (const Row& row : rows) check(row);
}

TEST(NumberParser, LongLinesStayBoundedAndExact) {
  check(ok(std::string(255, '0'), 0));
  check(overflow(std::string(255, '9')));
  check(ok("." + std::string(250, '0') + "1", 0));
  check(overflow("1E" + std::string(3000, '9')));
  check(ok("1E-" + std::string(3000, '0') + "5", 1e-5f));
  // Mantissas far longer than any float boundary needs: leading digits of
  // the largest single's midpoint, then many more.
  check(ok("340282356779733661637539395458142568447." + std::string(400, '9'), FLT_MAX));
  check(overflow("340282356779733661637539395458142568448." + std::string(400, '0')));
  check(overflow("340282356779733661637539395458142568448." + std::string(400, '0') + "1"));
  check(ok("1.000000059604644775390625" + std::string(300, '0') + "1", 0x1.000002p0f));
  check(ok("1.000000059604644775390625" + std::string(300, '0'), 1.0f));
  check(ok("34028235677973366163753939545814256844" + std::string(400, '0') + "E-400",
           3.4028235e37f));
  check(ok(std::string(400, '0') + "1.5" + std::string(400, '0'), 1.5f));
  check(ok("0." + std::string(44, '0') + "1401298464324817070923729583289916131280261941876515" +
               std::string(300, '7'),
           0x1p-149f));
}

// glibc's strtof rounds correctly from the decimal text; it is the oracle.
TEST(NumberParser, RandomDecimalsMatchACorrectlyRoundedReference) {
  std::mt19937_64 rng(24);
  std::uniform_int_distribution<int> digitCount(1, 60);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-70, 60);
  for (int n = 0; n < 20000; ++n) {
    std::string s = (rng() & 1) ? "-" : "";
    const int nd = digitCount(rng);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(nd + 1));
    for (int k = 0; k < nd; ++k) {
      if (k == point) s += '.';
      s += static_cast<char>('0' + digit(rng));
    }
    s += 'E' + std::to_string(exponent(rng));
    errno = 0;
    const float want = std::strtof(s.c_str(), nullptr);
    const ParseResult r = parseNumber(s);
    if (std::isinf(want)) {
      EXPECT_FALSE(r.ok) << s;
      EXPECT_STREQ(r.error, kOverflow) << s;
    } else {
      ASSERT_TRUE(r.ok) << s;
      EXPECT_EQ(r.value, want) << s;  // == so that -0 from strtof equals our 0
    }
  }
}

TEST(NumberParser, EverySingleReadsBackFromNineDigits) {
  std::mt19937 rng(7);
  for (int n = 0; n < 20000; ++n) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(f) || f == 0.0f) continue;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    const ParseResult r = parseNumber(buf);
    ASSERT_TRUE(r.ok) << buf;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(f)) << buf;
  }
}

TEST(NumberParser, AnyBytesGetAnAnswer) {
  std::mt19937 rng(1);
  const std::string alphabet = "0123456789+-.eEdD&hHoO%!# \t\r\n,xF";
  for (int n = 0; n < 20000; ++n) {
    std::string line(rng() % 256, '\0');
    const bool wild = n % 2 == 0;
    for (char& c : line) c = wild ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
    const ParseResult r = parseNumber(line);
    if (r.ok) {
      EXPECT_TRUE(std::isfinite(r.value));
      EXPECT_EQ(r.error, nullptr);
      EXPECT_LE(std::fabs(r.value), FLT_MAX);
    } else {
      // Texts are compared, not pointers: a literal may have one copy per object file.
      EXPECT_TRUE(r.error == nullptr || std::strcmp(r.error, kOverflow) == 0 ||
                  std::strcmp(r.error, kTypeMismatch) == 0);
    }
  }
}

}  // namespace
}  // namespace vokar::test
