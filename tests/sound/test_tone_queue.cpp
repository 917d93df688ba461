// SPDX-License-Identifier: MIT
// The tick handler on its own, and the queue shared with a consumer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sound/ToneQueue.h"

namespace vokar::test {
namespace {

// What the queue shows right after one tick. The defaulted comparison lets a whole run be checked
// as one vector.
struct TickView {
  bool started;
  int ticksLeft;
  int waitingNotes;
  bool running;
  int divisor;
  bool operator==(const TickView&) const = default;
};

// Lets a failed comparison print the fields by name; it sits in TickView's namespace so that the
// test library finds it by argument lookup.
std::ostream& operator<<(std::ostream& os, const TickView& v) {
  return os << "{started " << v.started << ", left " << v.ticksLeft << ", waiting "
            << v.waitingNotes << ", running " << v.running << ", divisor " << v.divisor << "}";
}

TEST(ToneQueueTick, EachItemSoundsItsTicksThenThePlayerStops) {
  ToneQueue q;
  q.push(ToneItem::make(ToneKind::note, 3, 880));
  q.push(ToneItem::make(ToneKind::gap, 2, 0));
  q.push(ToneItem::make(ToneKind::note, 1, 0));  // a pause
  // Two and not three, because gaps are left out of this count while a pause, a note of 0 Hz, is
  // included.
  EXPECT_EQ(q.waitingNotes(), 2);
  EXPECT_EQ(q.output().divisor, 0);
  ASSERT_TRUE(q.start());
  EXPECT_FALSE(q.start());  // starting a running player changes nothing

  // Sampled after each tick. The items last 3 + 2 + 1 = 6 ticks, and a seventh is needed to find
  // the queue empty and stop, hence seven rows. ticksLeft still includes the tick that has just
  // begun, so a fresh note shows its full 3.
  std::vector<TickView> got;
  while (q.running()) {
    const bool started = q.tick().started;
    got.push_back({started, q.ticksLeft(), q.waitingNotes(), q.running(), q.output().divisor});
  }
  const int a = 1193180 / 880;
  EXPECT_EQ(got, (std::vector<TickView>{
                     {true, 3, 1, true, a},  // the note starts on the first tick
                     {false, 2, 1, true, a},
                     {false, 1, 1, true, a},
                     {true, 2, 1, true, 0},  // its gap, silent
                     {false, 1, 1, true, 0},
                     {true, 1, 0, true, 0},    // the pause
                     {false, 0, 0, false, 0},  // nothing left: the player stops
                 }));
  // A stopped player's tick does nothing.
  EXPECT_FALSE(q.tick().started);
}

TEST(ToneQueueTick, ReportsWhatStartedForTheLog) {
  ToneQueue q;
  q.push(ToneItem::make(ToneKind::note, 262, 1047));
  q.push(ToneItem::make(ToneKind::gap, 37, 0));
  q.start();
  const ToneStart note = q.tick();
  EXPECT_TRUE(note.started && !note.gap);
  EXPECT_EQ(note.ticks, 262);
  EXPECT_EQ(note.hz, 1047);
  // The tick that started the note was the first of its 262, so 261 more pass without a start and
  // the one after them begins the gap.
  for (int i = 1; i < 262; ++i) ASSERT_FALSE(q.tick().started);
  const ToneStart gap = q.tick();
  EXPECT_TRUE(gap.started && gap.gap);
  EXPECT_EQ(gap.hz, 0);
}

TEST(ToneItem, DivisorIsWorkedOutWhenQueued) {
  EXPECT_EQ(ToneItem::make(ToneKind::note, 1, 440).divisor, 2711);
  EXPECT_EQ(ToneItem::make(ToneKind::note, 1, 65).divisor, 18356);
  // The quotient is cut off, not rounded: 1193180 / 7902 is about 150.997 and gives 150.
  EXPECT_EQ(ToneItem::make(ToneKind::note, 1, 7902).divisor, 150);
  // A frequency of zero has to be caught before the division.
  EXPECT_EQ(ToneItem::make(ToneKind::note, 1, 0).divisor, kSilentDivisor);
  EXPECT_EQ(ToneItem::make(ToneKind::gap, 1, 0).divisor, kSilentDivisor);
}

TEST(ToneQueueRing, WrapsAroundItsFixedRoom) {
  ToneQueue q;
  // Starting with nothing queued is fine here: no tick comes before the pushes, so the player has
  // no chance to stop.
  q.start();
  std::vector<int> heard;
  // The frequency doubles as a serial number, so what is heard shows both order and loss.
  int next = 1;
  for (std::size_t i = 0; i < ToneQueue::kCapacity; ++i)
    q.push(ToneItem::make(ToneKind::note, 1, static_cast<std::uint16_t>(next++)));
  EXPECT_TRUE(q.full());
  // Drain and refill past the end of the ring three times over.
  while (next <= 150) {
    // One-tick items make each tick start a new one, which frees one place for the push below and
    // keeps the ring full.
    const ToneStart s = q.tick();
    ASSERT_TRUE(s.started);
    heard.push_back(s.hz);
    q.push(ToneItem::make(ToneKind::note, 1, static_cast<std::uint16_t>(next++)));
  }
  while (q.running())
    if (const ToneStart s = q.tick(); s.started) heard.push_back(s.hz);
  ASSERT_EQ(heard.size(), 150u);
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], static_cast<int>(i + 1));
  EXPECT_EQ(q.highWater(), ToneQueue::kCapacity);
}

