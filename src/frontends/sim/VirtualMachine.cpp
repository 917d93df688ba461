// SPDX-License-Identifier: MIT
#include "frontends/sim/VirtualMachine.h"

#include "frontends/sim/Script.h"

namespace vokar {

// Items must be queued in non-decreasing time, as only the front is ever tested for being due. A
// text or a callback is kept in its own queue, in the same order as its items, so each pop here
// needs the matching pop there.
void VirtualMachine::queue(Item::Kind kind, Clocks at, const KeyEvent& key) {
  items_.push_back(Item{kind, key, at});
}

void VirtualMachine::queueKey(Clocks at, const KeyEvent& e) {
  queue(Item::Kind::Key, at, e);
}

void VirtualMachine::queueText(Clocks at, std::string codes) {
  // An empty run would never end: `nextEvent` counts the stroke before comparing, so 1 would be
  // tested against 0.
  if (codes.empty()) return;
  texts_.push_back(TextRun{std::move(codes), 0});
  queue(Item::Kind::Text, at);
}

void VirtualMachine::queueAction(Clocks at, std::function<void()> action) {
  actions_.push_back(std::move(action));
  queue(Item::Kind::Action, at);
}

void VirtualMachine::queueDump(Clocks at, std::function<void()> dump) {
  actions_.push_back(std::move(dump));
  queue(Item::Kind::Dump, at);
}

// Clears what is due now and runs only the dumps; keys, texts and settings the ended program did
// not take are dropped along with their payloads. Later items stay queued.
void VirtualMachine::finish() {
  while (!items_.empty() && items_.front().at <= now_) {
    const Item::Kind kind = items_.front().kind;
    items_.pop_front();
    if (kind == Item::Kind::Text) texts_.pop_front();
    if (kind == Item::Kind::Action || kind == Item::Kind::Dump) {
      const std::function<void()> action = std::move(actions_.front());
      actions_.pop_front();
      if (kind == Item::Kind::Dump) action();
    }
  }
}

TimeOfDay VirtualMachine::timeOfDay() {
  return clock_.read(now_);
}

// Runs the clock ticks due by `t`, moving `now_` to each. Returns false when it stopped short of
// `t` because a tone started or the ticking ended, so the caller can react at that instant.
bool VirtualMachine::advanceTo(Clocks t) {
  while (const auto ran = clockTicker_.runNextTick(ticker_, t)) {
    now_ = ran->at;
    const ToneStart& s = ran->start;
    if (s.started && toneLog_) tones_.push_back(ToneRecord{now_, s.ticks, s.hz, s.gap});
    if (s.started || !clockTicker_.ticking()) return now_ >= t;
  }
  if (t > now_) now_ = t;
  return true;
}

void VirtualMachine::stepTaken() {
  if (stepCost_ == 0) return;
  const Clocks target = now_ + stepCost_;
  // One call may stop early at a tone; repeating it charges the full step cost. Script items that
  // fall due meanwhile wait for `nextEvent`.
  while (!advanceTo(target)) {
  }
}

std::optional<KeyEvent> VirtualMachine::nextEvent(Clocks deadline) {
  for (;;) {
    if (!items_.empty() && items_.front().at <= now_) {
      Item& front = items_.front();
      switch (front.kind) {
        case Item::Kind::Key: {
          // A held key stays at the front and is offered again on the next call, keeping all later
          // items behind it.
          if (held(front.key.press, deadline)) return std::nullopt;
          const KeyEvent key = front.key;
          items_.pop_front();
          return key;
        }
        case Item::Kind::Text: {
          // `next` counts strokes, even for a press and odd for a release. For "ab", 0 and 1 tap
          // `a`, 2 and 3 tap `b`, and at 4 the run and its item are removed together.
          TextRun& run = texts_.front();
          if (held(run.next % 2 == 0, deadline)) return std::nullopt;
          const auto code = static_cast<std::uint8_t>(run.codes[run.next / 2]);
          const KeyEvent key = typedKey(code, run.next % 2 == 0);
          if (++run.next == 2 * run.codes.size()) {
            texts_.pop_front();
            items_.pop_front();
          }
          return key;
        }
        case Item::Kind::Dump:
          // A poll that does not wait leaves the program more to do at this
          // instant; the dump shows it done.
          if (deadline <= now_ && now_ == front.at) return std::nullopt;
          [[fallthrough]];
        case Item::Kind::Action: {
          // Taken out of both queues before the call, so they still match if the callback throws.
          const std::function<void()> action = std::move(actions_.front());
          actions_.pop_front();
          items_.pop_front();
          action();
          continue;
        }
      }
    }
    const Clocks next = items_.empty() ? kNoDeadline : items_.front().at;
    const Clocks target = next < deadline ? next : deadline;
    if (target == kNoDeadline) {
      // Nothing will ever come: let a playing tune run out first.
      if (clockTicker_.ticking() && ticker_ != nullptr) {
        // Advances one tick at a time and hands control back; Starved follows on a later call,
        // once the ticking has stopped.
        advanceTo(clockTicker_.nextTick());
        return std::nullopt;
      }
      throw Starved{now_};
    }
    if (target <= now_) return std::nullopt;
    if (!advanceTo(target)) return std::nullopt;
    // An item due exactly at the deadline still gets its turn: with both at 500 the loop goes
    // round again, while an item at 700 leaves the call to time out at 500.
    if (target == deadline && (items_.empty() || items_.front().at > now_)) return std::nullopt;
  }
}

PrinterStatus VirtualMachine::printerWrite(std::uint8_t byte) {
  // Any status but Ok refuses the byte, which is then not added to the printed output.
  if (printerStatus_ != PrinterStatus::Ok) return printerStatus_;
  printer_ += static_cast<char>(byte);
  return PrinterStatus::Ok;
}

}  // namespace vokar
