// SPDX-License-Identifier: MIT
// The tone queue between the melody player (the producer, on the game thread)
// and the tick (the consumer, on the audio thread or driven by the clock).
//
// Threading contract. One producer thread calls push(), start(), flush() and
// the producer-side readers; one consumer calls tick(). running() and output()
// may be called from any thread. No call allocates or takes a lock; tick() is
// wait-free.
//
// - Items: the producer fills a slot, then publishes it by raising the item
//   count (seq_cst); the consumer reads the count (acquire or stronger) before
//   it reads the slot and lowers the count (release) after, so it never sees
//   half an item and the producer never overwrites a slot still being read.
// - waitingNotes is raised before the item that it counts is published, so the
//   consumer's decrement can never run ahead of it.
// - When the consumer takes an item it stores ticksLeft before it lowers
//   waitingNotes (release); a producer that reads waitingNotes (acquire) and
//   then ticksLeft therefore never pairs a new waitingNotes with a stale
//   ticksLeft. waitingNotes only falls between the producer's pushes, so the
//   pair can show "almost done" late, never early.
// - Who owns the ring's read position is decided by one state word. Idle: the
//   producer owns everything; only start() leaves Idle, save for the
//   consumer's recovery described last.
//   Running: the consumer may tick. Ticking: a tick is in progress; the
//   consumer claims it from Running by compare-and-swap and gives it back as
//   Running, or as Idle when the queue has run dry. flush() claims Idle or
//   Running as Flushing by compare-and-swap and, should a tick be in progress,
//   waits out that one tick (a handful of loads and stores) before it empties
//   the ring; it leaves the queue Idle. From the moment flush() returns no
//   item sounds and no tick takes one.
// - The consumer's fall to Idle and the producer's start race when the last
//   item has sounded just as a new one is queued. Both sides use seq_cst there:
//   the consumer re-reads the count after it has published Idle and takes the
//   new item itself if it wins the state back (and the queue still holds it);
//   otherwise the producer's start() finds Idle and starts the player. No
//   item is stranded.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Machine.h"

namespace vokar {

enum class ToneKind : std::uint8_t { note, gap };

// The tone channel counts its divisor from this clock (the timer's nominal
// 1193180, as the PC's own sound routines use it).
inline constexpr std::uint32_t kToneClock = 1193180;
// A silent item loads a divisor whose tone lies far above hearing, so that the
// speaker need not be switched between items.
inline constexpr std::uint16_t kSilentDivisor = 18;

struct ToneItem {
  ToneKind kind = ToneKind::note;
  std::uint16_t ticks = 0;    // at least 1
  std::uint16_t divisor = 0;  // kToneClock / hz, or kSilentDivisor for silence
  std::uint16_t hz = 0;       // kept for the simulator's tone log; 0 for silence

  static ToneItem make(ToneKind kind, std::uint16_t ticks, std::uint16_t hz) {
    ToneItem item;
    item.kind = kind;
    item.ticks = ticks;
    item.hz = hz;
    item.divisor = hz == 0 ? kSilentDivisor : static_cast<std::uint16_t>(kToneClock / hz);
    return item;
  }
};

class ToneQueue final : public ToneTicker {
 public:
  static constexpr std::size_t kCapacity = 38;

  ToneQueue() = default;
  ToneQueue(const ToneQueue&) = delete;
  ToneQueue& operator=(const ToneQueue&) = delete;

  // Producer side.
  bool full() const { return count_.load(std::memory_order_acquire) >= kCapacity; }
  // Appends one item; the caller has made sure the queue is not full.
  void push(const ToneItem& item);
  // Starts an idle player; false if it was already running.
  bool start();
  // Drops every queued item and silences the tone at once.
  void flush();

  // Readers (any thread; exact when the consumer is not ticking).
  std::size_t size() const { return count_.load(std::memory_order_acquire); }
  int waitingNotes() const { return waitingNotes_.load(std::memory_order_acquire); }
  std::uint16_t ticksLeft() const { return ticksLeft_.load(std::memory_order_acquire); }
  // The most items the queue has held at once since the program started.
  std::size_t highWater() const { return highWater_; }

  // A foreground wait begins (producer). The moment it waits for (one note or
  // less waiting, one tick or less left) lasts a single tick, and an audio
  // thread runs its ticks in bursts of several, so the producer may never see
  // it live: every tick that ends in it is recorded against the wait.
  void beginWait() { waitEpoch_.fetch_add(1, std::memory_order_acq_rel); }
  // Whether a tick since beginWait() has left the queue in that state.
  bool almostDoneSinceWait() const {
    return almostDoneEpoch_.load(std::memory_order_acquire) ==
           waitEpoch_.load(std::memory_order_relaxed);
  }

  // Consumer side (ToneTicker).
  bool running() const override { return state_.load(std::memory_order_acquire) != Idle; }
  ToneStart tick() override;
  ToneOutput output() const override {
    return ToneOutput{divisor_.load(std::memory_order_acquire)};
  }

 private:
  enum State : std::uint8_t { Idle, Running, Ticking, Flushing };

  ToneStart take();
  ToneStart advance();

  std::array<ToneItem, kCapacity> ring_{};
  std::size_t readPos_ = 0;    // owned by whoever holds the state (see above)
  std::size_t writePos_ = 0;   // producer only
  std::size_t highWater_ = 0;  // producer only
  std::atomic<std::size_t> count_{0};
  std::atomic<int> waitingNotes_{0};
  std::atomic<std::uint16_t> ticksLeft_{0};
  // What the tone output plays; 0 is silence. Silent items report 0 here too,
  // so a backend never has to synthesise the inaudible stand-in tone.
  std::atomic<std::uint16_t> divisor_{0};
  std::atomic<std::uint8_t> state_{Idle};
  std::atomic<std::uint32_t> waitEpoch_{0};
  std::atomic<std::uint32_t> almostDoneEpoch_{~0u};
};

}  // namespace vokar
