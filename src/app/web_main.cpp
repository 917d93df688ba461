// SPDX-License-Identifier: MIT
// The page's entry point: the page calls vokar_play for each game, and again
// when the player asks for another after the program has ended.
#include <emscripten.h>

#include <cstdio>
#include <exception>

#include "frontends/common/Volume.h"
#include "frontends/web/WebMachine.h"
#include "game/Game.h"

extern "C" EMSCRIPTEN_KEEPALIVE int vokar_play() {
  try {
    vokar::WebMachine machine;
    return vokar::runGame(machine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vokar: %s\n", e.what());
    return 1;
  }
}

// The page's volume control uses the window's own curve and default, so one
// setting is equally loud in both.
extern "C" EMSCRIPTEN_KEEPALIVE float vokar_volume_gain(int volume) {
  return vokar::volumeGain(volume);
}

extern "C" EMSCRIPTEN_KEEPALIVE int vokar_default_volume() {
  return vokar::kDefaultVolume;
}

int main() {
  return 0;
}
