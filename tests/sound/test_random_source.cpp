// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>

#include "frontends/sim/VirtualMachine.h"
#include "sound/RandomSource.h"

namespace vokar::test {
namespace {

// Hundredths of a second since midnight, so centis(12, 0, 0, 50) is 4320050. The parts are not
// checked against their ranges.
int centis(int h, int m, int s, int hs) {
  return ((h * 60 + m) * 60 + s) * 100 + hs;
}

struct Deal {
  float a, b, c, d;
};

// The four draws must stay in this order, since each one advances the seed the next is computed
// from. With a value below 1, floorTimes(v, k) gives 0 to k - 1, so a falls in 2-3, b in 3-6, c in
// 1-5 and d in 2-8.
Deal draw(RandomSource& r) {
  Deal out{};
  out.a = static_cast<float>(RandomSource::floorTimes(r.nextRandom(), 2) + 2);
  out.b = static_cast<float>(RandomSource::floorTimes(r.nextRandom(), 4) + 3);
  out.c = static_cast<float>(RandomSource::floorTimes(r.nextRandom(), 5) + 1);
  out.d = static_cast<float>(RandomSource::floorTimes(r.nextRandom(), 7) + 2);
  return out;
}

TEST(RandomSource, FirstDrawsFromTheStartSeed) {
  RandomSource r;
  const std::array<std::uint32_t, 5> seeds = {0xB49EC3, 0x888E7A, 0x945B55, 0x4A20C4, 0x4D4C77};
  const std::array<float, 5> values = {0.70554751f, 0.53342402f, 0.57951862f, 0.28956246f,
                                       0.30194801f};
  for (int i = 0; i < 5; ++i) {
    const float v = r.nextRandom();
    EXPECT_EQ(r.seed(), seeds[i]) << i;
    // Exact equality holds because a 24-bit seed fits a float's mantissa and dividing by 2^24
    // changes just the exponent.
    EXPECT_EQ(v, static_cast<float>(seeds[i]) / 16777216.0f);
    EXPECT_NEAR(v, values[i], 1e-8);
  }
}

TEST(RandomSource, WorkedExampleAtNoonAndAHalfSecond) {
  VirtualMachine vm;
  vm.setStartTime(centis(12, 0, 0, 50));
  EXPECT_EQ(secondsSinceMidnight(vm), 43200.5f);
  RandomSource r;  // the start seed's low byte is 0x00, as at the first deal
  r.seedFromClock(vm);
  EXPECT_EQ(r.seed(), 0x58F500u);
  const std::array<std::uint32_t, 4> seeds = {0xCCBFC3, 0x042B7A, 0xD58455, 0x6AA5C4};
  Deal deal{};
  // The draws of draw() unrolled, so that the seed can be checked after each one. The three arrays
  // run in parallel, in the order a, b, c, d.
  float* fields[] = {&deal.a, &deal.b, &deal.c, &deal.d};
  const int ks[] = {2, 4, 5, 7};
  const int offsets[] = {2, 3, 1, 2};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = static_cast<float>(RandomSource::floorTimes(r.nextRandom(), ks[i]) + offsets[i]);
    EXPECT_EQ(r.seed(), seeds[i]);
  }
  // 0xCCBFC3 / 2^24 is about 0.7998; doubled and floored it gives 1, and the offset 2 makes 3. The
  // last, 0x6AA5C4, is about 0.4166; times 7 is 2.92, floored 2, plus 2 makes 4.
  EXPECT_EQ(deal.a, 3);
  EXPECT_EQ(deal.b, 3);
  EXPECT_EQ(deal.c, 5);
  EXPECT_EQ(deal.d, 4);
  // A reseed keeps this byte, so seeding a second deal at the same clock time would give 0x58F5C4
  // instead of 0x58F500.
  EXPECT_EQ(r.seed() & 0xFF, 0xC4u);
}

TEST(RandomSource, MidnightClearsTheMiddleBits) {
  VirtualMachine vm;
  vm.setStartTime(0);
  RandomSource r;
  r.seedFromClock(vm);
  EXPECT_EQ(r.seed(), 0u);
  const Deal deal = draw(r);
  EXPECT_EQ(deal.a, 3);
  EXPECT_EQ(deal.b, 4);
  EXPECT_EQ(deal.c, 1);
  EXPECT_EQ(deal.d, 6);
}

TEST(RandomSource, ReseedKeepsTheLowByte) {
  RandomSource r(0xABCDEF);
  r.reseed(0.0);
  EXPECT_EQ(r.seed(), 0x0000EFu);
  // Doubles sharing their upper 32 bits give the same middle bits.
  r.reseed(43200.5);
  const std::uint32_t first = r.seed();
  // Near 43200 neighbouring doubles lie about 7.3e-12 apart, so adding 1e-9 does change the
  // number, but just in its lower 32 bits.
  r.reseed(43200.5 + 1e-9);
  EXPECT_EQ(r.seed(), first);
}

TEST(RandomSource, LowByteFollowsItsOwnCycle) {
  for (std::uint32_t upper : {0x000000u, 0x123400u, 0xFFFF00u}) {
    RandomSource r(upper);
    for (int i = 0; i < 4; ++i) r.nextRandom();
    EXPECT_EQ(r.seed() & 0xFF, 0xC4u);
  }
}

TEST(RandomSource, LargestValueKeepsDInRange) {
  // One step below 1, the highest value a 24-bit seed can give. Even rounded to float, 7 times it
  // is 7 - 2^-21, which floors to 6 and not 7.
  const float largest = 16777215.0f / 16777216.0f;
  EXPECT_LT(largest, 1.0f);
  for (int k : {2, 4, 5, 7}) {
    EXPECT_EQ(RandomSource::floorTimes(largest, k), k - 1) << k;
    EXPECT_EQ(RandomSource::floorTimes(0.0f, k), 0) << k;
  }
}

TEST(Clock, LastHundredthOfTheDay) {
  VirtualMachine vm;
  vm.setStartTime(centis(23, 59, 59, 99));
  // Floats of this size are 1/128 apart, so .99 lands on 127/128 = .9921875 and stays short of
  // 86400.
  EXPECT_EQ(secondsSinceMidnight(vm), 86399.9921875f);
}

TEST(Clock, VirtualTimeOfDayAdvancesAndWraps) {
  VirtualMachine vm;
  vm.setStartTime(centis(23, 59, 59, 99));
  // The integer division may drop a remainder; the extra clock makes sure the step still crosses
  // into the next hundredth, which is midnight.
  vm.setStepCost(kClocksPerSecond / 100 + 1);  // a little over one hundredth
  vm.stepTaken();
  const TimeOfDay t = vm.timeOfDay();
  EXPECT_EQ(t.hours, 0);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(t.hundredths, 0);
}

}  // namespace
}  // namespace vokar::test
