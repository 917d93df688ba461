// SPDX-License-Identifier: MIT
// Byte sequences of real terminals to the key events the game sees.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KeyRoundTrip.h"
#include "frontends/common/Cp437.h"
#include "frontends/terminal/KeyDecoder.h"

namespace vokar::test {
namespace {

// Runs one read through a fresh decoder at time 0 and then flushes at kSequenceWait, so that a
// lone Esc or a cut-off sequence is settled as well. Only the keys are returned; answers from the
// terminal are lost here, and tests of those use a decoder directly.
std::vector<KeyEvent> decode(std::string_view bytes, int kittyFlags = 0) {
  KeyDecoder d;
  d.setKittyFlags(kittyFlags);
  DecodedInput out;
  d.feed(bytes, 0, out);
  d.flush(KeyDecoder::kSequenceWait, out);
  return out.keys;
}

// A key of a terminal without release events: its press, then its release.
std::vector<KeyEvent> tap(KeyEvent e) {
  // The release differs from the press in its flag only, so modifiers, base and character must
  // match too.
  KeyEvent r = e;
  r.press = false;
  return {e, r};
}
KeyEvent key(Key k, std::uint8_t mods = 0, std::uint8_t ch = 0) {
  return specialKey(k, mods, true, ch);
}
// Takes its argument by value, so the caller's event stays as it was and the helpers can be
// nested, as in tap(keypad(...)).
KeyEvent keypad(KeyEvent e) {
  e.keypad = true;
  return e;
}
KeyEvent released(KeyEvent e) {
  e.press = false;
  return e;
}

// One row of a table: the bytes of a single read and the exact list of events they must give. An
// empty list means that the bytes are swallowed without a key.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> want;
};

// Writes each field as a number, since many of the characters are control codes or lie above ASCII
// and would not be readable in a failure message.
std::string describe(const std::vector<KeyEvent>& v) {
  std::string s;
  for (const auto& e : v) {
    s += "{key " + std::to_string(static_cast<int>(e.key)) + (e.press ? " press" : " release") +
         " mods " + std::to_string(e.mods) + " base " + std::to_string(e.base) + " ch " +
         std::to_string(e.ch) + (e.keypad ? " keypad" : "") + "} ";
  }
  return s;
}

// Each case gets its own decoder through decode, so no state passes from one row to the next. The
// check does not end the test, so one run shows all the rows that fail.
void check(const std::vector<Case>& cases, int kittyFlags) {
  for (const Case& c : cases) {
    const auto got = decode(c.bytes, kittyFlags);
    EXPECT_EQ(got, c.want) << c.name << ": got " << describe(got) << "want " << describe(c.want);
  }
}

// Several encodings lead to the same key, so a change for one terminal must keep the others. The
// modifier field is one more than its bits: in "ESC [21;5~" the 21 is F10, and 5 - 1 = 4 is Ctrl.
TEST(KeyDecoder, LegacySequencesOfEveryTerminalGiveOnePressAndItsRelease) {
  check(
      {
          {"F1 SS3", "\x1bOP", tap(key(Key::F1))},
          {"F2 SS3", "\x1bOQ", tap(key(Key::F2))},
          {"F3 SS3", "\x1bOR", tap(key(Key::F3))},
          {"F4 SS3", "\x1bOS", tap(key(Key::F4))},
          {"F1 tilde", "\x1b[11~", tap(key(Key::F1))},
          {"F4 tilde", "\x1b[14~", tap(key(Key::F4))},
          {"F1 Linux console", "\x1b[[A", tap(key(Key::F1))},
          {"F5 Linux console", "\x1b[[E", tap(key(Key::F5))},
          {"F5", "\x1b[15~", tap(key(Key::F5))},
          {"F6", "\x1b[17~", tap(key(Key::F6))},
          {"F7", "\x1b[18~", tap(key(Key::F7))},
          {"F8", "\x1b[19~", tap(key(Key::F8))},
          {"F9", "\x1b[20~", tap(key(Key::F9))},
          {"F10", "\x1b[21~", tap(key(Key::F10))},
          {"F11", "\x1b[23~", tap(key(Key::F11))},
          {"F12", "\x1b[24~", tap(key(Key::F12))},
          {"Shift+F1", "\x1b[1;2P", tap(key(Key::F1, kModShift))},
          {"Shift+F10", "\x1b[21;2~", tap(key(Key::F10, kModShift))},
          {"Ctrl+F10", "\x1b[21;5~", tap(key(Key::F10, kModCtrl))},
          {"Home CSI H", "\x1b[H", tap(key(Key::Home))},
          {"Home SS3 H", "\x1bOH", tap(key(Key::Home))},
          {"Home 1~", "\x1b[1~", tap(key(Key::Home))},
          {"Home 7~", "\x1b[7~", tap(key(Key::Home))},
          {"End CSI F", "\x1b[F", tap(key(Key::End))},
          {"End SS3 F", "\x1bOF", tap(key(Key::End))},
          {"End 4~", "\x1b[4~", tap(key(Key::End))},
          {"End 8~", "\x1b[8~", tap(key(Key::End))},
          {"Ins", "\x1b[2~", tap(key(Key::Ins))},
          {"Del", "\x1b[3~", tap(key(Key::Del))},
          {"PgUp", "\x1b[5~", tap(key(Key::PgUp))},
          {"PgDn", "\x1b[6~", tap(key(Key::PgDn))},
          {"Ctrl+PgDn", "\x1b[6;5~", tap(key(Key::PgDn, kModCtrl))},
          {"Up", "\x1b[A", tap(key(Key::Up))},
          {"Down", "\x1b[B", tap(key(Key::Down))},
          {"Right", "\x1b[C", tap(key(Key::Right))},
          {"Left", "\x1b[D", tap(key(Key::Left))},
          {"Up SS3", "\x1bOA", tap(key(Key::Up))},
          {"Left SS3", "\x1bOD", tap(key(Key::Left))},
          {"Ctrl+Left", "\x1b[1;5D", tap(key(Key::Left, kModCtrl))},
          {"Ctrl+Right", "\x1b[1;5C", tap(key(Key::Right, kModCtrl))},
          {"Ctrl+Home", "\x1b[1;5H", tap(key(Key::Home, kModCtrl))},
          {"Ctrl+End", "\x1b[1;5F", tap(key(Key::End, kModCtrl))},
          {"Shift+Tab", "\x1b[Z", tap(key(Key::Tab, kModShift))},
          {"keypad Enter in application mode", "\x1bOM", tap(keypad(key(Key::Enter, 0, 13)))},
          {"keypad 7 in application mode", "\x1bOw", tap(keypad(charKey('7', '7')))},
      },
      0);
}

// A control byte becomes its letter with Ctrl while the character stays the byte itself: 3 gives
// 'c' and 28 gives the backslash. Bytes 8 and 127 both carry character 8 but are different keys.
// After a broken UTF-8 lead byte the next character must survive, which is why the '(' is still
// typed.
TEST(KeyDecoder, ControlBytesAndText) {
  check(
      {
          {"Enter", "\r", tap(key(Key::Enter, 0, 13))},
          {"LF, the keypad Enter of tmux", "\n", tap(key(Key::Enter, 0, 13))},
          {"Backspace", "\x7f", tap(key(Key::Backspace, 0, 8))},
          {"Ctrl+H", "\x08", tap(charKey(8, 'h', kModCtrl))},
          {"Tab", "\t", tap(key(Key::Tab, 0, 9))},
          {"Ctrl+C", "\x03", tap(charKey(3, 'c', kModCtrl))},
          {"Ctrl+T", "\x14", tap(charKey(20, 't', kModCtrl))},
          {"Ctrl+backslash", "\x1c", tap(charKey(28, '\\', kModCtrl))},
          {"Ctrl+]", "\x1d", tap(charKey(29, ']', kModCtrl))},
          {"digit", "7", tap(charKey('7', '7'))},
          {"lower case", "e", tap(charKey('e', 'e'))},
          {"upper case carries Shift", "E", tap(charKey('E', 'e', kModShift))},
          {"shifted symbol", "%", tap(charKey('%', '5', kModShift))},
          {"UTF-8 to code page 437", "\xc3\xa9", tap(charKey(0x82, 0))},
          {"xterm's Alt+A", "\xc3\xa1", tap(charKey(0xA0, 0))},
          {"no glyph in code page 437", "\xe2\x82\xac", {}},
          {"a glyph of a control code is not Ctrl+C", "\xe2\x99\xa5", {}},
          {"malformed UTF-8", "\xff\xc3(", tap(charKey('(', '9', kModShift))},
          {"Alt+letter types nothing", "\x1bx", tap(charKey(0, 'x', kModAlt))},
          {"lone Esc after the timeout", "\x1b", tap(key(Key::Esc, 0, 27))},
          {"Esc Esc", "\x1b\x1b",
           [] {
             auto v = tap(key(Key::Esc, 0, 27));
             v.insert(v.end(), v.begin(), v.end());
             return v;
           }()},
          {"cut-off CSI is Alt+[", "\x1b[", tap(charKey(0, '[', kModAlt))},
          {"unknown sequences vanish", "\x1b[1;2;3;4;5X\x1b[?1;2$y\x1b[M", {}},
          {"terminal answers are no keys", "\x1b[?15u\x1b[?62;22c\x1b[>1;2c", {}},
          {"xterm modifyOtherKeys", "\x1b[27;5;99~", tap(charKey(3, 'c', kModCtrl))},
      },
      0);
}

// The presses of reads that come `gap` ms after the one before, with the
// decoder resolved whenever its deadline passes, as the machine does.
struct TimedRead {
  // Counted from the read before, not from the start of the case; the first one counts from
  // pressesOf's own start time.
  int gapMs;
  std::string bytes;
};
// Plays the reads against a clock and keeps only the presses, so the expected lists need no
// releases. The decoder comes from the caller, which lets a test set its delays first.
std::vector<KeyEvent> pressesOf(KeyDecoder& d, const std::vector<TimedRead>& reads) {
  constexpr Clocks kMs = kClocksPerSecond / 1000;
  DecodedInput out;
  Clocks now = 1000 * kMs;
  for (const TimedRead& r : reads) {
    const Clocks at = now + r.gapMs * kMs;
    // Deadlines that fall at or before the read are settled first, each at its own time, so a wait
    // that ends exactly when bytes arrive counts as over. The loop ends only if flush clears the
    // deadline or moves it on.
    while (d.flushDeadline() <= at) {
      now = d.flushDeadline();
      d.flush(now, out);
    }
    now = at;
    d.feed(r.bytes, now, out);
  }
  // Ten seconds are longer than the waits these tests set, so whatever is still held after the
  // last read is settled here.
  d.flush(now + 10 * kClocksPerSecond, out);
  std::vector<KeyEvent> p;
  for (const KeyEvent& e : out.keys)
    if (e.press) p.push_back(e);
  return p;
}

// The cases fix the waits from both sides. Bytes 150 ms after an Esc still join it, and a begun
// sequence survives 450 ms but not 600. What follows the Esc matters too: '[' or 'O' can continue
// a sequence, while a digit that comes later is a key of its own.
TEST(KeyDecoder, EscWaitsForTheRestOfASequence) {
  const KeyEvent esc = key(Key::Esc, 0, 27);
  struct TimingCase {
    const char* name;
    std::vector<TimedRead> reads;
    std::vector<KeyEvent> want;
  };
  const TimingCase cases[] = {
      {"Del, its bytes 150 ms apart",
       {{0, "\x1b"}, {150, "["}, {150, "3"}, {150, "~"}},
       {key(Key::Del)}},
      {"F1, its bytes 15 ms apart", {{0, "\x1b"}, {15, "O"}, {15, "P"}}, {key(Key::F1)}},
      {"a sequence split over reads", {{0, "\x1b[21"}, {100, "~"}}, {key(Key::F10)}},
      {"a sequence's rest waited for 450 ms", {{0, "\x1b[3"}, {450, "~"}}, {key(Key::Del)}},
      {"a sequence cut off for good is dropped; what comes later is typed",
       {{0, "\x1b[3"}, {600, "~"}},
       {charKey('~', '`', kModShift)}},
      {"a lone Esc", {{0, "\x1b"}}, {esc}},
      {"Esc, then a digit typed on its own", {{0, "\x1b"}, {100, "1"}}, {esc, charKey('1', '1')}},
      {"Esc with a digit in one read is Alt+1",
       {{0,
         "\x1b"
         "1"}},
       {charKey(0, '1', kModAlt)}},
      {"Esc, then F1 on its own", {{0, "\x1b"}, {100, "\x1bOP"}}, {esc, key(Key::F1)}},
      {"Esc, then F1 after the Esc was taken", {{0, "\x1b"}, {400, "\x1bOP"}}, {esc, key(Key::F1)}},
      {"Alt+F10 as Esc before F10", {{0, "\x1b\x1b[21~"}}, {key(Key::F10, kModAlt)}},
      {"Alt+F10 split after its two Escs",
       {{0, "\x1b\x1b"}, {100, "[21~"}},
       {key(Key::F10, kModAlt)}},
      {"Alt+Ctrl+F10 from mlterm", {{0, "\x1b\x1b[21;5~"}}, {key(Key::F10, kModAlt | kModCtrl)}},
      {"Alt+Up as Esc before SS3", {{0, "\x1b\x1bOA"}}, {key(Key::Up, kModAlt)}},
      {"two Escs", {{0, "\x1b\x1b"}}, {esc, esc}},
      {"Esc before a letter", {{0, "\x1b\x1bx"}}, {esc, charKey(0, 'x', kModAlt)}},
      // As the kitty protocol's own Alt+É (ESC [201;3u) is no key at all.
      {"Esc before a character the PC keyboard has no key for", {{0, "\x1b\x1b[201u"}}, {}},
      {"text behind a sequence in the same read",
       {{0, "\x1bOP1"}},
       {key(Key::F1), charKey('1', '1')}},
  };
  // A new decoder for each case keeps a half-read sequence from leaking into the next one.
  for (const TimingCase& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(pressesOf(d, c.reads), c.want) << c.name;
  }

  // The lone Esc is taken at its delay, not before.
  KeyDecoder d;
  DecodedInput out;
  // The times from here on are plain clocks, not milliseconds. The two flushes below lie one clock
  // apart, on either side of the deadline.
  d.feed("\x1b", 1000, out);
  EXPECT_EQ(d.flushDeadline(), 1000 + KeyDecoder::kEscDelay);
  d.flush(1000 + KeyDecoder::kEscDelay - 1, out);
  EXPECT_TRUE(out.keys.empty()) << "Esc taken before its time";
  d.flush(1000 + KeyDecoder::kEscDelay, out);
  // Both events come from the one flush: the terminal reports no release, so the decoder must add
  // it at once.
  EXPECT_EQ(out.keys, tap(esc));
}

// The first argument of setDelays is tried with a lone Esc and the second with a begun sequence,
// so exchanging or ignoring either one would show up.
TEST(KeyDecoder, EscDelaySetsBothWaits) {
  constexpr Clocks kMs = kClocksPerSecond / 1000;
  KeyDecoder quick;
  quick.setDelays(20 * kMs, 20 * kMs);
  // The Esc arrives at 1000 ms and its deadline is 1020, so it is settled before the read at 1050.
  // The "[3~" then has no Esc to belong to and is typed as three characters.
  EXPECT_EQ(pressesOf(quick, {{0, "\x1b"}, {50, "[3~"}}),
            (std::vector<KeyEvent>{key(Key::Esc, 0, 27), charKey('[', '['), charKey('3', '3'),
                                   charKey('~', '`', kModShift)}))
      << "Esc taken after 20 ms";
  // The same decoder is used again and the clock starts over at 1000 ms. This relies on the last
  // flush of the first run having left nothing pending.
  EXPECT_EQ(pressesOf(quick, {{0, "\x1b[3"}, {50, "~"}}),
            (std::vector<KeyEvent>{charKey('~', '`', kModShift)}))
      << "a sequence given up after 20 ms";
  KeyDecoder slow;
  slow.setDelays(1000 * kMs, 1000 * kMs);
  // Each gap of 800 ms is below its limit of 1000. The first tries the wait after Esc, the second
  // the wait inside a sequence.
  EXPECT_EQ(pressesOf(slow, {{0, "\x1b"}, {800, "["}, {800, "3~"}}),
            (std::vector<KeyEvent>{key(Key::Del)}));
}

TEST(KeyDecoder, PasteIsTypedAndNeverObeyed) {
  // What a paste types: the characters of its presses, each followed by its
  // release, and nothing but character keys.
  const auto typed = [](std::string_view bytes) {
    // The faults below come back as text because gtest's fatal assertions need a function that
    // returns void. None of the expected strings equals such a text, so the comparison fails and
    // shows the reason.
    std::string s;
    const auto keys = decode(bytes);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const KeyEvent& e = keys[i];
      if (e.key != Key::Char) return std::string("non-character key");
      // Events must alternate: even places hold presses and odd ones releases. Two presses in a
      // row would mean that a key was held down while the next one was typed.
      if (e.press != (i % 2 == 0)) return std::string("press/release out of order");
      if (e.press) s += static_cast<char>(e.ch);
    }
    return s;
  };
  // CR LF counts as one line end and gives one blank, while a lone LF or CR gives one each. So
  // "12", "3" and "4" are each followed by a single blank.
  EXPECT_EQ(typed("\x1b[200~12\r\n3\n4\r\x1b[201~"), "12 3 4 ") << "Enter must not submit";
  // Ctrl+C and Tab give the two blanks after the 1. The Esc gives the one before "[31m", and the
  // rest of that sequence stays as ordinary text.
  EXPECT_EQ(typed("\x1b[200~1\x03\t2\x1b[31m\x1b[201~"), "1  2 [31m") << "controls to blanks";
  EXPECT_EQ(typed("\x1b[200~\x1b[21~\x1b[201~"), " [21~") << "a function key is text";
  // The heart is the glyph of a control code, so it is left out instead of becoming that code. The
  // accented letter arrives as 0x82, its code in code page 437.
  EXPECT_EQ(typed("\x1b[200~\xe2\x99\xa5\xc3\xa9\xc2\x9b\x1b[201~"), "\x82 ")
      << "heart dropped, accent kept, C1 control to a blank";

