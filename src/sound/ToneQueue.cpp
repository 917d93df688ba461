// SPDX-License-Identifier: MIT
#include "sound/ToneQueue.h"

namespace vokar {

namespace {

// The consumer holds Ticking for a handful of atomic operations, so the
// producer waits it out spinning; the hint lets a sibling hyperthread run.
inline void relaxWhileTicking() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void ToneQueue::push(const ToneItem& item) {
  ring_[writePos_] = item;
  writePos_ = (writePos_ + 1) % kCapacity;
  if (item.kind == ToneKind::note) waitingNotes_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t held = count_.fetch_add(1) + 1;
  if (held > highWater_) highWater_ = held;
}

bool ToneQueue::start() {
  std::uint8_t expected = Idle;
  return state_.compare_exchange_strong(expected, Running);
}

void ToneQueue::flush() {
  for (;;) {
    std::uint8_t s = state_.load();
    if ((s == Idle || s == Running) && state_.compare_exchange_weak(s, Flushing)) break;
    if (s == Ticking) relaxWhileTicking();
  }
  // No tick can start now: the producer owns the whole queue.
  divisor_.store(0, std::memory_order_release);
  ticksLeft_.store(0, std::memory_order_release);
  waitingNotes_.store(0, std::memory_order_release);
  readPos_ = writePos_;
  count_.store(0, std::memory_order_release);
  state_.store(Idle);
}

ToneStart ToneQueue::take() {
  const ToneItem item = ring_[readPos_];
  readPos_ = (readPos_ + 1) % kCapacity;
  ticksLeft_.store(item.ticks, std::memory_order_release);
  divisor_.store(item.hz == 0 ? 0 : item.divisor, std::memory_order_release);
  if (item.kind == ToneKind::note) waitingNotes_.fetch_sub(1, std::memory_order_release);
  count_.fetch_sub(1, std::memory_order_release);
  return ToneStart{true, item.kind == ToneKind::gap, item.ticks, item.hz};
}

ToneStart ToneQueue::tick() {
  const std::uint32_t epoch = waitEpoch_.load(std::memory_order_acquire);
  const ToneStart started = advance();
  if (waitingNotes_.load(std::memory_order_acquire) <= 1 &&
      ticksLeft_.load(std::memory_order_acquire) <= 1) {
    almostDoneEpoch_.store(epoch, std::memory_order_release);
  }
  return started;
}

ToneStart ToneQueue::advance() {
  std::uint8_t expected = Running;
  if (!state_.compare_exchange_strong(expected, Ticking, std::memory_order_acquire)) return {};

  std::uint16_t left = ticksLeft_.load(std::memory_order_relaxed);
  if (left > 0) {
    ticksLeft_.store(--left, std::memory_order_release);
    if (left > 0) {
      state_.store(Running, std::memory_order_release);
      return {};
    }
  }
  if (count_.load() == 0) {
    divisor_.store(0, std::memory_order_release);
    state_.store(Idle);
    // An item queued while this tick decided to stop: take it ourselves if
    // the producer has not already seen Idle and started afresh.
    if (count_.load() == 0) return {};
    expected = Idle;
    if (!state_.compare_exchange_strong(expected, Ticking)) return {};
    // A flush may have emptied the queue in between.
    if (count_.load() == 0) {
      state_.store(Idle);
      return {};
    }
  }
  const ToneStart started = take();
  state_.store(Running, std::memory_order_release);
  return started;
}

}  // namespace vokar
