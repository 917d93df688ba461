// SPDX-License-Identifier: MIT
// Every variable of the game: singles, all 0 at start, owned by the driver.
#pragma once

namespace vokar {

struct GameState {
  float level = 0;
  float yourScore = 0;
  float myScore = 0;
  float a = 0;
  float b = 0;
  float c = 0;
  float d = 0;
  float ways = 0;
  float outerCount = 0;
  float innerCount = 0;
  float rotationTemp = 0;
  float claim = 0;
  float p = 0;
};

enum class GamePhase {
  Startup,
  Title,
  Menu,
  Deal,
  Claim,
  Search,
  Results,
  Verdict,
  Farewell,
  Ended
};

// Thrown at a step boundary when a trap has fired: the driver abandons the
// running phase and every subroutine in progress and starts `target`.
struct TrapJump {
  GamePhase target;
};

}  // namespace vokar