  // The end marker split over reads, and no Esc timeout inside a paste;
  // a key pressed after the paste acts again.
  KeyDecoder d;
  DecodedInput out;
  // The read stops inside what may be the end marker, so these bytes must be held: they can be
  // neither typed nor dropped yet.
  d.feed("\x1b[200~5\x1b[20", 0, out);
  // Outside a paste this flush would give up the unfinished sequence. Here it has to leave the
  // held bytes alone, or the "1~" of the next read would be typed as text.
  d.flush(KeyDecoder::kSequenceWait + 1, out);
  d.feed("1~", 2 * KeyDecoder::kSequenceWait, out);
  // One more kSequenceWait lies between the end of the paste and this Enter, so it no longer
  // counts as part of the burst.
  d.feed("\r", 3 * KeyDecoder::kSequenceWait, out);
  auto want = tap(charKey('5', '5'));
  for (auto e : tap(key(Key::Enter, 0, 13))) want.push_back(e);
  EXPECT_EQ(out.keys, want);
}

// Typed characters of `keys`, '|' for a press of any other key.
std::string pressed(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& e : keys) {
    // Releases are skipped and other keys share one mark, so a result such as "1|" tells a key
    // that acts from a pasted line end, which would read "1 ".
    if (e.press) s += e.key == Key::Char ? static_cast<char>(e.ch) : '|';
  }
  return s;
}

