// SPDX-License-Identifier: MIT
#include "game/Game.h"

#include "console/Console.h"
#include "console/ErrorStop.h"
#include "console/KeyTrap.h"
#include "console/NumberInput.h"
#include "console/TextScreen.h"
#include "game/GameDriver.h"
#include "sound/MelodyPlayer.h"
#include "sound/RandomSource.h"

namespace vokar {

int runGame(Machine& machine) {
  // The console services first, then the melody player, whose silencing
  // joins the end steps.
  TextScreen screen(machine);
  KeyTrap traps(machine, screen);
  const Console console{machine, screen, traps};
  NumberInput input(console);
  MelodyPlayer player(machine, traps);
  RandomSource random;
  GameState state;
  player.resetMelodyPlayer();
  Steps steps(console, input, player);
  GameDriver driver(GameContext{state, steps, random, machine});
  return runGuarded(console, [&driver] { driver.run(); });
}

}  // namespace vokar