// The consumer ticking on a thread of its own, as an audio callback does.
class Consumer {
 public:
  explicit Consumer(ToneQueue& q) : q_(q) {
    heard_.reserve(kMax);
    // Started last, once the buffer is reserved, because run() uses the other members from its
    // first moment.
    thread_ = std::thread([this] { run(); });
  }
  ~Consumer() { stop(); }
  // Can be called twice, as when a test stops the consumer and the destructor follows; joinable()
  // is false the second time.
  void stop() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Read this and startsAfterFlush() after stop(): both are plain data written by the thread, and
  // the join is what makes them visible here.
  const std::vector<int>& heard() const { return heard_; }
  int startsAfterFlush() const { return startsAfterFlush_; }
  std::atomic<bool> flushed{false};

 private:
  static constexpr std::size_t kMax = 200000;
  void run() {
    while (!quit_) {
      if (!q_.running()) continue;
      // Read before the tick, so a start counts against the flush just when the flush had returned
      // before that tick began. Read afterwards, it could blame a tick that ran ahead of the
      // flush.
      const bool afterFlush = flushed.load();
      const ToneStart s = q_.tick();
      if (!s.started) continue;
      if (afterFlush) ++startsAfterFlush_;
      if (heard_.size() < kMax) heard_.push_back(s.hz);
    }
  }
  ToneQueue& q_;
  std::vector<int> heard_;
  int startsAfterFlush_ = 0;
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

TEST(ToneQueueThreads, EveryItemIsHeardOnceAndInOrder) {
  ToneQueue q;
  Consumer consumer(q);
  constexpr int kItems = 20000;
  for (int i = 0; i < kItems; ++i) {
    while (q.full()) {
      // A full queue with an idle player would not drain, and this loop would spin for good.
      q.start();
      std::this_thread::yield();
    }
    // Items of one to three ticks, notes and gaps mixed, the player left to
    // fall idle and be restarted as it may.
    const auto kind = i % 3 == 0 ? ToneKind::gap : ToneKind::note;
    // Gaps get a number in the frequency field too, so the consumer can log them in sequence. With
    // 20000 items the numbers run from 1 to 20000 without repeating and fit 16 bits.
    q.push(ToneItem::make(kind, static_cast<std::uint16_t>(1 + i % 3),
                          static_cast<std::uint16_t>(1 + i % 60000)));
    if (i % 7 == 0) q.start();
  }
  q.start();
  while (q.running()) std::this_thread::yield();
  consumer.stop();
  ASSERT_EQ(consumer.heard().size(), static_cast<std::size_t>(kItems));
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(consumer.heard()[i], 1 + i % 60000) << "item " << i;
  EXPECT_EQ(q.waitingNotes(), 0);
  EXPECT_EQ(q.size(), 0u);
}

TEST(ToneQueueThreads, FlushSilencesAtOnceWhileTheConsumerTicks) {
  // Repeated because each round lets the flush meet the consumer at a different point of its tick.
  for (int round = 0; round < 50; ++round) {
    ToneQueue q;
    Consumer consumer(q);
    for (std::size_t i = 0; i < ToneQueue::kCapacity; ++i)
      q.push(ToneItem::make(ToneKind::note, 50, 440));
    q.start();
    while (q.size() == ToneQueue::kCapacity) std::this_thread::yield();
    // The wait above has seen an item leave the queue, so the consumer is already ticking when the
    // flush comes.
    q.flush();
    // Set after flush() returns, so ticks that overlap the flush are not counted. The checks below
    // still run against a live consumer, and a tick in progress must not bring back the divisor or
    // the counts.
    consumer.flushed = true;
    EXPECT_FALSE(q.running());
    EXPECT_EQ(q.output().divisor, 0);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.waitingNotes(), 0);
    EXPECT_EQ(q.ticksLeft(), 0);
    // Give the consumer time to misbehave.
    for (int i = 0; i < 100; ++i) std::this_thread::yield();
    consumer.stop();
    ASSERT_EQ(consumer.startsAfterFlush(), 0) << "round " << round;
    EXPECT_FALSE(q.running());
  }
}

}  // namespace
}  // namespace vokar::test
