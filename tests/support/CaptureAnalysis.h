// SPDX-License-Identifier: MIT
// Reads a rendered tune back: where each sound starts and stops (to a
// fraction of a sample) and the pitch of its wave, then compares them with
// the items that were played. Shared by the tests and bench/audio_capture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TuneItems.h"

namespace vokar::test {

struct Sounding {
  double on = 0;   // the instant the sound starts, in samples
  double off = 0;  // the instant it stops
  double hz = 0;   // from the zero crossings between
};

// The sounds of `x`: runs of samples above a quarter of `peak`, apart from
// one another by at least `minSilence` quiet samples (the wave itself passes
// zero for a sample or two at every edge).
inline std::vector<Sounding> findSoundings(const std::vector<std::int16_t>& x, double peak,
                                           int rate, int minSilence = 8) {
  std::vector<Sounding> found;
  const double quarter = peak / 4;
  auto mag = [&](std::size_t i) { return std::abs(static_cast<double>(x[i])); };
  std::size_t i = 0;
  const std::size_t n = x.size();
  while (i < n) {
    while (i < n && mag(i) <= quarter) ++i;
    if (i >= n) break;
    std::size_t begin = i;
    std::size_t end = i;  // last loud sample
    std::size_t quiet = 0;
    for (std::size_t j = i; j < n && quiet < static_cast<std::size_t>(minSilence); ++j) {
      if (mag(j) > quarter) {
        end = j;
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    i = end + 1;
    Sounding s;
    // Silence is exact zeros, so a sound's first and last non-zero samples
    // hold the band-limited step into and out of it; the step's sub-sample
    // time follows from their size alone, whatever the wave does next to it.
    std::size_t first = begin;
    while (first > 0 && x[first - 1] != 0) --first;
    std::size_t last = end;
    while (last + 1 < n && x[last + 1] != 0) ++last;
    const double m0 = std::min(mag(first) / peak, 1.0);
    s.on = m0 <= 0.5 ? static_cast<double>(first) + 1 - std::sqrt(2 * m0)
                     : static_cast<double>(first) - 1 + std::sqrt(2 * (1 - m0));
    const double m1 = std::min(mag(last) / peak, 1.0);
    s.off = m1 <= 0.5 ? static_cast<double>(last) - 1 + std::sqrt(2 * m1)
                      : static_cast<double>(last) + 1 - std::sqrt(2 * (1 - m1));
    const std::size_t a = first;
    const std::size_t b = last;
    // Zero crossings well inside the sound.
    std::vector<double> crossings;
    for (std::size_t j = a + 2; j + 3 < b; ++j) {
      const bool up = x[j] >= 0;
      if (up == (x[j + 1] >= 0)) continue;
      const double v0 = x[j];
      const double v1 = x[j + 1];
      crossings.push_back(static_cast<double>(j) + v0 / (v0 - v1));
    }
    if (crossings.size() >= 3) {
      const double span = crossings.back() - crossings.front();
      s.hz = (static_cast<double>(crossings.size() - 1) / 2) / (span / rate);
    }
    found.push_back(s);
  }
  return found;
}

struct CaptureReport {
  bool matched = false;  // as many sounds as sounding notes
  std::size_t sounds = 0;
  std::size_t notes = 0;
  double worstStart = 0;      // samples, over every note start and note end
  std::size_t firstLate = 0;  // the first note more than a sample off, or `notes`
  double worstHzPct = 0;      // per cent
  double lengthError = 0;     // samples, first start to last end
  double peak = 0;            // largest sample magnitude
};

// Compares the sounds of `x` with `items`. Note starts are taken relative to
// the first one unless `firstStart` (in samples) is given.
inline CaptureReport compareCapture(const std::vector<std::int16_t>& x, int rate, double peak,
                                    const std::vector<Item>& items, double firstStart = -1) {
  CaptureReport r;
  for (std::int16_t v : x) r.peak = std::max(r.peak, std::abs(static_cast<double>(v)));
  const std::vector<Sounding> sounds = findSoundings(x, peak, rate);
  const double samplesPerTick = 2048.0 * rate / 1193182.0;
  struct Expected {
    double on, off, hz;
  };
  std::vector<Expected> expected;
  long t = 0;
  for (const Item& item : items) {
    if (item.divisor != 0) {
      expected.push_back(
          {t * samplesPerTick, (t + item.ticks) * samplesPerTick, 1193182.0 / item.divisor});
    }
    t += item.ticks;
  }
  r.sounds = sounds.size();
  r.notes = expected.size();
  r.matched = r.sounds == r.notes && r.notes > 0;
  if (!r.matched) return r;
  const double origin = firstStart >= 0 ? firstStart : sounds.front().on;
  r.firstLate = r.notes;
  for (std::size_t k = 0; k < sounds.size(); ++k) {
    if (r.firstLate == r.notes && std::abs(sounds[k].on - origin - expected[k].on) > 1) {
      r.firstLate = k;
    }
    r.worstStart = std::max(r.worstStart, std::abs(sounds[k].on - origin - expected[k].on));
    r.worstStart = std::max(r.worstStart, std::abs(sounds[k].off - origin - expected[k].off));
    const double pct = 100 * std::abs(sounds[k].hz - expected[k].hz) / expected[k].hz;
    r.worstHzPct = std::max(r.worstHzPct, pct);
  }
  const double measured = sounds.back().off - sounds.front().on;
  r.lengthError = std::abs(measured - (expected.back().off - expected.front().on));
  return r;
}

}  // namespace vokar::test