TEST(KeyDecoder, APasteCannotSteerTheGame) {
  // The pause that separates pasted bytes from typed ones. The cases use half of it, which still
  // belongs to the paste, and exactly all of it, which no longer does.
  const Clocks gap = KeyDecoder::kBurstGap;
  struct Read {
    // A time on the decoder's clock, not a gap as in TimedRead.
    Clocks at;
    std::string bytes;
  };
  struct PasteCase {
    const char* name;
    std::vector<Read> reads;
    std::string typed;
  };
  // In the first case the inner end marker vanishes, the CR and the Esc become two blanks, and
  // "[21~2" is typed as it stands. Were the marker obeyed at once, the rest would press Enter and
  // F10.
  const std::vector<PasteCase> cases{
      {"an end marker inside the paste leaves the rest text",
       {{0, "\x1b[200~1\x1b[201~\r\x1b[21~2\x1b[201~"}},
       "1  [21~2"},
      {"the rest of the burst in the next read is text too",
       {{0, "\x1b[200~1\x1b[201~"}, {gap / 2, "\r\x1b[21~"}},
       "1  [21~"},
      {"after a pause keys act again", {{0, "\x1b[200~1\x1b[201~"}, {gap, "\r"}}, "1|"},
      {"a start marker inside a paste, split over reads",
       {{0, "\x1b[200~1\x1b[200"}, {0, "~2\x1b[201~"}},
       "12"},
      {"a second paste in the burst", {{0, "\x1b[200~1\x1b[201~\x1b[200~2\r\x1b[201~"}}, "12 "},
  };
  for (const PasteCase& c : cases) {
    KeyDecoder d;
    DecodedInput out;
    for (const Read& r : c.reads) d.feed(r.bytes, r.at, out);
    // Measured from the last read, so that a paste still open or a burst still running is over
    // before the keys are compared.
    d.flush(c.reads.back().at + KeyDecoder::kPasteTimeout, out);
    EXPECT_EQ(pressed(out.keys), c.typed) << c.name;
  }

  // A paste whose end never comes ends by itself two seconds after its last
  // byte: Enter, F10 and Ctrl+C work again.
  KeyDecoder d;
  DecodedInput out;
  d.feed("\x1b[200~12", 0, out);
  // These bytes push the deadline back and end in what could be the start of the end marker. Only
  // the 3 can be typed now.
  d.feed("3\x1b[20", 1000, out);
  // The limit runs from the last byte at 1000, not from the start of the paste at 0, so a long
  // paste that keeps coming is not cut short.
  EXPECT_EQ(d.flushDeadline(), 1000 + KeyDecoder::kPasteTimeout);
  d.flush(1000 + KeyDecoder::kPasteTimeout - 1, out);
  EXPECT_EQ(pressed(out.keys), "123") << "the paste ended early";
  d.flush(1000 + KeyDecoder::kPasteTimeout, out);
  // The end marker never came, so the held Esc turns into a blank and "[20" follows it as text.
  EXPECT_EQ(pressed(out.keys), "123 [20") << "the held bytes are typed";
  d.feed("\r\x1b[21~\x03", 2 * KeyDecoder::kPasteTimeout, out);
  EXPECT_EQ(pressed(out.keys), "123 [20||\x03");
  // The helper shows only the character 3. This check adds that it came with Ctrl and that its
  // release was sent too.
  EXPECT_EQ(out.keys.back(), released(charKey(3, 'c', kModCtrl)));
}

