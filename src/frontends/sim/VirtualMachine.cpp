#include "frontends/sim/VirtualMachine.h"

namespace vokar {

void VirtualMachine::queueKey(Clocks at, const KeyEvent& e) {
  items_.push_back(Item{at, e, nullptr});
}

void VirtualMachine::queueAction(Clocks at, std::function<void()> action) {
  items_.push_back(Item{at, std::nullopt, std::move(action)});
}

TimeOfDay VirtualMachine::timeOfDay() {
  // Whole hundredths elapsed: floor(now * 100 / clocks-per-second).
  const std::int64_t centis = (startCentis_ + now_ * 100 / kClocksPerSecond) % (24LL * 360000);
  TimeOfDay t;
  t.hours = static_cast<int>(centis / 360000);
  t.minutes = static_cast<int>(centis / 6000 % 60);
  t.seconds = static_cast<int>(centis / 100 % 60);
  t.hundredths = static_cast<int>(centis % 100);
  return t;
}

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
  while (!advanceTo(target)) {
  }
}

std::optional<KeyEvent> VirtualMachine::nextEvent(Clocks deadline) {
  for (;;) {
    if (!items_.empty() && items_.front().at <= now_) {
      Item item = std::move(items_.front());
      items_.pop_front();
      if (item.key) return item.key;
      if (item.action) item.action();
      continue;
    }
    const Clocks next = items_.empty() ? kNoDeadline : items_.front().at;
    const Clocks target = next < deadline ? next : deadline;
    if (target == kNoDeadline) {
      // Nothing will ever come: let a playing tune run out first.
      if (clockTicker_.ticking() && ticker_ != nullptr) {
        advanceTo(clockTicker_.nextTick());
        return std::nullopt;
      }
      throw Starved{now_};
    }
    if (target <= now_) return std::nullopt;
    if (!advanceTo(target)) return std::nullopt;
    if (target == deadline && (items_.empty() || items_.front().at > now_)) return std::nullopt;
  }
}

PrinterStatus VirtualMachine::printerWrite(std::uint8_t byte) {
  if (!printerAttached_) return PrinterStatus::Timeout;
  printer_ += static_cast<char>(byte);
  return PrinterStatus::Ok;
}

}  // namespace vokar
