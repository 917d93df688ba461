// SPDX-License-Identifier: MIT
// The simulator's script reader and its output forms.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "frontends/sim/Script.h"
#include "frontends/sim/Simulator.h"

namespace vokar::test {
namespace {

// Feeds the text to readScript through a stream, line ends included, so each test sees the line
// numbers and ScriptError that a script file of the same bytes would give.
Script read(const std::string& text) {
  std::istringstream in(text);
  return readScript(in);
}

// Each name is parsed on its own and the last press of its chord is compared with the table. A
// shifted character brings its Shift bit and unshifted base, so ? is Shift with base /. With Ctrl
// the character is the low five bits of the base: c is 0x63, giving 3, and [ is 0x5b, giving 27.
// With Alt it is 0. Modifier and function key names match in either case. Among the refused names,
// F18446744073709551617 is 2^64 + 1, which would pass for F1 if the number wrapped at 64 bits.
TEST(Script, KeyNamesBecomeTheEventsABackendWouldGive) {
  struct Case {
    const char* name;
    Key key;
    std::uint8_t mods, base, ch;
  };
  const Case cases[] = {
      {"a", Key::Char, 0, 'a', 'a'},
      {"A", Key::Char, kModShift, 'a', 'A'},
      {"?", Key::Char, kModShift, '/', '?'},
      {"7", Key::Char, 0, '7', '7'},
      {"+", Key::Char, kModShift, '=', '+'},
      {"Space", Key::Char, 0, ' ', ' '},
      {"Ctrl+C", Key::Char, kModCtrl, 'c', 3},
      {"ctrl+z", Key::Char, kModCtrl, 'z', 26},
      {"Ctrl+[", Key::Char, kModCtrl, '[', 27},
      {"Shift+a", Key::Char, kModShift, 'a', 'A'},
      {"Alt+X", Key::Char, kModAlt, 'x', 0},
      {"Enter", Key::Enter, 0, 0, 13},
      {"Ctrl+Enter", Key::Enter, kModCtrl, 0, 10},
      {"Esc", Key::Esc, 0, 0, 27},
      {"Backspace", Key::Backspace, 0, 0, 8},
      {"Tab", Key::Tab, 0, 0, 9},
      {"Shift+Tab", Key::Tab, kModShift, 0, 0},
      {"F1", Key::F1, 0, 0, 0},
      {"f12", Key::F12, 0, 0, 0},
      {"Shift+F10", Key::F10, kModShift, 0, 0},
      {"Ctrl+Left", Key::Left, kModCtrl, 0, 0},
      {"Ctrl+Break", Key::Break, kModCtrl, 0, 0},
      {"Shift", Key::Shift, kModShift, 0, 0},
      {"Ctrl+NumLock", Key::NumLock, kModCtrl, 0, 0},
  };
  for (const Case& c : cases) {
    const auto chord = parseKey(c.name);
    // The assertion leaves the test here on a refused name, since the next line dereferences the
    // optional.
    ASSERT_TRUE(chord.has_value()) << c.name;
    // Presses of held modifiers come before the key they modify, so the named key is the last
    // press.
    const KeyEvent& e = chord->presses.back();
    EXPECT_EQ(e.key, c.key) << c.name;
    EXPECT_TRUE(e.press) << c.name;
    EXPECT_EQ(e.mods, c.mods) << c.name;
    // The base is compared for characters alone; the zeros in the table's other rows make no claim
    // about it.
    if (c.key == Key::Char) {
      EXPECT_EQ(e.base, c.base) << c.name;
    }
    EXPECT_EQ(e.ch, c.ch) << c.name;
  }
  // F99999999999 once overflowed the reader's number.
  for (const char* bad : {"F13", "F0", "F012", "F99999999999", "F18446744073709551617", "Hyper+A",
                          "Ctrl+Ctrl+C", "Ctrl+", "Enterr", "", "ab"})
    EXPECT_FALSE(parseKey(bad).has_value()) << bad;
}

// Ctrl goes down first and up last, so the c is pressed and released while Ctrl is held.
TEST(Script, ModifiersWrapTheKeyInPressOrder) {
  const auto chord = parseKey("Ctrl+C");
  ASSERT_TRUE(chord.has_value());
  ASSERT_EQ(chord->presses.size(), 2u);
  ASSERT_EQ(chord->releases.size(), 2u);
  // A modifier's own press already carries its bit, and its release no longer does. That is why
  // the last event below has no modifiers, while the release of c still has Ctrl.
  EXPECT_EQ(chord->presses[0], specialKey(Key::Ctrl, kModCtrl));
  EXPECT_EQ(chord->presses[1], charKey(3, 'c', kModCtrl));
  EXPECT_EQ(chord->releases[0], charKey(3, 'c', kModCtrl, false));
  EXPECT_EQ(chord->releases[1], specialKey(Key::Ctrl, 0, false));
}

// Reads one script that mixes settings, absolute and relative times, keys and dumps, then flattens
// its events into a single list. The indexes used at the end count in that list: 0 to 3 are
// Ctrl+C, 4 the screen, 5 to 10 the typed text, 11 and 12 F10, 13 to 15 the last three commands.
// The press of F10 ends in a carriage return, which must not become part of the key name.
TEST(Script, CommandsAtTheirTimes) {
  const Script s = read(
      "# a comment\n"
      "clock 23:59:59.99\n"
      "step-cost 250\n"
      "\n"
      "at 0.5\n"
      "tap Ctrl+C\n"
      "screen\n"
      "at +0.25\n"
      "type aB \n"
      "press F10\r\n"
      "at 10\n"
      "release F10\n"
      "colors\n"
      "tones\n"
      "step-cost 0\n");
  // Hundredths since midnight: 23 * 360000 + 59 * 6000 + 59 * 100 + 99.
  EXPECT_EQ(s.startCentis, 8639999);
  EXPECT_EQ(s.stepCost, 298);  // 250 us to the nearest clock
  // At 1193182 clocks a second, 0.75 s is 894886.5 clocks, and the half rounds up to 894887.
  const Clocks half = 596591, threeQuarters = 894887, ten = 11931820;
  // A typed text is one event; its keys are each character pressed and released.
  std::vector<std::pair<std::string_view, Clocks>> got;
  std::vector<ScriptEvent> events;
  // Typed text is expanded in place, with the time of its command on each key, so that order and
  // times can be compared with those of the other events.
  for (const ScriptEvent& e : s.events) {
    if (e.kind != ScriptEvent::Kind::Text) {
      events.push_back(e);
      continue;
    }
    for (const KeyEvent& k : keyEventsOf(s, e)) {
      ScriptEvent key;
      key.at = e.at;
      key.key = k;
      events.push_back(key);
    }
  }
  // Each event is a key or what its command makes.
  for (const ScriptEvent& e : events)
    got.emplace_back(e.kind == ScriptEvent::Kind::Key ? "key" : e.command->name, e.at);
  const std::vector<std::pair<std::string_view, Clocks>> want = {
      {"key", half},          {"key", half},          {"key", half},
      {"key", half},          {"screen", half},       {"key", threeQuarters},
      {"key", threeQuarters}, {"key", threeQuarters}, {"key", threeQuarters},
      {"key", threeQuarters}, {"key", threeQuarters}, {"key", threeQuarters},
      {"key", ten},           {"colors", ten},        {"tones", ten},
      {"step-cost", ten},
  };
  EXPECT_EQ(got, want);
  // "type" taps every character after the one blank, trailing blanks too.
  EXPECT_EQ(events[5].key, charKey('a', 'a'));
  // A typed capital carries the Shift bit in its own event; no separate press of Shift precedes
  // it, so B takes two places in the list, not four.
  EXPECT_EQ(events[7].key, charKey('B', 'b', kModShift));
  EXPECT_EQ(events[9].key, charKey(' ', ' '));
  EXPECT_EQ(events[11].key, specialKey(Key::F10));
  EXPECT_FALSE(events[12].key.press);
  // A step-cost before the first "at" sets the script's starting cost, checked above; this later
  // one is an event that takes effect at its time.
  EXPECT_EQ(events[15].kind, ScriptEvent::Kind::Setting);
  EXPECT_EQ(events[15].value, 0);
  EXPECT_TRUE(s.logsTones);
}

// Fourteen steps of 0.1 s after 4 s must give 5.4 s exactly. A tenth is 119318.2 clocks, so
// rounding each step to whole clocks would lose 2.8 clocks in all and show 5.399998. The sum
// therefore has to be kept in decimal and turned into clocks once.
TEST(Script, RelativeTimesAddUpInDecimal) {
  std::string text = "at 4\n";
  for (int i = 0; i < 14; ++i) text += "at +0.1\n";
  text += "screen\n";
  const Script s = read(text);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(formatSeconds(s.events[0].at), "5.400000");
}

TEST(Script, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  for (const Case& c : {
           Case{"snapshot\n", 1},
           Case{"at 1\n\n# note\ntap F13\n", 4},
           Case{"at 5\nat 4\n", 2},
           Case{"at -1\n", 1},
           Case{"at 1.2.3\n", 1},
           Case{"at 0.0000000001\n", 1},
           Case{"at\n", 1},
           Case{"at 1\nclock 12:00:00.00\n", 2},
           Case{"clock 24:00:00.00\n", 1},
           Case{"clock 12:60:00\n", 1},
           Case{"clock 12:00:00.5\n", 1},
           Case{"step-cost -3\n", 1},
           Case{"step-cost 1.5\n", 1},
           Case{"screen now\n", 1},
           Case{"tap\n", 1},
           Case{"type \t\n", 1},
       }) {
    try {
      read(c.text);
      // Reached only if the read did not throw; without it an accepted script would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_FALSE(e.message.empty());
    }
  }
}

// The same six characters are given once as typed text and once as single taps, and both must
// yield the same twelve key events.
TEST(Script, TypedTextIsTheTapsOfItsCharacters) {
  const Script typed = read("at 1\ntype aB 7?\u00e9\n");
  const Script tapped = read("at 1\ntap a\ntap B\ntap Space\ntap 7\ntap ?\ntap \u00e9\n");
  ASSERT_EQ(typed.events.size(), 1u);
  ASSERT_EQ(typed.texts.size(), 1u);
  // The accented letter takes two bytes in the UTF-8 script but one here, so seven bytes of text
  // are stored as six.
  EXPECT_EQ(typed.texts[0].size(), 6u);  // a byte a character, however long the text
  std::vector<KeyEvent> taps;
  for (const ScriptEvent& e : tapped.events) taps.push_back(e.key);
  EXPECT_EQ(keyEventsOf(typed, typed.events[0]), taps);
}

TEST(Script, LinesUpToTheLimitAndNoLonger) {
  // The hash sign and kMaxScriptLine - 1 letters make a comment of exactly the limit. The line end
  // does not count towards it, and one more x is too many, whether or not a line end follows.
  const std::string longest = "#" + std::string(kMaxScriptLine - 1, 'x');
  EXPECT_NO_THROW(read(longest + "\nat 1\n"));
  EXPECT_NO_THROW(read(longest));  // without a line end
  for (const std::string& text : {"at 1\n\n" + longest + "x\n", "at 1\n\n" + longest + "x"}) {
    try {
      read(text);
      ADD_FAILURE() << "a line longer than the limit was read";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line, 3);
      EXPECT_NE(e.message.find("longer than 1048576 bytes"), std::string::npos) << e.message;
    }
  }
}

TEST(Script, AByteOrderMarkOnlyAtTheStart) {
  // The literal is split after the mark because a hex escape takes in all the hex digits that
  // follow, and the c of "clock" is one.
  EXPECT_EQ(read("\xEF\xBB\xBF"
                 "clock 13:00:00.00\n")
                .startCentis,
            13 * 360000);
  EXPECT_EQ(read("\xEF\xBB\xBF"
                 "# comment\n")
                .events.size(),
            0u);
  // Further in, the mark belongs to the command's text, so the line is refused under its own
  // number.
  try {
    read(
        "at 1\n\xEF\xBB\xBF"
        "screen\n");
    ADD_FAILURE() << "a mark inside the script was skipped";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line, 2);
  }
}