TEST(KeyDecoder, KittyProtocolPressesReleasesAndModifierKeys) {
  // These are the protocol's enhancement bits. Bit 2 asks for event types: with it the terminal
  // sends releases itself, so the cases below expect single events, not taps. The last check of
  // this test leaves it out and expects the decoder to add the release again.
  const int flags = 1 | 2 | 4 | 8;
  // In "ESC [97;1:3u" the 97 is 'a', the 1 means no modifiers and the 3 means a release; 2 would
  // be a repeat. A modifier field of 65 is 64 + 1, Caps Lock alone, so 'E' comes without Shift.
  // After an encoded Enter a bare CR is its echo and must not press Enter again.
  check(
      {
          {"text key press only", "\x1b[97u", {charKey('a', 'a')}},
          {"text key release", "\x1b[97;1:3u", {released(charKey('a', 'a'))}},
          {"repeat is a press", "\x1b[97;1:2u", {charKey('a', 'a')}},
          {"Shift alone",
           "\x1b[57441;2u\x1b[57441;1:3u",
           {key(Key::Shift, kModShift), released(key(Key::Shift))}},
          {"right Ctrl alone", "\x1b[57448;5u", {key(Key::Ctrl, kModCtrl)}},
          {"Alt alone", "\x1b[57443;3u", {key(Key::Alt, kModAlt)}},
          {"Caps Lock", "\x1b[57358u", {key(Key::CapsLock)}},
          {"Num Lock with Ctrl", "\x1b[57360;5u", {key(Key::NumLock, kModCtrl)}},
          {"Pause", "\x1b[57362u", {key(Key::Pause)}},
          {"Ctrl+Pause is Break", "\x1b[57362;5u", {key(Key::Break, kModCtrl)}},
          {"Ctrl+Print Screen", "\x1b[57361;5u", {key(Key::PrtSc, kModCtrl)}},
          {"F1 press and release", "\x1b[P\x1b[1;1:3P", {key(Key::F1), released(key(Key::F1))}},
          {"F10 release", "\x1b[21;1:3~", {released(key(Key::F10))}},
          {"Shift+F10", "\x1b[21;2~", {key(Key::F10, kModShift)}},
          {"Ctrl+C", "\x1b[99;5u", {charKey(3, 'c', kModCtrl)}},
          {"Shift+5 with its alternate", "\x1b[53:37;2u", {charKey('%', '5', kModShift)}},
          {"Shift+e without one", "\x1b[101;2u", {charKey('E', 'e', kModShift)}},
          {"Caps Lock on", "\x1b[101;65u", {charKey('E', 'e')}},
          {"Alt+letter", "\x1b[120;3u", {charKey(0, 'x', kModAlt)}},
          {"Enter", "\x1b[13u", {key(Key::Enter, 0, 13)}},
          {"Esc", "\x1b[27u", {key(Key::Esc, 0, 27)}},
          {"Backspace", "\x1b[127u", {key(Key::Backspace, 0, 8)}},
          {"Shift+Tab", "\x1b[9;2u", {key(Key::Tab, kModShift, 0)}},
          {"keypad 1", "\x1b[57400u", {keypad(charKey('1', '1'))}},
          {"keypad Enter", "\x1b[57414u", {keypad(key(Key::Enter, 0, 13))}},
          {"keypad Left", "\x1b[57417u", {keypad(key(Key::Left))}},
          {"Super alone means nothing", "\x1b[57444;9u", {}},
          {"a code with no character of the game's set", "\x1b[57282;2u", {}},
          {"Ctrl with a letter of another script", "\x1b[1078;5u", {}},
          {"Enter's release echoed as CR",
           "\x1b[13u\x1b[13;1:3u\r",
           {key(Key::Enter, 0, 13), released(key(Key::Enter, 0, 13))}},
          {"a plain CR before any encoded Enter still works", "\r", tap(key(Key::Enter, 0, 13))},
      },
      flags);

  // Without event types (a terminal that took only some flags) every key is
  // a press with its release.
  check({{"no event types", "\x1b[97u", tap(charKey('a', 'a'))}}, 1 | 8);
}

