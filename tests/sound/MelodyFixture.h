// SPDX-License-Identifier: MIT
// A melody player on a virtual machine, as the program wires it at start.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {

inline constexpr Clocks kTick = kMelodyTickClocks;

class MelodyFixture : public ::testing::Test {
 protected:
  MelodyFixture() { player.resetMelodyPlayer(); }

  // Lets whatever is queued play out.
  void drain() {
    while (player.queue().running()) vm.nextEvent(kNoDeadline);
  }
  // Moves virtual time on to `t` with the game doing nothing.
  void advanceTo(Clocks t) {
    while (vm.now() < t) vm.nextEvent(t);
  }
  // The items one string makes from the current settings, once played out.
  std::vector<ToneRecord> itemsOf(std::string_view text) {
    const std::size_t before = vm.tones().size();
    player.playMelody(text);
    drain();
    return {vm.tones().begin() + static_cast<std::ptrdiff_t>(before), vm.tones().end()};
  }
  // Melody ticks since virtual time 0.
  Clocks ticksNow() { return vm.now() / kTick; }

  VirtualMachine vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  MelodyPlayer player{vm, traps};
};

}  // namespace vokar::test
