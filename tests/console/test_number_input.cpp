// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ScreenText.h"
#include "TypedKeys.h"
#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/NumberInput.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar::test {
namespace {

// One console on a virtual machine, in the game's screen mode.
struct Rig {
  VirtualMachine vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  Console console{vm, screen, traps};
  NumberInput input{console};
  Rig() { screen.setScreenMode(); }

  std::string row(int r) const { return rowTrimmed(vm.screen(), r); }
  // Runs `what` when the input next waits at or after `at`.
  void at(double s, std::function<void()> what) { vm.queueAction(seconds(s), std::move(what)); }
};

TEST(NumberInput, EditingKeysShapeTheLine) {
  struct Case {
    const char* keys;
    std::string shown;  // row 1 after the prompt
    std::size_t beeps = 0;
  };
  const std::vector<Case> cases = {
      {"12", "12"},
      {"123{Bs}", "12"},
      {"123{^H}", "12"},
      {"123{Home}{Bs}", "23"},  // at position 0 it deletes the first character
      {"{Bs}5", "5"},
      {"123{Left}{Left}{Del}", "13"},
      {"12{Del}", "12"},
      {"{Left}1", "1"},
      {"12{^]}{^]}9", "92"},
      {"12{C-]}{C-]}9", "92"},
      {"1{Right}2", "1 2"},  // at the end Right types a blank
      {"1{^\\}2", "1 2"},
      {"12{Home}{Right}9", "19"},
      {"12{Home}{C-\\}9", "19"},
      {"13{Left}{Ins}2", "123"},
      {"13{Left}{^R}2", "123"},
      {"13{Left}{Ins}{Ins}2", "12"},
      {"13{Left}{Ins}22", "1223"},
      {"14{Left}{Ins}2{Bs}3", "134"},
      {"23{Home}{Ins}1", "123"},
      {"23{^K}{Ins}1", "123"},
      {"12{Home}{End}3", "123"},
      {"12{Home}{^N}3", "123"},
      {"12345{Home}{Right}{Right}{C-End}", "12"},
      {"12345{Home}{Right}{Right}{^E}", "12"},
      {"123{Esc}4", "4"},
      {"123{^U}4", "4"},
      {"123{^[}4", "4"},
      {"123{C-[}4", "4"},
      {"12 34{C-Left}9", "12 94"},
      {"12 34{C-Left}{C-Left}9", "92 34"},
      {"123{Left}{C-Left}9", "923"},
      {"12..34{^B}9", "12..94"},
      {"12 34{Home}{C-Right}9", "12 94"},
      {"123 45{Home}{Right}{^F}9", "123 95"},
      {"12{Home}{C-Right}9", "129"},  // no next word: the end of the line
      {"1{Tab}2", "1       2"},
      {"12345678{Tab}9", "12345678        9"},
      {"{^I}1", "        1"},
      {"1{^J}2", "12"},
      {"1{C-Enter}2", "12"},
      {"{^A}{^Z}{C-6}{C--}", "\x01\x1A\x1E\x1F"},  // shown as glyphs
      {"1{C-a}{C- }2", "12"},                      // no character came with them
      {"1{F1}{F2}{F11}{F12}{Shift}{A-1}2", "12"},
      {"1{Up}{Down}{PgUp}{PgDn}{C-Home}{C-PgDn}{S-Tab}{^G}{^L}{A-x}{S-F1}{C-F2}{A-F3}2", "12", 13},
      // Only the combinations listed beep; the rest are keys that mean nothing.
      {"1{S-Up}{S-PgUp}{C-PgDn}2", "12", 3},
      {"1{C-Up}{C-Down}{C-PgUp}{A-Up}{A-Down}{A-PgUp}{A-PgDn}2", "12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    typeAt(rig.vm, 0, std::string(c.keys) + "{Enter}");
    typeAt(rig.vm, seconds(1), "0{Enter}");  // for lines that are refused
    rig.input.readNumber("");
    EXPECT_EQ(rowText(rig.vm.screen(), 1), padded("? " + c.shown));
    EXPECT_EQ(rig.vm.beeps().size(), c.beeps);
  }
}

TEST(NumberInput, KeysThatSwitchInsertModeOff) {
  struct Case {
    const char* key;
    bool stillInserting;
  };
  const std::vector<Case> cases = {
      {"{Left}", false}, {"{Right}", false}, {"{C-Left}", false}, {"{C-Right}", false},
      {"{Home}", false}, {"{End}", false},   {"{C-End}", false},  {"{Esc}", false},
      {"{^J}", false},   {"5", true},        {"{Bs}", true},      {"{Del}", true},
      {"{Tab}", true},   {"{^T}", true},     {"{Up}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Rig rig;
    typeAt(rig.vm, 0, std::string("12 34{Left}{Left}{Ins}") + c.key);
    InputCursor seen;
    rig.at(1, [&] { seen = rig.vm.screen().input; });
    typeAt(rig.vm, seconds(2), "{Enter}");
    rig.input.readNumber("");
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.lowerHalf, c.stillInserting);
  }
}

TEST(NumberInput, InputCursorFollowsTheEditingPosition) {
  Rig rig;
  typeAt(rig.vm, 0, "123{Left}");
  InputCursor overwrite, inserting;
  rig.at(1, [&] { overwrite = rig.vm.screen().input; });
  typeAt(rig.vm, seconds(2), "{Ins}");
  rig.at(3, [&] { inserting = rig.vm.screen().input; });
  typeAt(rig.vm, seconds(4), "{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 123.0f);
  EXPECT_TRUE(overwrite.visible);
  EXPECT_EQ(overwrite.row, 1);
  EXPECT_EQ(overwrite.col, 5);
  EXPECT_FALSE(overwrite.lowerHalf);
  EXPECT_TRUE(inserting.lowerHalf);
  EXPECT_EQ(inserting.col, 5);
  EXPECT_FALSE(rig.vm.screen().input.visible);
  EXPECT_EQ(rig.screen.row(), 2);
  EXPECT_EQ(rig.screen.col(), 1);
}

TEST(NumberInput, TheLineHoldsAtMost255Characters) {
  Rig rig;
  // 256 zeros, then Ins at the start, Right and Tab at the end: each refused.
  typeAt(rig.vm, 0, std::string(256, '0') + "{Home}{Ins}5{End}{Right}{Tab}");
  std::vector<std::string> rows;
  rig.at(1, [&] {
    for (int r = 1; r <= 5; ++r) rows.push_back(rig.row(r));
  });
  typeAt(rig.vm, seconds(2), "{Left}7{Enter}");  // overwriting a full line stays possible
  EXPECT_EQ(rig.input.readNumber(""), 7.0f);
  EXPECT_EQ(rig.vm.beeps().size(), 4u);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "? " + std::string(78, '0'));
  EXPECT_EQ(rows[1], std::string(80, '0'));
  EXPECT_EQ(rows[2], std::string(80, '0'));
  EXPECT_EQ(rows[3], std::string(17, '0'));
  EXPECT_EQ(rows[4], "");
}

TEST(NumberInput, RefusedLinesAreAskedForAgain) {
  struct Case {
    const char* first;
    std::vector<std::string> rows;  // rows 1 to 5 once the second line is read
  };
  const std::vector<Case> cases = {
      {"abc", {"? abc", "", "Redo from start", "? 5", ""}},
      {"1E39", {"? 1E39", "", "Overflow", "Redo from start", "? 5"}},
      {"5.5%", {"? 5.5%", "", "Type mismatch", "Redo from start", "? 5"}},
      {"12,3", {"? 12,3", "", "Redo from start", "? 5", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Rig rig;
    rig.screen.setColor(11);
    typeAt(rig.vm, 0, std::string(c.first) + "{Enter}5{Enter}");
    EXPECT_EQ(rig.input.readNumber(""), 5.0f);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(rig.row(r), c.rows[r - 1]) << "row " << r;
    // Messages and echo in the current foreground colour.
    EXPECT_EQ(rig.vm.screen().at(3, 1).fg, 11);
    EXPECT_EQ(rig.vm.screen().at(1, 3).fg, 11);
    EXPECT_EQ(rig.screen.col(), 1);
  }
}

TEST(NumberInput, AcceptedValuesReachTheCaller) {
  struct Case {
    const char* keys;
    float value;
  };
  for (const Case c : {Case{"{Enter}", 0.0f}, Case{"12{Enter}", 12.0f}, Case{"-1{Enter}", -1.0f},
                       Case{"&HFFFF{Enter}", -1.0f}, Case{"1E38{Enter}", 1e38f},
                       Case{"2.5{Home}{Ins}1{Enter}", 12.5f}}) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    typeAt(rig.vm, 0, c.keys);
    EXPECT_EQ(rig.input.readNumber(""), c.value);
  }
}

TEST(NumberInput, PromptAndTheLineFullState) {
  Rig rig;
  typeAt(rig.vm, 0, "3{Enter}");
  EXPECT_EQ(rig.input.readNumber("Level"), 3.0f);
  EXPECT_EQ(rig.row(1), "Level? 3");

  // "? " fills columns 79 and 80: typing starts on the next row.
  Rig full;
  full.screen.locate(1, 79);
  typeAt(full.vm, 0, "4{Enter}");
  EXPECT_EQ(full.input.readNumber(""), 4.0f);
  EXPECT_EQ(rowText(full.vm.screen(), 1).substr(78), "? ");
  EXPECT_EQ(full.row(2), "4");
  EXPECT_EQ(full.screen.row(), 3);
}

TEST(NumberInput, LongLinesWrapAndScrollWithTheirAnchor) {
  Rig rig;
  rig.screen.locate(2, 1);
  rig.screen.printText("top", End::endLine);
  rig.screen.locate(24, 1);
  typeAt(rig.vm, 0, std::string(100, '0'));
  std::vector<std::string> typed, edited;
  InputCursor atEnd, atStart;
  rig.at(1, [&] {
    typed = {rig.row(1), rig.row(23), rig.row(24)};
    atEnd = rig.vm.screen().input;
  });
  typeAt(rig.vm, seconds(2), "{Home}{Del}");
  rig.at(3, [&] {
    edited = {rig.row(23), rig.row(24)};
    atStart = rig.vm.screen().input;
  });
  typeAt(rig.vm, seconds(4), "{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 0.0f);
  // The 79th character scrolled the text area once; the line moved up with it.
  EXPECT_EQ(typed,
            (std::vector<std::string>{"top", "? " + std::string(78, '0'), std::string(22, '0')}));
  EXPECT_EQ(atEnd.row, 24);
  EXPECT_EQ(atEnd.col, 23);
  // A deletion pulls the rest back across the row boundary and blanks the freed cell.
  EXPECT_EQ(edited, (std::vector<std::string>{"? " + std::string(78, '0'), std::string(21, '0')}));
  EXPECT_EQ(atStart.row, 23);
  EXPECT_EQ(atStart.col, 3);
  // Enter makes its newline from the row the editing position stood on.
  EXPECT_EQ(rig.screen.row(), 24);
  EXPECT_EQ(rig.screen.col(), 1);
  EXPECT_EQ(rig.screen.scrollCount(), 1u);
}

TEST(NumberInput, ALineEndingInColumn80EndsLikeAPrintedLine) {
  Rig rig;
  rig.screen.locate(24, 1);
  typeAt(rig.vm, 0, std::string(78, '0'));
  InputCursor cursor;
  rig.at(1, [&] { cursor = rig.vm.screen().input; });
  typeAt(rig.vm, seconds(2), "{Enter}x{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 0.0f);
  // The cursor waits at the start of the next row, which the screen scrolled
  // in; Enter then leaves no empty row, like 80 printed characters.
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.col, 1);
  EXPECT_EQ(rig.row(23), "? " + std::string(78, '0'));
  EXPECT_EQ(rig.screen.row(), 24);
  EXPECT_EQ(rig.screen.col(), 1);
  EXPECT_EQ(rig.screen.scrollCount(), 1u);
}

TEST(NumberInput, ALineStartedOnRow25ContinuesInTheTextArea) {
  Rig rig;
  rig.screen.locate(25, 1);
  typeAt(rig.vm, 0, std::string(90, '0') + "{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 0.0f);
  EXPECT_EQ(rig.row(25), "? " + std::string(78, '0'));
  EXPECT_EQ(rig.row(23), std::string(12, '0'));
  EXPECT_EQ(rig.screen.row(), 24);
  EXPECT_EQ(rig.screen.scrollCount(), 2u);  // one for the second row, one for Enter
}

TEST(NumberInput, KeysComeFromTheBufferInOrder) {
  // A digit and an Enter typed during an earlier wait make the first line.
  Rig rig;
  typeAt(rig.vm, seconds(0.5), "7{Enter}8{Enter}");
  rig.traps.waitSeconds(5);
  EXPECT_EQ(rig.input.readNumber(""), 7.0f);
  EXPECT_EQ(rig.vm.now(), seconds(0.5));
  EXPECT_EQ(rig.input.readNumber(""), 8.0f);  // typed after Enter: the next input's
  EXPECT_EQ(rig.row(1), "? 7");
  EXPECT_EQ(rig.row(2), "? 8");

  Rig enterOnly;
  typeAt(enterOnly.vm, seconds(0.5), "{Enter}");
  enterOnly.traps.waitSeconds(5);
  EXPECT_EQ(enterOnly.input.readNumber(""), 0.0f);
}

TEST(NumberInput, TrapsAndThePauseActWhileItWaits) {
  Rig rig;
  rig.traps.setKeyTrap(10, 8);
  rig.traps.keyTrapOn(10);
  typeAt(rig.vm, 0, "1{F10}");
  // The pause starts at the input's own poll; the key that ends it is not typed.
  typeAt(rig.vm, seconds(1), "{C-NumLock}");
  typeAt(rig.vm, seconds(2), "x");
  typeAt(rig.vm, seconds(3), "2{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 12.0f);
  EXPECT_EQ(rig.row(1), "? 12");
  EXPECT_EQ(rig.traps.pollTraps(), std::optional<TrapTarget>(8));
}

TEST(NumberInput, BreakKeysLeaveTheCursorAfterTheTypedText) {
  for (const char* brk : {"{^C}", "{C-Break}", "{Break}"}) {
    SCOPED_TRACE(brk);
    Rig rig;
    typeAt(rig.vm, 0, std::string("123{Home}") + brk);
    EXPECT_THROW(rig.input.readNumber(""), BreakRaised);
    EXPECT_EQ(rig.screen.row(), 1);
    EXPECT_EQ(rig.screen.col(), 6);
    EXPECT_FALSE(rig.vm.screen().input.visible);
  }
}

TEST(NumberInput, ThePrinterGetsTheLineAsEntered) {
  Rig rig;
  rig.vm.setPrinterAttached(true);
  rig.screen.setPrinterEcho(true);
  typeAt(rig.vm, 0, "12{Bs}3{Left}{Ins}4{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 143.0f);
  EXPECT_EQ(rig.vm.printed(), "? 143\r\n");
}

TEST(NumberInput, CtrlTTogglesTheKeyLabels) {
  Rig rig;
  typeAt(rig.vm, 0, "{^T}");
  std::string labels;
  rig.at(1, [&] { labels = rig.row(25); });
  typeAt(rig.vm, seconds(2), "{^T}5{Enter}");
  EXPECT_EQ(rig.input.readNumber(""), 5.0f);
  EXPECT_EQ(labels, "1       2       3       4       5       6       7       8       9       10");
  EXPECT_FALSE(rig.screen.keyLabels());
  EXPECT_EQ(rig.row(25), "");
  EXPECT_EQ(rig.row(1), "? 5");
}

// Whatever keys arrive, the input ends with a number or a break, and every
// cell it touched is on the screen.
TEST(NumberInput, RandomKeysNeverBreakTheEditor) {
  std::mt19937 rng(3);
  for (int run = 0; run < 300; ++run) {
    Rig rig;
    rig.vm.setPrinterAttached(true);  // Ctrl+PrtSc may switch the echo on
    rig.screen.locate(static_cast<int>(rng() % 24) + 1, static_cast<int>(rng() % 80) + 1);
    for (int k = 0; k < 400; ++k) {
      KeyEvent e;
      e.key = static_cast<Key>(rng() % (static_cast<unsigned>(Key::Break) + 1));
      e.mods = static_cast<std::uint8_t>(rng() % 8);
      e.base = static_cast<std::uint8_t>(rng());
      // Mostly digits and blanks, so that long lines build up.
      e.ch = rng() % 3 == 0 ? static_cast<std::uint8_t>(rng()) : "0 0000 1"[rng() % 8];
      if (e.key == Key::Pause || e.key == Key::NumLock || e.key == Key::Break ||
          e.key == Key::Enter || (e.key == Key::Char && (e.ch == 3 || e.ch == 13)))
        continue;  // pauses, breaks and line ends are tested on their own
      rig.vm.queueKey(0, e);
    }
    typeAt(rig.vm, seconds(1), "{Esc}0{Enter}");
    for (int more = 0; more < 4; ++more) typeAt(rig.vm, seconds(2 + more), "{Esc}0{Enter}");
    float v = 0.0f;
    try {
      v = rig.input.readNumber("");
    } catch (const RaisedError& e) {
      FAIL() << e.text;
    } catch (const Starved&) {
      FAIL() << "starved in run " << run;
    }
    EXPECT_EQ(v, 0.0f);
    EXPECT_GE(rig.screen.row(), 1);
    EXPECT_LE(rig.screen.row(), 24);
  }
}

}  // namespace
}  // namespace vokar::test