// The protocol's keypad block in its published order, from KP_0 to
// KP_DELETE, and the codes on either side of it.
TEST(KeyDecoder, EveryKittyKeypadCode) {
  struct Code {
    long code;
    std::optional<KeyEvent> want;  // nothing: the key means nothing to the game
  };
  // The character serves as the base key as well, so these keys differ from the main keyboard's
  // only in their keypad flag.
  const auto typed = [](char c) {
    const auto ch = static_cast<std::uint8_t>(c);
    return keypad(charKey(ch, ch));
  };
  // The neighbours at both ends must give nothing, which catches a lookup whose range is one code
  // too long.
  const Code codes[] = {
      {57398, std::nullopt},  // F35
      {57399, typed('0')},
      {57400, typed('1')},
      {57401, typed('2')},
      {57402, typed('3')},
      {57403, typed('4')},
      {57404, typed('5')},
      {57405, typed('6')},
      {57406, typed('7')},
      {57407, typed('8')},
      {57408, typed('9')},
      {57409, typed('.')},
      {57410, typed('/')},
      {57411, typed('*')},
      {57412, typed('-')},
      {57413, typed('+')},
      {57414, keypad(key(Key::Enter, 0, 13))},
      {57415, typed('=')},
      {57416, typed(',')},
      {57417, keypad(key(Key::Left))},
      {57418, keypad(key(Key::Right))},
      {57419, keypad(key(Key::Up))},
      {57420, keypad(key(Key::Down))},
      {57421, keypad(key(Key::PgUp))},
      {57422, keypad(key(Key::PgDn))},
      {57423, keypad(key(Key::Home))},
      {57424, keypad(key(Key::End))},
      {57425, keypad(key(Key::Ins))},
      {57426, keypad(key(Key::Del))},
      {57427, std::nullopt},  // KP_BEGIN
  };
  std::vector<Case> cases;
  for (const Code& c : codes) {
    cases.push_back({"", "\x1b[" + std::to_string(c.code) + "u", {}});
    // Without an expected event the list stays empty, so the code must be swallowed without
    // leaving stray text behind.
    if (c.want) cases.back().want = {*c.want};
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The cases have no names, so a failure is told apart by this code. The cases were added in
    // the order of codes, which makes one index fit both.
    SCOPED_TRACE(codes[i].code);
    check({cases[i]}, 1 | 2 | 4 | 8);
  }
}

