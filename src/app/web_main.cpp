// The page's entry point: the page calls vokar_play for each game, and again
// when the player asks for another after the program has ended.
#include <emscripten.h>

#include <cstdio>
#include <exception>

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

int main() {
  return 0;
}
