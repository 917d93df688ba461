// SPDX-License-Identifier: MIT
// The renderer on its own: the tick grid it keeps from the sample clock, and
// the wave it draws for the items it takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "CaptureAnalysis.h"
#include "TuneItems.h"
#include "frontends/audio/ToneRenderer.h"

namespace vokar::test {
namespace {

constexpr float kAmp = 0.2f;
constexpr double kPeak = kAmp * 32767.0;

// The samples a tick of number k needs: k * 2048 timer clocks, rounded up.
std::int64_t samplesThroughTick(std::int64_t k, std::int64_t rate) {
  return (k * 2048 * rate + kClocksPerSecond - 1) / kClocksPerSecond;
}

std::vector<std::int16_t> renderAll(ToneRenderer& r, std::size_t n, std::size_t chunk = 512) {
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; i += chunk) r.render(out.data() + i, std::min(chunk, n - i));
  return out;
}

class TickGrid : public ::testing::TestWithParam<int> {};

// Every one of a whole song's ticks falls in the sample its exact time falls
// in: the grid neither drifts nor loses a tick over 19,111 of them.
TEST_P(TickGrid, EveryTickOfAWholeSongLandsOnItsExactSample) {
  const int rate = GetParam();
  constexpr long kTicks = 19111;
  ListTicker ticker({{false, static_cast<std::uint16_t>(kTicks - 1), 2712}});  // then the stop tick
  ticker.start();
  ToneRenderer r(rate, kAmp);
  r.setTicker(&ticker);
  std::int16_t sample = 0;
  long wrong = 0;
  std::int64_t n = 0;
  for (; ticker.ticks() < kTicks; ++n) {
    r.render(&sample, 1);
    // After samples 0..n the ticks whose times lie in (0, n + 1] have run.
    const long due = static_cast<long>((n + 1) * kClocksPerSecond / (2048 * std::int64_t{rate}));
    if (ticker.ticks() != due) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(n, samplesThroughTick(kTicks, rate));
  EXPECT_FALSE(r.ticking());
}

// The buffers SDL asks for are of no account: any chunking gives the same
// samples as one sample at a time.
TEST_P(TickGrid, BufferSizesDoNotChangeTheSamples) {
  const int rate = GetParam();
  const std::vector<Item> items = halfSongItems();
  const std::size_t n = static_cast<std::size_t>(samplesThroughTick(totalTicks(items) + 2, rate));
  ListTicker a(items);
  ListTicker b(items);
  a.start();
  b.start();
  ToneRenderer ra(rate, kAmp);
  ToneRenderer rb(rate, kAmp);
  ra.setTicker(&a);
  rb.setTicker(&b);
  const std::vector<std::int16_t> one = renderAll(ra, n, 1);
  std::vector<std::int16_t> mixed(n);
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = std::min<std::size_t>(1 + rng() % 1500, n - i);
    rb.render(mixed.data() + i, len);
    i += len;
  }
  EXPECT_EQ(one, mixed);
  EXPECT_TRUE(a.finished());
}

// The half song drawn straight from the renderer: each note starts and ends
// within a sample of its exact time, counted from the sample where the player
// was first seen running; each pitch is the divisor's.
TEST_P(TickGrid, HalfSongNotesStartOnTimeAtTheirPitch) {
  const int rate = GetParam();
  const std::vector<Item> items = halfSongItems();
  ListTicker ticker(items);
  ToneRenderer r(rate, kAmp);
  r.setTicker(&ticker);
  const std::size_t lead = 1000;  // idle samples before the player starts
  std::vector<std::int16_t> x = renderAll(r, lead, 333);
  ticker.start();
  const std::vector<std::int16_t> rest =
      renderAll(r, static_cast<std::size_t>(samplesThroughTick(totalTicks(items) + 2, rate)));
  x.insert(x.end(), rest.begin(), rest.end());
  ASSERT_TRUE(ticker.finished());
  // The first item starts on the first tick after the start.
  const double firstStart = lead + 2048.0 * rate / kClocksPerSecond;
  const CaptureReport rep = compareCapture(x, rate, kPeak, items, firstStart);
  ASSERT_TRUE(rep.matched) << rep.sounds << " sounds for " << rep.notes << " notes";
  std::printf("%d Hz: worst start %.3f samples, worst pitch %.4f %%, length %.3f samples\n", rate,
              rep.worstStart, rep.worstHzPct, rep.lengthError);
  EXPECT_LE(rep.worstStart, 1.0);
  EXPECT_LE(rep.worstHzPct, 0.5);
  EXPECT_LE(rep.lengthError, 1.0);
  EXPECT_LE(rep.peak, kPeak + 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, TickGrid, ::testing::Values(44100, 48000, 22050),
                         ::testing::PrintToStringParamName());

std::vector<double> zeroCrossings(const std::vector<std::int16_t>& x, std::size_t from,
                                  std::size_t to) {
  std::vector<double> c;
  for (std::size_t j = from; j + 1 < to; ++j) {
    if ((x[j] >= 0) != (x[j + 1] >= 0)) {
      c.push_back(static_cast<double>(j) + double(x[j]) / (double(x[j]) - double(x[j + 1])));
    }
  }
  return c;
}

// Silent items give exact silence whichever divisor stands for them, the
// queue's 0 or the speaker's inaudible 18, and a tone's wave has no DC.
TEST(ToneRenderer, SilenceIsExactAndTheWaveHasNoDc) {
  for (std::uint16_t silent : {std::uint16_t{0}, std::uint16_t{18}}) {
    SCOPED_TRACE(silent);
    // 1000 ticks of A (2712 -> 440 Hz), 500 silent, then the player stops.
    ListTicker ticker({{false, 1000, 2712}, {false, 500, 0}}, silent);
    ticker.start();
    ToneRenderer r(48000, kAmp);
    r.setTicker(&ticker);
    const std::vector<std::int16_t> x = renderAll(r, 48000 * 3);
    const std::size_t toneEnd = static_cast<std::size_t>(samplesThroughTick(1001, 48000));
    // Whole cycles of the tone average to nothing.
    const std::vector<double> c = zeroCrossings(x, 1000, toneEnd - 100);
    ASSERT_GE(c.size(), 100u);
    const std::size_t from = static_cast<std::size_t>(std::ceil(c[1]));
    const std::size_t to = static_cast<std::size_t>(std::ceil(c[c.size() - 1 - (c.size() % 2)]));
    double sum = 0;
    for (std::size_t j = from; j < to; ++j) sum += x[j];
    EXPECT_LT(std::abs(sum / double(to - from)), kPeak * 0.01);
    long nonzero = 0;
    for (std::size_t j = toneEnd + 2; j < x.size(); ++j) nonzero += x[j] != 0;
    EXPECT_EQ(nonzero, 0);
    EXPECT_FALSE(r.ticking());
  }
}

// Two notes played legato: the wave goes on through the change of pitch, so
// the half period across it lies between the two notes' half periods (a wave
// started afresh would cut one short).
TEST(ToneRenderer, PhaseCarriesAcrossItems) {
  const int rate = 48000;
  // 2712 -> 440 Hz, then 1355 -> 880 Hz and back; the lengths put each
  // change in mid half-period.
  ListTicker ticker({{false, 301, 2712}, {false, 307, 1355}, {false, 299, 2712}});
  ticker.start();
  ToneRenderer r(rate, kAmp);
  r.setTicker(&ticker);
  const std::vector<std::int16_t> x = renderAll(r, rate * 2);
  const std::vector<double> c =
      zeroCrossings(x, 10, static_cast<std::size_t>(samplesThroughTick(908, rate)) - 10);
  const double lowHalf = 2712.0 / 2 * rate / kClocksPerSecond;
  const double highHalf = 1355.0 / 2 * rate / kClocksPerSecond;
  int tooShort = 0;
  int tooLong = 0;
  for (std::size_t k = 1; k < c.size(); ++k) {
    const double h = c[k] - c[k - 1];
    if (h < highHalf - 0.2) ++tooShort;
    if (h > lowHalf + 0.2) ++tooLong;
  }
  EXPECT_EQ(tooShort, 0);
  EXPECT_EQ(tooLong, 0);
}

// The beep: about 800 Hz for a quarter of a second, on its own or on top of
// a tone, never louder than the two waves' peaks together.
TEST(ToneRenderer, BeepSoundsAQuarterSecondAt800Hz) {
  const int rate = 44100;
  ToneRenderer r(rate, kAmp);
  r.requestBeep();
  const std::vector<std::int16_t> x = renderAll(r, rate);
  const std::vector<Sounding> s = findSoundings(x, kPeak, rate);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0].off - s[0].on, rate / 4.0, 1.5);
  EXPECT_NEAR(s[0].hz, kClocksPerSecond / 1491.0, kClocksPerSecond / 1491.0 * 0.005);

