// SPDX-License-Identifier: MIT
#include "frontends/common/PlaybackPace.h"

#include <algorithm>

namespace vokar {

PlaybackPace::PlaybackPace(Clocks realStart, int speed) : realAnchor_(realStart) {
  setSpeed(speed, realStart);
}

Clocks PlaybackPace::recordedAt(Clocks real) const {
  // While paused, or before the real anchor, the recording stands at its own anchor and never runs
  // backwards.
  if (paused_ || real <= realAnchor_) return recordedAnchor_;
  return recordedAnchor_ + (real - realAnchor_) * speed_;
}

// The inverse of recordedAt: with both anchors 0 and speed 4, recorded 10 gives (10 + 3) / 4 = 3,
// where recordedAt is 12; at 2 it would be only 8.
Clocks PlaybackPace::realAt(Clocks recorded) const {
  if (paused_ || recorded == kNoDeadline) return kNoDeadline;
  if (recorded <= recordedAnchor_) return realAnchor_;
  // Rounded up, so that the recording has got there by then.
  return realAnchor_ + (recorded - recordedAnchor_ + speed_ - 1) / speed_;
}

void PlaybackPace::anchor(Clocks realNow) {
  // Must come before realAnchor_ moves, because recordedAt measures from the old one. While paused
  // only the real anchor advances, so resuming skips the paused time.
  recordedAnchor_ = recordedAt(realNow);
  realAnchor_ = std::max(realAnchor_, realNow);
}

void PlaybackPace::setSpeed(int speed, Clocks realNow) {
  // Counts the time so far at the old speed before it changes.
  anchor(realNow);
  // Doubling 8 stays at 8, and halving 1 gives 0, raised to 1, so realAt cannot divide by zero.
  speed_ = std::clamp(speed, kSpeeds.front(), kSpeeds.back());
}

void PlaybackPace::faster(Clocks realNow) {
  setSpeed(speed_ * 2, realNow);
}

void PlaybackPace::slower(Clocks realNow) {
  setSpeed(speed_ / 2, realNow);
}

void PlaybackPace::setPaused(bool paused, Clocks realNow) {
  anchor(realNow);
  paused_ = paused;
}

ViewerAction viewerActionOf(const KeyEvent& e) {
  if (!e.press) return ViewerAction::None;
  switch (e.key) {
    case Key::Char:
      switch (e.ch) {
        case ' ':
        case 'p':
        case 'P':
          return ViewerAction::PauseResume;
        case '+':
        case '=':
          return ViewerAction::Faster;
        case '-':
        case '_':
          return ViewerAction::Slower;
        case 'q':
        case 'Q':
          return ViewerAction::Stop;
        default:
          return ViewerAction::None;
      }
    case Key::Right:
    case Key::Up:
      return ViewerAction::Faster;
    case Key::Left:
    case Key::Down:
      return ViewerAction::Slower;
    case Key::Esc:
      return ViewerAction::Stop;
    default:
      return ViewerAction::None;
  }
}

ToneStart PacedTicker::tick() {
  // The acquire pairs with the release in set(), making the speed stored before it visible here.
  if (inner_ == nullptr || paused_.load(std::memory_order_acquire)) return {};
  ToneStart last;
  const int speed = speed_.load(std::memory_order_relaxed);
  // Stops early once the queue has run out; of several tones started in one call, only the last is
  // reported.
  for (int i = 0; i < speed && inner_->running(); ++i) {
    const ToneStart s = inner_->tick();
    if (s.started) last = s;
  }
  return last;
}

ToneOutput PacedTicker::output() const {
  if (inner_ == nullptr || paused_.load(std::memory_order_acquire)) return {};
  return inner_->output();
}

}  // namespace vokar
