#include "game/Game.h"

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
  NumberInput input(traps, screen);
  MelodyPlayer player(machine, traps);
  RandomSource random;
  GameState state;
  player.resetMelodyPlayer();
  Steps steps(traps, screen, input, player);
  GameDriver driver(GameContext{state, steps, random, machine});
  return runGuarded(traps, [&driver] { driver.run(); });
}

}  // namespace vokar
