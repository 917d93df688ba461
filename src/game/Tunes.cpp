// SPDX-License-Identifier: MIT
#include "game/Melodies.h"
#include "game/Phases.h"

namespace vokar {

namespace {
// Each entry of strings must be a valid index into kStrings. The strings play in array order, all
// inside one enter/leave pair.
template <std::size_t N>
void playStrings(Steps& steps, const std::array<int, N>& strings) {
  steps.enter();
  for (int i : strings) steps.melody(melodies::kStrings[static_cast<std::size_t>(i)]);
  steps.leave();
}
}  // namespace

void openingPhrase(Steps& steps) {
  playStrings(steps, melodies::kOpeningPhrase);
}

void middlePhrase(Steps& steps) {
  playStrings(steps, melodies::kMiddlePhrase);
}

void closingPhrase(Steps& steps) {
  playStrings(steps, melodies::kClosingPhrase);
}

// Each phrase enters and leaves by itself, so its strings run two levels deep here; leave comes
// last to match the outer enter.
void halfSong(Steps& steps) {
  steps.enter();
  openingPhrase(steps);
  middlePhrase(steps);
  steps.leave();
}

void wholeSong(Steps& steps) {
  steps.enter();
  openingPhrase(steps);
  middlePhrase(steps);
  closingPhrase(steps);
  steps.leave();
}

}  // namespace vokar
