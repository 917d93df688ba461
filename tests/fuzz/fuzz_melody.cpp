// SPDX-License-Identifier: MIT
// Any melody string: it either plays, every item lasting at least one tick,
// or stops with "Illegal function call".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"
#include "sound/MelodyPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  vokar::VirtualMachine vm;
  vokar::TextScreen screen{vm};
  vokar::KeyTrap traps{vm, screen};
  vokar::MelodyPlayer player{vm, traps};
  player.resetMelodyPlayer();
  try {
    player.playMelody(std::string_view(reinterpret_cast<const char*>(data), size));
    // Let whatever is queued play out.
    while (player.queue().running()) vm.nextEvent(vm.now() + 60 * vokar::kClocksPerSecond);
  } catch (const vokar::RaisedError& e) {
    if (std::strcmp(e.text, vokar::kIllegalFunctionCall) != 0) std::abort();
  }
  for (const auto& t : vm.tones()) {
    if (t.ticks < 1) std::abort();
    if (t.gap && t.hz != 0) std::abort();
  }
  return 0;
}