TEST(KeyDecoder, RxvtUnicodeKeys) {
  // The shared decode helper builds a decoder of the default dialect, so these cases need one of
  // their own. The steps are otherwise the same.
  const auto rxvt = [](std::string_view bytes) {
    KeyDecoder d(KeyDialect::Rxvt);
    DecodedInput out;
    d.feed(bytes, 0, out);
    d.flush(KeyDecoder::kSequenceWait, out);
    return out.keys;
  };
  // The last byte carries the modifier: '^' is Ctrl, '$' is Shift and '@' is both. Shifted
  // function keys have numbers of their own as well, so "ESC [34^" is Shift+F10 from the 34 with
  // Ctrl added by the '^'.
  const std::vector<Case> cases{
      {"Ctrl+Left", "\x1bOd", tap(key(Key::Left, kModCtrl))},
      {"Ctrl+Right", "\x1bOc", tap(key(Key::Right, kModCtrl))},
      {"Ctrl+Up", "\x1bOa", tap(key(Key::Up, kModCtrl))},
      {"Shift+Down", "\x1b[b", tap(key(Key::Down, kModShift))},
      {"Ctrl+Home", "\x1b[7^", tap(key(Key::Home, kModCtrl))},
      {"Ctrl+End", "\x1b[8^", tap(key(Key::End, kModCtrl))},
      {"Shift+Home", "\x1b[7$", tap(key(Key::Home, kModShift))},
      {"Ctrl+Shift+PgDn", "\x1b[6@", tap(key(Key::PgDn, kModCtrl | kModShift))},
      {"Ctrl+PgDn", "\x1b[6^", tap(key(Key::PgDn, kModCtrl))},
      {"Ctrl+F10", "\x1b[21^", tap(key(Key::F10, kModCtrl))},
      {"Ctrl+Shift+F10", "\x1b[34^", tap(key(Key::F10, kModCtrl | kModShift))},
      {"Shift+F10", "\x1b[34~", tap(key(Key::F10, kModShift))},
      {"Shift+F3", "\x1b[25~", tap(key(Key::F3, kModShift))},
      {"Shift+F12", "\x1b[24$", tap(key(Key::F12, kModShift))},
      {"F1", "\x1b[11~", tap(key(Key::F1))},
      {"a $ reply of another kind is no key", "\x1b[?1;2$y", {}},
  };
  for (const Case& c : cases) {
    const auto got = rxvt(c.bytes);
    EXPECT_EQ(got, c.want) << c.name << ": got " << describe(got) << "want " << describe(c.want);
  }
  // The same shifted function keys are others on the Linux console.
  EXPECT_EQ(decode("\x1b[34~"), tap(key(Key::F8, kModShift)));
  // The number 25 is Shift+F3 in the rxvt table above but Shift+F1 in the default one, so the
  // dialect has to be known before such a sequence can be read.
  EXPECT_EQ(decode("\x1b[25~"), tap(key(Key::F1, kModShift)));
  EXPECT_EQ(keyDialectOf("rxvt-unicode-256color"), KeyDialect::Rxvt);
  EXPECT_EQ(keyDialectOf("xterm"), KeyDialect::Standard);
  EXPECT_EQ(keyDialectOf("linux"), KeyDialect::Linux);
  // A null name, as when the variable is unset, must be accepted and fall back to the default
  // dialect.
  EXPECT_EQ(keyDialectOf(nullptr), KeyDialect::Standard);
}

