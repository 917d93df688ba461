// SPDX-License-Identifier: MIT
#include "game/Phases.h"

namespace vokar {

// Colour and position are set ahead of the text they apply to, and every print ends its line, so
// the order of these steps is the layout itself.
void showTitle(GameContext& game) {
  Steps& s = game.steps;
  s.clear();  // the screen as the program found it
  s.screenMode();
  s.color(12, 1);
  for (int i = 0; i < 5; ++i) s.print("");
  s.print("        ******************");
  s.color(14);
  // The stars just printed are on row 6 and the cursor has left it, so the title goes back there.
  // Its 15 characters fill columns 28 to 42, which leaves a blank before the stars at 44.
  s.locate(6, 28);
  s.print("VOKAR.GAM  V2.0");
  s.color(12);
  s.locate(6, 44);
  s.print("*******************");
  s.color(14);
  s.print(kCreditLine);
  s.color(12);
  for (int i = 0; i < 3; ++i) s.print("");
  s.print("         THIS IS A  MATHS GAME , THE COMPUTER  GIVE  4 NUMBERS");
  s.print("     AND YOU USE");
  s.color(15);
  s.print("               +.-.*./");
  s.color(12);
  // Again a return to a finished row, to give its parts different colours. The signs end at column
  // 22, so "&" at 24 and "()" at 26 each have a blank before them.
  s.locate(13, 24);
  s.print("&");
  s.locate(13, 26);
  s.color(15);
  s.print("()");
  s.color(12);
  s.print("                  TO GET");
  s.color(10);
  s.locate(14, 30);
  s.print(" 24 ");
  s.color(12);
  s.color(11);
  s.print("     RULES: 1. EVERY NUMBER ONLY CAN BE USED ONCE.");
  s.print("            2. IF HAVE THE SAME NUMBER ,EG: A=1,B =1 , THEN  YOU CAN");
  s.print("               SWAP A  AND B AND THINK IT IS TWO WAYS TO GET 24!");
  s.print("            3. THE MUSIC WILL BE OFF WHEN YOU THINK IT");
  s.print("            4. YOU CAN HEAR THE WHOLE SONG AFTER YOU WIN");
  s.color(12);
  s.print("     WOULD YOU LIKE TO TRY IT?");
  s.color(14);
  s.print("            HOPE YOU WILL LIKE IT!");
  s.color(10);
  s.print("              NOW, ENJOY YOUSELF!      ");
  s.print("       PRESS F1  TO START     ");
  s.print("       PRESS F10 TO EXIT!      ");  // the title's only scroll
  s.color(12);
  // When the wait runs out, the driver goes on to the menu, the same phase the F1 trap leads to,
  // so the game starts even if no key is pressed.
  s.waitSeconds(10);
}

// Entered at the end of the title or by the F1 jump, so it sets up its own screen and assumes
// nothing about what was showing. The F10 trap stays armed.
GamePhase runMenu(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  s.clear();
  s.keyTrapOff(1);  // from here on F1 is an ordinary key
  s.print("please choose (0,1,2,3):");
  s.print("1. easy");
  s.print("2.normal");
  s.print("3.difficult");
  s.print("0.quit the game");
  s.locate(10, 1);
  s.color(2);
  for (;;) {
    g.level = s.readNumber();
    s.poll();
    // Exact comparisons: 2.0 is level 2, 2.5 is asked again, with no message.
    if (g.level == 0 || g.level == 1 || g.level == 2 || g.level == 3) break;
  }
  s.poll();
  // Ended goes straight to the program's end, past the verdict and the farewell.
  if (g.level == 0) return GamePhase::Ended;
  // The scores are zeroed here and not in the deal, because showResults leads back to the deal and
  // they have to add up from one to the next.
  s.poll();
  g.yourScore = 0;
  s.poll();
  g.myScore = 0;
  return GamePhase::Deal;
}

}  // namespace vokar
