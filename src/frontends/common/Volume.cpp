// SPDX-License-Identifier: MIT
#include "frontends/common/Volume.h"

#include <algorithm>
#include <cmath>

namespace vokar {

namespace {

constexpr float kFullVolumeGain = 0.25f;

}  // namespace

double volumeDecibels(int volume) {
  constexpr double kRangeDb = 40.0;
  // Volume 60 gives -40 * 40 / 99, about -16.2 dB.
  return -kRangeDb * (100 - std::clamp(volume, 1, 100)) / 99.0;
}

float volumeGain(int volume) {
  // Silence needs its own case: volumeDecibels clamps 0 to 1, which would still sound.
  if (volume <= 0) return 0.0f;
  return static_cast<float>(kFullVolumeGain * std::pow(10.0, volumeDecibels(volume) / 20.0));
}

}  // namespace vokar