// A stream that gives `good` bytes of a valid script, then fails as `fail` says.
class FailingInput : public std::streambuf {
 public:
  // The text must not be empty, as underflow hands out its first character without looking at the
  // length.
  FailingInput(std::string good, bool outOfMemory) : good_(std::move(good)), oom_(outOfMemory) {}

 protected:
  int_type underflow() override {
    if (!given_) {
      given_ = true;
      // The whole text becomes the read area at once, so the next call of underflow comes after
      // its last byte, where a sound stream would report its end. The area points into good_,
      // which must stay unchanged while it is read.
      setg(good_.data(), good_.data(), good_.data() + good_.size());
      return traits_type::to_int_type(good_[0]);
    }
    if (oom_) throw std::bad_alloc();
    throw std::system_error(EIO, std::generic_category());
  }

 private:
  std::string good_;
  bool oom_;
  bool given_ = false;
};

// Stream functions may catch what a buffer throws and just set a state bit, so a failed read can
// look like the end of input. Both scripts are valid up to the failure; accepting one would
// silently run a shortened script. An I/O error must come out as ScriptReadError with the system's
// text, and lack of memory as bad_alloc itself.
TEST(Script, AFailingStreamIsNoEndOfTheScript) {
  {
    FailingInput buffer("at 1\nscreen\n", false);
    std::istream in(&buffer);
    try {
      readScript(in);
      ADD_FAILURE() << "a read error ended the script";
    } catch (const ScriptReadError& e) {
      EXPECT_EQ(e.message, std::error_code(EIO, std::generic_category()).message());
    }
  }
  {
    FailingInput buffer("at 1\nscreen\n", true);
    std::istream in(&buffer);
    EXPECT_THROW(readScript(in), std::bad_alloc);
  }
}

