// SPDX-License-Identifier: MIT
// Watching a recording: the recording's clock against the real one at each
// speed and through pauses, what the viewer's keys do, and the tone queue
// ticked at the recording's pace.
#include <gtest/gtest.h>

#include "TuneItems.h"
#include "frontends/common/PlaybackPace.h"

namespace vokar::test {
namespace {

constexpr Clocks kSecond = kClocksPerSecond;

TEST(PlaybackPace, TheRecordingRunsAtItsSpeedAndStandsStillWhilePaused) {
  PlaybackPace pace(5 * kSecond);  // the replay started 5 s into the program
  EXPECT_EQ(pace.recordedAt(5 * kSecond), 0);
  EXPECT_EQ(pace.recordedAt(7 * kSecond), 2 * kSecond);
  pace.setPaused(true, 7 * kSecond);
  EXPECT_EQ(pace.recordedAt(60 * kSecond), 2 * kSecond);
  EXPECT_EQ(pace.realAt(3 * kSecond), kNoDeadline);
  pace.setPaused(false, 60 * kSecond);
  EXPECT_EQ(pace.recordedAt(61 * kSecond), 3 * kSecond);
  pace.faster(61 * kSecond);
  pace.faster(61 * kSecond);
  EXPECT_EQ(pace.speed(), 4);
  EXPECT_EQ(pace.recordedAt(62 * kSecond), 7 * kSecond);
  EXPECT_EQ(pace.realAt(11 * kSecond), 63 * kSecond);
  pace.faster(62 * kSecond);
  pace.faster(62 * kSecond);
  EXPECT_EQ(pace.speed(), 8);
  pace.slower(62 * kSecond);
  pace.slower(62 * kSecond);
  pace.slower(62 * kSecond);
  pace.slower(62 * kSecond);
  EXPECT_EQ(pace.speed(), 1);
  EXPECT_EQ(pace.recordedAt(63 * kSecond), 8 * kSecond);
  // The real moment a wait ends has the recording at or past its deadline,
  // at every speed, however the clocks divide.
  for (const int speed : PlaybackPace::kSpeeds) {
    PlaybackPace p(12345, speed);
    for (Clocks t = 0; t < 50000; t += 997) EXPECT_GE(p.recordedAt(p.realAt(t)), t);
  }
}

TEST(PlaybackPace, OnlyTheViewersOwnKeysDoAnything) {
  struct Case {
    KeyEvent key;
    ViewerAction action;
  };
  const Case cases[] = {
      {charKey(' ', ' '), ViewerAction::PauseResume},
      {charKey('p', 'p'), ViewerAction::PauseResume},
      {charKey('+', '=', kModShift), ViewerAction::Faster},
      {specialKey(Key::Right), ViewerAction::Faster},
      {charKey('-', '-'), ViewerAction::Slower},
      {specialKey(Key::Left), ViewerAction::Slower},
      {specialKey(Key::Esc, 0, true, 27), ViewerAction::Stop},
      {charKey('q', 'q'), ViewerAction::Stop},
      // The game's own keys are not the viewer's either.
      {charKey('1', '1'), ViewerAction::None},
      {charKey('0', '0'), ViewerAction::None},
      {specialKey(Key::F1), ViewerAction::None},
      {specialKey(Key::F10), ViewerAction::None},
      {specialKey(Key::Enter, 0, true, 13), ViewerAction::None},
      {charKey(' ', ' ', 0, false), ViewerAction::None},  // a release
      {specialKey(Key::None), ViewerAction::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(viewerActionOf(c.key), c.action)
        << "key " << static_cast<int>(c.key.key) << " ch " << int{c.key.ch};
}

TEST(PlaybackPace, TheTunesKeepThePaceAndHoldTheirNoteWhilePaused) {
  ListTicker tune({{false, 10, 2712}, {false, 30, 1000}});
  tune.start();
  PacedTicker paced;
  paced.attach(&tune);
  paced.set(4, false);
  paced.tick();  // the first note starts
  EXPECT_EQ(tune.ticks(), 4);
  EXPECT_EQ(paced.output().divisor, 2712);
  paced.tick();
  paced.tick();  // 12 ticks: the second note has started
  EXPECT_EQ(paced.output().divisor, 1000);
  paced.set(1, true);
  for (int i = 0; i < 100; ++i) paced.tick();
  EXPECT_EQ(tune.ticks(), 12);
  EXPECT_EQ(paced.output().divisor, 0);  // silent while paused
  EXPECT_TRUE(paced.running());
  paced.set(8, false);
  EXPECT_EQ(paced.output().divisor, 1000);
  for (int i = 0; i < 10 && paced.running(); ++i) paced.tick();
  // The tune ends on its own last tick, not a tick of the pace later.
  EXPECT_TRUE(tune.finished());
  EXPECT_EQ(tune.ticks(), 41);
}

}  // namespace
}  // namespace vokar::test