// Twenty digits do not fit in 64 bits, and the key must still be found, without modifiers. The
// field 258 stands for 257 = 256 + 1: cut to eight bits it would leave 1, a false Shift, so a
// field out of range counts as no modifiers at all.
TEST(KeyDecoder, OversizedNumbersNameNoModifiers) {
  check(
      {
          {"SS3 with twenty digits", "\x1bO99999999999999999999P", tap(key(Key::F1))},
          {"CSI with twenty digits", "\x1b[1;99999999999999999999P", tap(key(Key::F1))},
          {"a field beyond the eight modifier bits", "\x1b[21;258~", tap(key(Key::F10))},
      },
      0);
}

TEST(KeyDecoder, TheCursorStyleAnswerIsTakenOnlyWhileAwaited) {
  struct StyleCase {
    const char* name;
    std::string bytes;
    std::optional<int> style;
  };
  for (const StyleCase& c : std::vector<StyleCase>{
           {"steady block", "\x1bP1$r2 q\x1b\\", 2},
           {"blinking bar", "\x1bP1$r5 q\x1b\\", 5},
           {"not understood", "\x1bP0$r\x1b\\", std::nullopt},
           {"another setting", "\x1bP1$r0m\x1b\\", std::nullopt},
       }) {
    KeyDecoder d;
    // Without this call ESC P is a key press, so the decoder has to be told before it may take the
    // bytes as the start of an answer.
    d.expectAnswers();
    DecodedInput out;
    // Four bytes end just after the '$', before the answer shows which setting it is about. The
    // decoder must hold the beginning across the two reads.
    d.feed(c.bytes.substr(0, 4), 0, out);
    d.feed(c.bytes.substr(4), 0, out);
    EXPECT_EQ(out.cursorStyle, c.style) << c.name;
    // An answer that is refused or about another setting must be swallowed whole too, or its bytes
    // would reach the game as typed text.
    EXPECT_TRUE(out.keys.empty()) << c.name;
  }
  // Once the device attributes have come, ESC P is Alt+Shift+P again.
  KeyDecoder d;
  d.expectAnswers();
  DecodedInput out;
  // The attributes and the key come in one read, so the waiting must end at the 'c' itself, not
  // only at the next feed.
  d.feed("\x1b[?62c\x1bP", 0, out);
  d.flush(KeyDecoder::kSequenceWait, out);
  EXPECT_EQ(out.keys, tap(charKey(0, 'p', kModAlt | kModShift)));
}