// Control bytes and broken UTF-8 are shown as escapes, so a quoted script line cannot drive the
// terminal that prints the message. The limit of 80 counts characters of the source, not of the
// result: 80 escape bytes become 320 characters before the dots.
TEST(Script, MessagesQuoteWhatTheyRefuseSafely) {
  struct Case {
    std::string text, quoted;
  };
  const Case cases[] = {
      {"snapshot", "snapshot"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\t\r", "\\x7f\\x09\\x0d"},
      {"\xff\xc3", "\\xff\\xc3"},                        // not UTF-8, or cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                        // an overlong slash
      {"\u00e9t\u00e9 \u2665", "\u00e9t\u00e9 \u2665"},  // characters pass
      {"\u009b"
       "2J",
       "\\u009b2J"},             // a control beyond ASCII
      {"C:\\x1b", "C:\\\\x1b"},  // a backslash cannot pose as an escape
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(81, 'x'), std::string(80, 'x') + "..."},
      {std::string(100, '\x1b'),
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\\x1b";
         return s + "...";
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteForMessage(c.text), c.quoted) << c.quoted;
  // A refused line is quoted that way in its message.
  try {
    read("at 1\nsnap\x1b]0;owned\x07" + std::string(200, 'y') + "\n");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    // The quoted part stops at 80 source characters: snap is 4, the escape byte 1, the text after
    // it 8 and the bell byte 1, which leaves 66 of the 200 letters.
    EXPECT_EQ(e.message, "unknown command 'snap\\x1b]0;owned\\x07" + std::string(66, 'y') + "...'");
  }
}

TEST(Simulator, TimesRoundToTheNearestMicrosecond) {
  EXPECT_EQ(formatSeconds(0), "0.000000");
  EXPECT_EQ(formatSeconds(1), "0.000001");  // 0.838 us
  EXPECT_EQ(formatSeconds(kClocksPerSecond), "1.000000");
  EXPECT_EQ(formatSeconds(kClocksPerSecond - 1), "0.999999");
  EXPECT_EQ(formatSeconds(182 * kSystemTickClocks), "9.996423");
  // Far beyond any game, still exact.
  EXPECT_EQ(formatSeconds(kClocksPerSecond * 86400 * 400), "34560000.000000");
}

TEST(Simulator, DumpsAndTheLastLine) {
  Script s = read("at 1\nscreen\ncolors\ntones\n");
  std::ostringstream out;
  const int status = runSimulation(s, out, [](Machine& m) {
    // The run hands over its virtual machine as a plain Machine; the cast would throw if it were
    // another kind.
    VirtualMachine& vm = dynamic_cast<VirtualMachine&>(m);
    ScreenModel model;
    model.cells[0][0].code = 0x01;  // a glyph beyond ASCII
    model.cells[0][1].code = 'A';
    model.cells[0][1].fg = 14;
    // One past the 80 columns; the dump prints it as it is, not clamped to the row.
    model.cursorCol = 81;
    vm.attachScreen(&model);
    // No time has passed yet, so the beep is logged at 0, ahead of the tones command at 1 s that
    // prints it.
    vm.bell();
    while (vm.now() < 2 * kClocksPerSecond) vm.nextEvent(2 * kClocksPerSecond);
    return 1;
  });
  EXPECT_EQ(status, 1);
  const std::string text = out.str();
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // The screen is a header, 25 rows and the cursor; the colors are a header, 25 rows and the
  // palette; the tones are a header and one beep; the exit line comes last.
  ASSERT_EQ(all.size(), 27u + 27u + 2u + 1u);
  EXPECT_EQ(all[0], "screen t=1.000000");
  EXPECT_EQ(all[1],
            "\u263A"
            "A" +
                std::string(78, ' '));
  EXPECT_EQ(all[26], "cursor 1 81");
  EXPECT_EQ(all[27], "colors t=1.000000");
  // One hex digit a cell: the untouched first cell has foreground 7, the second 14, which is e.
  EXPECT_EQ(all[28], "7e" + std::string(78, '7'));
  EXPECT_EQ(all[53], "palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63");
  EXPECT_EQ(all[54], "tones t=1.000000");
  EXPECT_EQ(all[55], "beep t=0.000000");
  EXPECT_EQ(all[56], "exit 1");
}

// When the script has no more events and the game waits without a deadline, nothing could ever
// wake it. The run then ends with status 0 and a waiting line at the time of the last command, in
// place of an exit line.
TEST(Simulator, LeftWaitingForAKeyNoCommandGives) {
  Script s = read("at 3\ntap a\n");
  std::ostringstream out;
  const int status = runSimulation(s, out, [](Machine& m) {
    // The loop has no way out of its own, so the run has to be ended from inside nextEvent.
    for (;;) m.nextEvent(kNoDeadline);
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.str(), "waiting t=3.000000\n");
}

// Takes `room` bytes, then fails every write; or fails only at the flush.
class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t room, bool failFlush = false)
      : room_(room), failFlush_(failFlush) {}
  std::string taken;

 protected:
  // No write area is set, so each character passes through here and room_ is an exact count of
  // bytes.
  int_type overflow(int_type c) override {
    // An eof argument carries no character; any result other than eof means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    if (taken.size() >= room_) return traits_type::eof();
    taken += traits_type::to_char_type(c);
    return c;
  }
  // A result of -1 makes the stream's flush set its bad bit, though all the bytes were taken.
  int sync() override { return failFlush_ ? -1 : 0; }

 private:
  std::size_t room_;
  bool failFlush_;
};

