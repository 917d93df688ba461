// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "ScreenText.h"
#include "console/Errors.h"
#include "console/NumberFormat.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar::test {
namespace {

// Checks how single-precision numbers are turned into text and how an 80 by 25 text screen places,
// wraps, scrolls and clears what is printed on it. The number test calls formatSingle alone; the
// screen tests drive a TextScreen on a simulated machine and read the result back from its model.
// A typical test puts the cursor somewhere with locate, prints or sends a control code, then
// compares rows and cursor position. Output is checked after setScreenMode, which leaves a blank
// screen with the cursor at row 1, column 1. Refused calls show up as a RaisedError, told apart by
// its text.
struct FormatCase {
  float value;
  // A value that is not negative has a blank where the minus sign would stand, and the zero before
  // the point is dropped.
  const char* text;
};

// The cases sit on both sides of the switch to exponent form, with at most seven significant
// digits. 9999999 stays plain and 10000000 becomes 1E+07. Below one, seven decimal places still
// fit: .0123456 stays plain, while 0.01234567 would need eight and becomes 1.234567E-02.
TEST(FormatSingle, MatchesTheNumberFormat) {
  const FormatCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {3.0f, " 3"},
      {-20.0f, "-20"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {12.5f, " 12.5"},
      {24.6f, " 24.6"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1000000.0f, " 1000000"},
      {9999999.0f, " 9999999"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
      {0.0123456f, " .0123456"},
      {1e20f, " 1E+20"},
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      // Half away from zero on the exact expansion, where printf's half-to-even
      // would give 1.234568E+07.
      {12345685.0f, " 1.234569E+07"},
      // 9999999|8 carries into a new leading digit.
      {9.99999983775159e-18f, " 1E-17"},
      {1200.0f, " 1200"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {FLT_MIN, " 1.175494E-38"},
      {123.456f, " 123.456"},
      {-0.000001f, "-.000001"},
      {1234567.5f, " 1234568"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatSingle(c.value), c.text) << "value " << c.value;
  }
}

class ScreenTest : public ::testing::Test {
 protected:
  VirtualMachine vm;
  // Members are built in the order they are declared, so vm must stay above the screen constructed
  // from it.
  TextScreen screen{vm};
  const ScreenModel& m() { return screen.model(); }
  // Passes only if f throws a RaisedError with the expected text. ADD_FAILURE does not throw, so a
  // call that wrongly succeeds is recorded and the test goes on.
  void expectIllegal(const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "no error raised";
    } catch (const RaisedError& e) {
      EXPECT_STREQ(e.text, kIllegalFunctionCall);
    }
  }
};

TEST_F(ScreenTest, ModeSwitchSetsDefaults) {
  screen.printText("junk", End::keepLine);
  // Colours and text are changed beforehand so that the checks see a real reset, not values that
  // were there from the start.
  screen.setColor(3, 7);
  screen.setScreenMode();
  EXPECT_TRUE(m().gameMode);
  EXPECT_EQ(m().palette[0], 0);
  EXPECT_EQ(m().palette[6], 20);
  EXPECT_EQ(m().palette[15], 63);
  EXPECT_EQ(screen.foreground(), 15);
  EXPECT_EQ(rowTrimmed(m(), 1), "");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenTest, ModeRefusedByTheDisplay) {
  vm.setGameModeAvailable(false);
  expectIllegal([&] { screen.setScreenMode(); });
}

// A cell keeps its own foreground, but the background is shared through palette entry 0. The
// second setColor therefore changes the background under "AB" while its letters stay 12.
TEST_F(ScreenTest, BackgroundIsPaletteEntryZeroAndChangesAtOnce) {
  screen.setScreenMode();
  screen.setColor(12, 1);
  screen.printText("AB", End::endLine);
  EXPECT_EQ(m().palette[0], 1);
  EXPECT_EQ(m().at(1, 1).fg, 12);
  screen.setColor(7, 0);
  EXPECT_EQ(m().palette[0], 0);
  EXPECT_EQ(m().at(1, 1).fg, 12);  // text keeps its colour
  screen.setColor(10);
  EXPECT_EQ(m().palette[0], 0);
}

// Each refused value is one step outside its range, such as row 26 or column 81.
TEST_F(ScreenTest, ColorAndLocateRefusals) {
  screen.setScreenMode();
  expectIllegal([&] { screen.setColor(16); });
  expectIllegal([&] { screen.setColor(-1); });
  expectIllegal([&] { screen.setColor(1, 64); });
  expectIllegal([&] { screen.locate(0, 1); });
  expectIllegal([&] { screen.locate(26, 1); });
  expectIllegal([&] { screen.locate(1, 81); });
  expectIllegal([&] { screen.locate(1, 0); });
  screen.locate(25, 80);  // allowed while the key labels are off
  screen.toggleKeyLabels();
  expectIllegal([&] { screen.locate(25, 1); });
}

// The 80th character leaves the cursor waiting on the full line, so the newline moves to row 2;
// wrapping first would have ended on row 3.
TEST_F(ScreenTest, EightyCharactersLeaveNoBlankRow) {
  screen.setScreenMode();
  screen.printText(std::string(80, 'x'), End::endLine);
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.col(), 1);
  screen.printText("y", End::endLine);
  EXPECT_EQ(rowTrimmed(m(), 2), "y");
}

TEST_F(ScreenTest, NewlineOnRow24ScrollsTextAreaOnly) {
  screen.setScreenMode();
  screen.locate(25, 1);
  screen.printText("row25", End::keepLine);
  screen.locate(1, 1);
  // The first 23 newlines bring the cursor to row 24; the 24th scrolls once, dropping line1 and
  // leaving row 24 blank.
  for (int i = 1; i <= 24; ++i) screen.printText("line" + std::to_string(i), End::endLine);
  EXPECT_EQ(rowTrimmed(m(), 1), "line2");
  EXPECT_EQ(rowTrimmed(m(), 23), "line24");
  EXPECT_EQ(rowTrimmed(m(), 24), "");
  EXPECT_EQ(rowTrimmed(m(), 25), "row25");
  EXPECT_EQ(screen.row(), 24);
  // A newline from row 25 scrolls too and lands on row 24.
  screen.locate(25, 6);
  screen.newLine();
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(rowTrimmed(m(), 1), "line3");
  EXPECT_EQ(rowTrimmed(m(), 25), "row25");
}

TEST_F(ScreenTest, FitRuleForItems) {
  screen.setScreenMode();
  // At column 79 a one-digit number (3 characters) does not fit.
  screen.locate(1, 79);
  // Sign place, digit and trailing blank would need columns 79 to 81, so the whole item moves to
  // row 2.
  screen.printNumber(5, End::keepLine);
  EXPECT_EQ(rowTrimmed(m(), 2), " 5");
  // At column 78 it fits and leaves the line full.
  screen.locate(5, 78);
  screen.printNumber(5, End::keepLine);
  EXPECT_EQ(rowText(m(), 5).substr(77), " 5 ");
  // Column 81 stands for a full line whose wrap is still pending.
  EXPECT_EQ(screen.col(), 81);
  // An empty item changes nothing, even when the line is full.
  screen.printText("", End::keepLine);
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 81);
  // The next printable character goes to the next row first.
  screen.printText("z", End::keepLine);
  EXPECT_EQ(rowTrimmed(m(), 6), "z");
  // An item longer than a line started in column 1 wraps without a newline first.
  screen.locate(10, 1);
  // The first 80 characters fill row 10, five go to row 11, and the closing newline leads to row
  // 12.
  screen.printText(std::string(85, 'w'), End::endLine);
  EXPECT_EQ(rowText(m(), 10), std::string(80, 'w'));
  EXPECT_EQ(rowTrimmed(m(), 11), "wwwww");
  EXPECT_EQ(screen.row(), 12);
}

