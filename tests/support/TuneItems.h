// SPDX-License-Identifier: MIT
// Test helpers: the tone items of a few melody strings, worked out here from
// the player's rules (tempo 120, normal articulation, only the notation the
// game's tunes use), and a ticker that plays a fixed list of them exactly as
// the tone queue's tick does.
#pragma once

#include <atomic>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Machine.h"

namespace vokar::test {

struct Item {
  bool gap = false;
  std::uint16_t ticks = 0;
  std::uint16_t divisor = 0;  // 0 for silence
};

inline constexpr std::string_view kHalfSong[] = {
    "o3",
    "l4gl8eg>l2c<l4a>l8c<al2g",
    "l4gl8cdl4el8dcl1d",
    "l4gl8eg>l4c.<l8bl4a>c<l2g",
    "l4gl8del4f.<l8b>l2c.p4",
};

inline std::vector<Item> tuneItems(const std::vector<std::string_view>& strings) {
  static constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                       5920, 6272, 6645, 7040, 7459, 7902};
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int octave = 4;
  int length = 4;
  std::vector<Item> items;
  auto ticks = [](int units) { return static_cast<std::uint16_t>(units + units / 2); };
  for (std::string_view s : strings) {
    std::size_t i = 0;
    auto number = [&] {
      int n = 0;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        n = n * 10 + (s[i++] - '0');
      return n;
    };
    auto dotted = [&](int n) {
      int d = 96000 / (120 * n);
      int inc = d;
      while (i < s.size() && s[i] == '.') {
        ++i;
        inc /= 2;
        d += inc;
      }
      return d;
    };
    while (i < s.size()) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
      if (c == 'o') {
        octave = number();
      } else if (c == 'l') {
        length = number();
      } else if (c == '<') {
        --octave;
      } else if (c == '>') {
        ++octave;
      } else if (c == 'p') {
        const int n = number();
        items.push_back({false, ticks(dotted(n)), 0});
      } else {
        const int v = kOctave6[kSemitone[c - 'a']];
        const int shift = 6 - octave;
        const int hz = shift == 0 ? v : (v >> shift) + ((v >> (shift - 1)) & 1);
        const int d = dotted(length);
        items.push_back({false, ticks(7 * d / 8), static_cast<std::uint16_t>(1193180 / hz)});
        if (d / 8 > 0) items.push_back({true, ticks(d / 8), 0});
      }
    }
  }
  return items;
}

inline std::vector<Item> halfSongItems() {
  return tuneItems({std::begin(kHalfSong), std::end(kHalfSong)});
}

// Plays `items` from the first tick after it is started, one tick at a time,
// as the tone queue does: an item lasts its ticks, the player stops on the
// tick after the last one. Silent items show `silentDivisor`.
class ListTicker : public ToneTicker {
 public:
  explicit ListTicker(std::vector<Item> items, std::uint16_t silentDivisor = 0)
      : items_(std::move(items)), silent_(silentDivisor) {}

  void start() { running_.store(true, std::memory_order_release); }
  bool running() const override { return running_.load(std::memory_order_acquire); }
  ToneStart tick() override {
    ticks_.fetch_add(1, std::memory_order_relaxed);
    if (left_ > 0 && --left_ > 0) return {};
    if (next_ == items_.size()) {
      divisor_.store(0, std::memory_order_release);
      running_.store(false, std::memory_order_release);
      return {};
    }
    const Item& item = items_[next_++];
    left_ = item.ticks;
    divisor_.store(item.divisor == 0 ? silent_ : item.divisor, std::memory_order_release);
    return ToneStart{true, item.gap, item.ticks, 0};
  }
  ToneOutput output() const override { return {divisor_.load(std::memory_order_acquire)}; }

  long ticks() const { return ticks_.load(std::memory_order_relaxed); }
  // Has played its list to the end.
  bool finished() const { return ticks() > 0 && !running(); }

 private:
  std::vector<Item> items_;
  std::uint16_t silent_;
  std::size_t next_ = 0;
  std::uint16_t left_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<std::uint16_t> divisor_{0};
  std::atomic<long> ticks_{0};
};

// Ticks from first item start to the end of each item, and the total.
inline long totalTicks(const std::vector<Item>& items) {
  long t = 0;
  for (const Item& item : items) t += item.ticks;
  return t;
}

}  // namespace vokar::test