TEST(Simulator, LostOutputStopsTheRunAndIsNoSuccess) {
  const Script s = read("at 1\nscreen\nat 2\nscreen\nat 3\nscreen\n");
  int dumpsSeen = 0;
  const auto game = [&](Machine& m) {
    ScreenModel model;
    m.attachScreen(&model);
    while (m.now() < 4 * kClocksPerSecond) {
      m.nextEvent(4 * kClocksPerSecond);
      // Counts returns of nextEvent, summed over both runs below.
      ++dumpsSeen;
    }
    return 0;
  };
  {
    // The second dump does not fit: the run stops there.
    FailingOutput buffer(3000);
    std::ostream out(&buffer);
    EXPECT_THROW(runSimulation(s, out, game), OutputLost);
    EXPECT_EQ(buffer.taken.rfind("screen t=", 0), 0u);
    EXPECT_EQ(buffer.taken.find("screen t=3"), std::string::npos);
  }
  {
    // Everything fits, but the last flush fails.
    FailingOutput buffer(1 << 20, true);
    std::ostream out(&buffer);
    EXPECT_THROW(runSimulation(s, out, game), OutputLost);
    // The exit line was already written when the flush failed, so its presence alone does not
    // prove that the output arrived; the exception does the telling.
    EXPECT_NE(buffer.taken.find("exit 0"), std::string::npos);
  }
  EXPECT_GT(dumpsSeen, 0);
}

}  // namespace
}  // namespace vokar::test