TEST_F(ScreenTest, NegativeNumberFollowsTextWithoutBlank) {
  screen.setScreenMode();
  screen.printText("your score is", End::keepLine);
  screen.printNumber(-20, End::endLine);
  screen.printText("my   score is", End::keepLine);
  screen.printNumber(45, End::endLine);
  // The text fills columns 1 to 13, so the minus sign lands directly in column 14.
  EXPECT_EQ(rowText(m(), 1).substr(0, 18), "your score is-20  ");
  EXPECT_EQ(rowTrimmed(m(), 2), "my   score is 45");
}

TEST_F(ScreenTest, ClearScreenBlanksRow25OrRedrawsLabels) {
  screen.setScreenMode();
  screen.locate(25, 1);
  screen.printText("bottom", End::keepLine);
  screen.clearScreen();
  EXPECT_EQ(rowTrimmed(m(), 25), "");
  EXPECT_EQ(screen.row(), 1);
  screen.toggleKeyLabels();
  screen.clearScreen();
  const std::string labels = rowText(m(), 25);
  EXPECT_EQ(labels.substr(0, 1), "1");
  // Labels start every eight columns, so the tenth begins at offset 9 * 8 = 72.
  EXPECT_EQ(labels.substr(8, 1), "2");
  EXPECT_EQ(labels.substr(72, 2), "10");
  screen.toggleKeyLabels();
  EXPECT_EQ(rowTrimmed(m(), 25), "");
}