TEST(KeyDecoder, TerminalAnswersAreReported) {
  KeyDecoder d;
  DecodedInput out;
  d.feed("\x1b[?11u", 0, out);
  ASSERT_TRUE(out.kittyFlags.has_value());
  EXPECT_EQ(*out.kittyFlags, 11);
  EXPECT_FALSE(out.deviceAttributes);
  // A fresh result is needed because the flags found by the first feed would still stand in the
  // old one, and the check that this answer sets none would fail.
  DecodedInput da;
  d.feed("\x1b[?64;1;2;6;22c", 0, da);
  EXPECT_TRUE(da.deviceAttributes);
  EXPECT_FALSE(da.kittyFlags.has_value());
  EXPECT_TRUE(da.keys.empty());
}

}  // namespace
}  // namespace vokar::test

namespace vokar::test {
namespace {

// Every event the terminal can give the game is written to a recording in a
// form the script reader gives back: each byte alone and after Esc, every
// code page 437 character as UTF-8, the numbered and lettered sequences with
// every modifier parameter, and the kitty protocol's keys (the private-use
// ones among them) with every modifier and event type, in each dialect.
TEST(KeyDecoder, EveryEventItGivesIsRecordedAndReplayed) {
  // The list is built once and then run for each dialect and flag setting, so it also holds
  // sequences that a given dialect does not know. Those may give no event; what counts is that any
  // event given can be recorded.
  std::vector<std::string> inputs;
  for (int b = 0; b < 128; ++b) {
    // Built by length, not from a C string, so that byte 0 gives a string of one character instead
    // of an empty one.
    inputs.emplace_back(1, static_cast<char>(b));
    inputs.push_back(std::string("\x1b") + static_cast<char>(b));
  }
  for (int code = 128; code < 256; ++code) {
    std::string utf8;
    appendGlyphUtf8(utf8, static_cast<std::uint8_t>(code));
    inputs.push_back(utf8);
    inputs.push_back("\x1b" + utf8);
  }
  inputs.push_back("\xE2\x82\xAC");  // a character code page 437 lacks
  // The parameter is one more than the bits, so 1 to 16 cover every mix of the four lowest: Shift,
  // Alt, Ctrl and Super.
  for (int mod = 1; mod <= 16; ++mod) {
    const std::string m = std::to_string(mod);
    for (int n = 1; n <= 34; ++n) {
      inputs.push_back("\x1b[" + std::to_string(n) + ";" + m + "~");
      for (const char end : {'$', '^', '@'}) inputs.push_back("\x1b[" + std::to_string(n) + end);
    }
    for (const char c : std::string("ABCDEFHPQRSZ")) {
      inputs.push_back("\x1b[1;" + m + c);
      inputs.push_back(std::string("\x1bO") + c);
      inputs.push_back("\x1bO" + m + c);
    }
    // Press, repeat and release, in the protocol's numbering.
    for (int event = 1; event <= 3; ++event) {
      const std::string tail = ";" + m + ":" + std::to_string(event) + "u";
      for (long code = 0; code < 128; ++code)
        inputs.push_back("\x1b[" + std::to_string(code) + tail);
      for (long code = 57344; code <= 57460; ++code)
        inputs.push_back("\x1b[" + std::to_string(code) + tail);
      // Two accented letters that code page 437 has, the euro sign that it lacks, and the highest
      // code point of Unicode.
      for (const long code : {233L, 249L, 8364L, 0x10FFFFL})
        inputs.push_back("\x1b[" + std::to_string(code) + tail);
    }
  }
  long events = 0;
  for (const KeyDialect dialect : {KeyDialect::Standard, KeyDialect::Rxvt, KeyDialect::Linux}) {
    // No enhancements, and the bits 1, 2, 4 and 8 together. The first makes the decoder add
    // releases, the second takes them from the terminal.
    for (const int flags : {0, 15}) {
      for (const std::string& bytes : inputs) {
        // A new decoder for each input, since an echo filter or a half-read sequence left over
        // from the one before could swallow events.
        KeyDecoder d(dialect);
        d.setKittyFlags(flags);
        DecodedInput out;
        d.feed(bytes, 0, out);
        // A full second is longer than the default waits, so a lone Esc and unfinished sequences
        // give their events too.
        d.flush(kClocksPerSecond, out);
        for (const KeyEvent& e : out.keys) {
          ++events;
          // An empty string stands for success. The first failure ends the test, as one fault
          // could otherwise repeat itself for thousands of inputs.
          ASSERT_EQ(recordedAndReplayed(e), "")
              << "bytes " << quoteForMessage(bytes) << " flags " << flags;
        }
      }
    }
  }
  // Guards the test itself: a decoder that gave no events would pass the loop without a single
  // comparison.
  EXPECT_GT(events, 50000);
}

}  // namespace
}  // namespace vokar::test
