// SPDX-License-Identifier: MIT
#include "frontends/sim/Simulator.h"

#include <cerrno>
#include <cstdio>

#include "frontends/common/Cp437.h"

namespace vokar {

// Whole seconds and remainder are converted apart; adding half of `kClocksPerSecond` before the
// division rounds the remainder to the nearest microsecond instead of cutting it.
std::string formatSeconds(Clocks t) {
  // Split first so that t * 1000000 cannot overflow on long runs.
  const Clocks whole = t / kClocksPerSecond;
  const Clocks rest = t % kClocksPerSecond;
  Clocks micros = (rest * 1000000 + kClocksPerSecond / 2) / kClocksPerSecond;
  Clocks secs = whole;
  // A remainder just short of a second can round up to 1000000, which would print seven decimals;
  // the carry turns 4 s and 1000000 into 5.000000.
  if (micros == 1000000) {
    ++secs;
    micros = 0;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(secs),
                static_cast<long long>(micros));
  return buf;
}

void dumpScreen(VirtualMachine& vm, std::ostream& out) {
  const ScreenModel& m = vm.screen();
  std::string text = "screen t=" + formatSeconds(vm.now()) + "\n";
  for (const auto& row : m.cells) {
    for (const Cell& c : row) appendGlyphUtf8(text, c.code);
    text += '\n';
  }
  text += "cursor " + std::to_string(m.cursorRow) + " " + std::to_string(m.cursorCol) + "\n";
  out << text;
}

void dumpColors(VirtualMachine& vm, std::ostream& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const ScreenModel& m = vm.screen();
  std::string text = "colors t=" + formatSeconds(vm.now()) + "\n";
  for (const auto& row : m.cells) {
    // The mask keeps the index inside the sixteen digits, one character a cell: colour 12 prints
    // as `c`.
    for (const Cell& c : row) text += kHex[c.fg & 15];
    text += '\n';
  }
  text += "palette";
  for (std::uint8_t p : m.palette) {
    text += ' ';
    text += std::to_string(p);
  }
  text += '\n';
  out << text;
}

void dumpTones(VirtualMachine& vm, std::ostream& out) {
  out << "tones t=" << formatSeconds(vm.now()) << "\n";
  // Tones and beeps in the order they sounded; a tone before a beep of the
  // same instant.
  const auto& tones = vm.tones();
  const auto& beeps = vm.beeps();
  std::size_t i = 0, j = 0;
  while (i < tones.size() || j < beeps.size()) {
    // Merges two lists that must each be in time order. Tones at 10 and 30 with beeps at 10 and 20
    // come out as tone 10, beep 10, beep 20, tone 30. The test for exhausted beeps comes first, so
    // `beeps[j]` is not read past the end.
    if (j == beeps.size() || (i < tones.size() && tones[i].start <= beeps[j])) {
      const ToneRecord& r = tones[i++];
      out << "tone t=" << formatSeconds(r.start) << " " << r.ticks << " " << r.hz << " "
          << (r.gap ? "gap" : "note") << "\n";
    } else {
      out << "beep t=" << formatSeconds(beeps[j++]) << "\n";
    }
  }
}

namespace {

// Writes through `write`, then stops the run if the stream has failed.
template <typename Write>
void checked(std::ostream& out, Write write) {
  // Cleared first, so that the code thrown below cannot be left over from an earlier, unrelated
  // call.
  errno = 0;
  write();
  if (!out) throw OutputLost{errno};
}

}  // namespace

int runSimulation(const Script& script, std::ostream& out, const GameEntry& game) {
  VirtualMachine vm;
  vm.setStartTime(script.startCentis);
  vm.setStepCost(script.stepCost);
  vm.setToneLog(script.logsTones);
  // Everything is queued before the game starts, in the script's order, which is already by time
  // as the machine's queue needs.
  for (const ScriptEvent& e : script.events) {
    switch (e.kind) {
      case ScriptEvent::Kind::Key:
        vm.queueKey(e.at, e.key);
        break;
      case ScriptEvent::Kind::Text:
        vm.queueText(e.at, script.texts[static_cast<std::size_t>(e.value)]);
        break;
      case ScriptEvent::Kind::Dump:
        // The callback holds references to the event and to `out`; both belong to the caller and
        // outlive the local `vm`. An OutputLost thrown here passes through the game and the
        // Starved handler below.
        vm.queueDump(e.at, [&vm, &out, &e] { checked(out, [&] { e.command->dump(vm, out); }); });
        break;
      case ScriptEvent::Kind::Setting:
        vm.queueAction(e.at, [&vm, &e] { e.command->set(vm, e.value); });
        break;
    }
  }
  int status = 0;
  std::string last;
  try {
    status = game(vm);
    // The dumps of the instant the program ended at show it ended.
    vm.finish();
    last = "exit " + std::to_string(status) + "\n";
  } catch (const Starved& starved) {
    // The game was unwound and returned no status. No `finish` is needed, since the machine
    // starves only once its queue has nothing left to deliver.
    status = 0;
    last = "waiting t=" + formatSeconds(starved.at) + "\n";
  }
  // The flush is inside the check because a buffered stream may report a failed write only then.
  checked(out, [&] {
    out << last;
    out.flush();
  });
  return status;
}

}  // namespace vokar