  ListTicker ticker({{false, 400, 2712}});
  ticker.start();
  ToneRenderer both(rate, kAmp);
  both.setTicker(&ticker);
  std::vector<std::int16_t> y = renderAll(both, 2000);
  both.requestBeep();
  const std::vector<std::int16_t> rest = renderAll(both, rate / 2);
  y.insert(y.end(), rest.begin(), rest.end());
  double peak = 0;
  bool louder = false;
  for (std::int16_t v : y) {
    peak = std::max(peak, std::abs(double(v)));
    louder = louder || std::abs(double(v)) > kPeak * 1.5;
  }
  EXPECT_TRUE(louder);  // the beep is mixed in, not replacing the tone
  EXPECT_LE(peak, 2 * kPeak + 1);
}

// A ticker that must not be touched.
class ForbiddenTicker : public ToneTicker {
 public:
  bool running() const override {
    ++touched;
    return true;
  }
  ToneStart tick() override {
    ++touched;
    return {};
  }
  ToneOutput output() const override {
    ++touched;
    return {2712};
  }
  mutable int touched = 0;
};

// Cut at the program's end: the tone stops within the sample, and once the
// ticker is taken away the audio thread never reaches it again.
TEST(ToneRenderer, CutSilencesAtOnceAndLetsTheTickerGo) {
  ListTicker ticker({{false, 5000, 2712}});
  ticker.start();
  ToneRenderer r(48000, kAmp);
  r.setTicker(&ticker);
  renderAll(r, 4800);
  r.cut();
  ForbiddenTicker gone;
  r.setTicker(&gone);
  r.setTicker(nullptr);
  const std::vector<std::int16_t> after = renderAll(r, 4800);
  long nonzero = 0;
  for (std::size_t j = 1; j < after.size(); ++j) nonzero += after[j] != 0;
  EXPECT_EQ(nonzero, 0);
  EXPECT_EQ(gone.touched, 0);
}

}  // namespace
}  // namespace vokar::test
