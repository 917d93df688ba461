// SPDX-License-Identifier: MIT
#include "app/Solve.h"

#include <cstdio>

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"
#include "game/Search.h"
#include "game/Steps.h"

namespace vokar {

Solution solveDeal(float a, float b, float c, float d) {
  // The search prints through the text screen; its printer echo is the
  // whole record of what was printed, where the screen would scroll the
  // first lines of a long list away.
  VirtualMachine machine;
  machine.setPrinterAttached(true);
  TextScreen screen(machine);
  KeyTrap traps(machine, screen);
  Steps steps(Console{machine, screen, traps});
  screen.setScreenMode();
  screen.setPrinterEcho(true);
  GameState g;
  g.a = a;
  g.b = b;
  g.c = c;
  g.d = d;
  searchSolutions(g, steps);
  Solution s;
  for (char ch : machine.printed())
    if (ch != '\r') s.lines += ch;
  s.ways = static_cast<int>(g.ways);
  return s;
}

int runSolve(const std::array<int, 4>& deal) {
  const Solution s = solveDeal(static_cast<float>(deal[0]), static_cast<float>(deal[1]),
                               static_cast<float>(deal[2]), static_cast<float>(deal[3]));
  std::fputs(s.lines.c_str(), stdout);
  std::printf("%d %s\n", s.ways, s.ways == 1 ? "way" : "ways");
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace vokar