TEST_F(ScreenTest, ControlCodes) {
  screen.setScreenMode();
  // Tab: one blank, then blanks up to the next stop (9, 17, ...).
  screen.printText("ab\tc", End::keepLine);
  EXPECT_EQ(rowTrimmed(m(), 1), "ab      c");
  screen.locate(2, 9);
  screen.writeChar(9);
  // A tab sent on a stop still moves on, here from 9 to 17.
  EXPECT_EQ(screen.col(), 17);
  screen.locate(2, 74);
  screen.writeChar(9);
  // The next stop after column 74 would be 81, so the blanks just fill the line.
  EXPECT_EQ(screen.col(), 81);
  // Bell prints nothing.
  screen.locate(3, 1);
  screen.writeChar(7);
  EXPECT_EQ(vm.beeps().size(), 1u);
  EXPECT_EQ(screen.col(), 1);
  // 8 is a glyph, not a backspace.
  screen.writeChar(8);
  EXPECT_EQ(m().at(3, 1).code, 8);
  // Right: wraps to the next row except from rows 24 and 25.
  screen.locate(3, 80);
  screen.writeChar(28);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.col(), 1);
  screen.locate(24, 80);
  screen.writeChar(28);
  EXPECT_EQ(screen.row(), 24);
  // On row 24 the cursor stays put, as moving on would mean scrolling or entering row 25.
  EXPECT_EQ(screen.col(), 80);
  // Left: wraps to the row above except from rows 1 and 25.
  screen.locate(5, 1);
  screen.writeChar(29);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.col(), 80);
  screen.locate(1, 1);
  screen.writeChar(29);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  screen.locate(25, 1);
  screen.writeChar(29);
  EXPECT_EQ(screen.row(), 25);
  // Up and down stay inside the text area.
  screen.locate(1, 5);
  screen.writeChar(30);
  EXPECT_EQ(screen.row(), 1);
  screen.locate(24, 5);
  screen.writeChar(31);
  EXPECT_EQ(screen.row(), 24);
  screen.writeChar(30);
  EXPECT_EQ(screen.row(), 23);
  screen.locate(25, 5);
  screen.writeChar(30);
  EXPECT_EQ(screen.row(), 25);
  // Home, and form feed clearing the text area.
  screen.writeChar(11);
  // Home leaves row 25, which the up code just before could not.
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  screen.printText("text", End::keepLine);
  screen.writeChar(12);
  EXPECT_EQ(rowTrimmed(m(), 1), "");
  EXPECT_EQ(screen.col(), 1);
  // Line feed and carriage return both make a newline.
  screen.printText("x\ry\nz", End::keepLine);
  EXPECT_EQ(rowTrimmed(m(), 1), "x");
  EXPECT_EQ(rowTrimmed(m(), 2), "y");
  EXPECT_EQ(rowTrimmed(m(), 3), "z");
}

TEST_F(ScreenTest, PrinterEchoSendsCarriageReturnLineFeed) {
  screen.setScreenMode();
  vm.setPrinterAttached(true);
  screen.setPrinterEcho(true);
  screen.printText("AB", End::endLine);
  screen.printNumber(3, End::endLine);
  // The blank before the carriage return belongs to the number, not to the line end.
  EXPECT_EQ(vm.printed(), "AB\r\n 3 \r\n");
}

TEST_F(ScreenTest, PrinterEchoWithoutPrinterTimesOut) {
  screen.setScreenMode();
  // This stays outside the try block: switching the echo on must succeed without a printer, and
  // only printing raises the error.
  screen.setPrinterEcho(true);
  try {
    screen.printText("A", End::keepLine);
    ADD_FAILURE() << "no error";
  } catch (const RaisedError& e) {
    EXPECT_STREQ(e.text, kDeviceTimeout);
  }
}

TEST_F(ScreenTest, RestoreStartupModeBlanksAndHandsBack) {
  screen.setScreenMode();
  screen.printText("game", End::endLine);
  screen.restoreStartupMode();
  EXPECT_FALSE(m().gameMode);
  EXPECT_EQ(rowTrimmed(m(), 1), "");
  EXPECT_EQ(screen.row(), 1);
  // The machine must also have been told to restore its display, beyond the model being blanked.
  EXPECT_TRUE(vm.restored());
}

}  // namespace
}  // namespace vokar::test
