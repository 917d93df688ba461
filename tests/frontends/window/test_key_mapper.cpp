// SPDX-License-Identifier: MIT
// SDL key and text events to the game's key events.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "KeyRoundTrip.h"
#include "frontends/window/KeyMapper.h"

namespace vokar::test {
namespace {

// Builds the event as SDL would fill it in: the scancode names the physical key and sym what the
// layout puts on it. Fields not set here stay zero.
SDL_KeyboardEvent sdlKey(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, bool press = true,
                         bool repeat = false) {
  SDL_KeyboardEvent e{};
  e.type = press ? SDL_KEYDOWN : SDL_KEYUP;
  e.state = press ? SDL_PRESSED : SDL_RELEASED;
  e.repeat = repeat ? 1 : 0;
  e.keysym.scancode = sc;
  e.keysym.sym = sym;
  e.keysym.mod = mod;
  return e;
}

// One press and the event expected of it. A null text means that SDL sent no text event, as for a
// dead key or most Ctrl combinations. A ch of 0 means that the key types nothing.
struct Case {
  const char* name;
  SDL_Scancode sc;
  SDL_Keycode sym;
  Uint16 mod;
  const char* text;  // the text event SDL sent right after the press
  Key key;
  std::uint8_t mods;
  std::uint8_t base;
  std::uint8_t ch;
  bool keypad;
};

// Control characters are the low five bits of the key's symbol: 'z' is 0x7A and gives 26, '\\' is
// 0x5C and gives 28; Ctrl with a digit gives none. Text sent with plain Alt is dropped, but
// KMOD_MODE marks AltGr and keeps it. On the keypad Num Lock picks digit or cursor key, and Shift
// turns a digit back into the cursor key.
const Case kPresses[] = {
    {"letter", SDL_SCANCODE_A, 'a', 0, "a", Key::Char, 0, 'a', 'a', false},
    {"shifted letter", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A", Key::Char, kModShift, 'a', 'A',
     false},
    {"shifted digit", SDL_SCANCODE_7, '7', KMOD_LSHIFT, "&", Key::Char, kModShift, '7', '&', false},
    {"space", SDL_SCANCODE_SPACE, ' ', 0, " ", Key::Char, 0, ' ', ' ', false},
    {"non-ASCII text in cp437", SDL_SCANCODE_2, '2', 0, "\xC3\xA9", Key::Char, 0, '2', 130, false},
    {"text with no cp437 glyph", SDL_SCANCODE_E, 'e', KMOD_MODE, "\xE2\x82\xAC", Key::Char, 0, 'e',
     0, false},
    {"key with no text (dead key)", SDL_SCANCODE_APOSTROPHE, '\'', 0, nullptr, Key::Char, 0, '\'',
     0, false},
    {"Ctrl+C is the break character", SDL_SCANCODE_C, 'c', KMOD_LCTRL, nullptr, Key::Char, kModCtrl,
     'c', 3, false},
    {"Ctrl+A", SDL_SCANCODE_A, 'a', KMOD_RCTRL, nullptr, Key::Char, kModCtrl, 'a', 1, false},
    {"Ctrl+Z", SDL_SCANCODE_Z, 'z', KMOD_LCTRL, nullptr, Key::Char, kModCtrl, 'z', 26, false},
    {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, ']', KMOD_LCTRL, nullptr, Key::Char, kModCtrl, ']', 29,
     false},
    {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, '\\', KMOD_LCTRL, nullptr, Key::Char, kModCtrl, '\\', 28,
     false},
    {"Ctrl+digit types nothing", SDL_SCANCODE_5, '5', KMOD_LCTRL, nullptr, Key::Char, kModCtrl, '5',
     0, false},
    {"Alt+letter types nothing", SDL_SCANCODE_X, 'x', KMOD_LALT, "x", Key::Char, kModAlt, 'x', 0,
     false},
    {"Ctrl+Alt+letter types nothing", SDL_SCANCODE_T, 't', KMOD_LALT | KMOD_LCTRL, nullptr,
     Key::Char, kModAlt | kModCtrl, 't', 0, false},
    {"AltGr types its character", SDL_SCANCODE_Q, 'q', KMOD_RALT | KMOD_MODE, "@", Key::Char,
     kModAlt, 'q', '@', false},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, Key::Enter, 0, 0, 13, false},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, nullptr, Key::Enter, kModCtrl, 0,
     10, false},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, Key::Enter, 0, 0, 13, true},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, Key::Esc, 0, 0, 27, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, Key::Backspace, 0, 0, 8,
     false},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, Key::Tab, 0, 0, 9, false},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, Key::Tab, kModShift, 0, 0,
     false},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, Key::F1, 0, 0, 0, false},
    {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT, nullptr, Key::F10, kModShift, 0, 0,
     false},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, nullptr, Key::F12, 0, 0, 0, false},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, nullptr, Key::Ins, 0, 0, 0, false},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, nullptr, Key::Del, 0, 0, 0, false},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, nullptr, Key::Left, kModCtrl, 0, 0,
     false},
    {"Ctrl+End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, nullptr, Key::End, kModCtrl, 0, 0, false},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, nullptr, Key::PgDn, 0, 0, 0, false},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, Key::Up, 0, 0, 0, true},
    {"keypad 4, Num Lock off", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, nullptr, Key::Left, 0, 0, 0, true},
    {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, nullptr, Key::Ins, 0, 0, 0, true},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, nullptr, Key::None, 0, 0, 0, true},
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", Key::Char, 0, '8', '8',
     true},
    {"Shift+keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, nullptr,
     Key::Up, kModShift, 0, 0, true},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, "-", Key::Char, 0, '-', '-', true},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, Key::Shift, kModShift,
     0, 0, false},
    {"right Ctrl alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, Key::Ctrl, kModCtrl,
     0, 0, false},
    {"Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, nullptr, Key::Alt, kModAlt, 0, 0, false},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, nullptr, Key::CapsLock, 0, 0, 0, false},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, nullptr, Key::NumLock, 0, 0, 0,
     false},
    {"Ctrl+Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_LCTRL, nullptr,
     Key::NumLock, kModCtrl, 0, 0, false},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, nullptr, Key::ScrollLock, 0, 0, 0,
     false},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, nullptr, Key::Pause, 0, 0, 0, false},
    {"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, Key::Break, kModCtrl, 0, 0,
     false},
    {"Ctrl+Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL, nullptr,
     Key::PrtSc, kModCtrl, 0, 0, false},
    {"a key the PC keyboard lacks", SDL_SCANCODE_LGUI, SDLK_LGUI, 0, nullptr, Key::None, 0, 0, 0,
     false},
};

TEST(KeyMapper, PressesCarryKeyModifiersBaseAndCharacter) {
  for (const Case& c : kPresses) {
    SCOPED_TRACE(c.name);
    // A new mapper for each case, since it remembers things between events, such as an Alt+Enter
    // whose release is still to come.
    KeyMapper m;
    std::deque<KeyEvent> out;
    EXPECT_EQ(m.key(sdlKey(c.sc, c.sym, c.mod), c.text, out), KeyMapper::Action::None);
    // Exactly one event: the text has to be merged into the key press and not follow as a second
    // event. It is an ASSERT because out[0] is read next.
    ASSERT_EQ(out.size(), 1u);
    const KeyEvent& e = out[0];
    EXPECT_EQ(e.key, c.key);
    EXPECT_TRUE(e.press);
    EXPECT_EQ(e.mods, c.mods);
    EXPECT_EQ(e.base, c.base);
    EXPECT_EQ(e.ch, c.ch);
    EXPECT_EQ(e.keypad, c.keypad);
    // The scancode is kept even where key is None, so a key the game has no name for can still be
    // told apart.
    EXPECT_EQ(e.physical, c.sc);
  }
}

TEST(KeyMapper, ReleasesMatchTheirPressesWithoutCharacters) {
  for (const Case& c : kPresses) {
    SCOPED_TRACE(c.name);
    KeyMapper m;
    std::deque<KeyEvent> out;
    // The mapper has seen no press here, so it must work out the key from the release alone. It
    // must come to the same key as the press, including the choice Num Lock makes on the keypad.
    m.key(sdlKey(c.sc, c.sym, c.mod, false), nullptr, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].press);
    EXPECT_EQ(out[0].key, c.key);
    // Zero even for keys such as Enter or Ctrl+C, whose press carries a character.
    EXPECT_EQ(out[0].ch, 0);
  }
}

// SDL marks held-key repeats with the repeat flag and sends text with each. They must come out as
// full presses, equal to the first in every field, with one release at the end.
TEST(KeyMapper, AutoRepeatGivesMorePresses) {
  KeyMapper m;
  std::deque<KeyEvent> out;
  m.key(sdlKey(SDL_SCANCODE_4, '4'), "4", out);
  m.key(sdlKey(SDL_SCANCODE_4, '4', 0, true, true), "4", out);
  m.key(sdlKey(SDL_SCANCODE_4, '4', 0, true, true), "4", out);
  m.key(sdlKey(SDL_SCANCODE_4, '4', 0, false), nullptr, out);
  ASSERT_EQ(out.size(), 4u);
  KeyEvent four = charKey('4', '4');
  // charKey() is not told the scancode, so it is set by hand; the events are compared whole and
  // would differ without it.
  four.physical = SDL_SCANCODE_4;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], four) << i;
  EXPECT_FALSE(out[3].press);
}

TEST(KeyMapper, AltEnterTogglesFullScreenAndNeverReachesTheGame) {
  // Both Enter keys are sent with the symbol SDLK_RETURN, so only the scancode differs between the
  // two rounds.
  for (SDL_Scancode sc : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
    // One mapper for the whole sequence, because the release can only be swallowed if the mapper
    // remembers the press it swallowed.
    KeyMapper m;
    std::deque<KeyEvent> out;
    EXPECT_EQ(m.key(sdlKey(sc, SDLK_RETURN, KMOD_LALT), nullptr, out),
              KeyMapper::Action::ToggleFullscreen);
    // A held Alt+Enter toggles once.
    EXPECT_EQ(m.key(sdlKey(sc, SDLK_RETURN, KMOD_LALT, true, true), nullptr, out),
              KeyMapper::Action::None);
    // Its release is swallowed even if Alt was let go first.
    EXPECT_EQ(m.key(sdlKey(sc, SDLK_RETURN, 0, false), nullptr, out), KeyMapper::Action::None);
    // Checked after three events, so the press, the repeat and the release must all have been kept
    // from the game.
    EXPECT_TRUE(out.empty());
    // The next Enter is an Enter again, press and release.
    m.key(sdlKey(sc, SDLK_RETURN), nullptr, out);
    m.key(sdlKey(sc, SDLK_RETURN, 0, false), nullptr, out);
    // Two events show that the swallowing ended with the one release; if it lasted, this Enter
    // would lose its own release and seem held down.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key, Key::Enter);
    EXPECT_EQ(out[1].key, Key::Enter);
    EXPECT_FALSE(out[1].press);
  }
}

TEST(KeyMapper, TextOfSeveralCharactersTypesEachInOrder) {
  KeyMapper m;
  std::deque<KeyEvent> out;
  // A compose result with its key press, then an input method's text alone.
  m.key(sdlKey(SDL_SCANCODE_A, 'a'), "a\xC3\xBC", out);
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, "\xAC2" would be read as a single escape.
  m.text(
      "1\xE2\x82\xAC"
      "2",
      out);
  // Two characters from the key's text and two from the text alone, the euro sign leaving no
  // event. Only the first character belongs to the key; the later ones come as events of their own
  // with base 0.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].ch, 'a');
  EXPECT_EQ(out[1], charKey(129, 0));  // u umlaut
  EXPECT_EQ(out[2], charKey('1', 0));
  EXPECT_EQ(out[3], charKey('2', 0));  // the euro sign has no glyph and is dropped
}

// Enter already carries its own character, 13, so the text cannot be merged into its event as it
// is for a letter key. It follows as a separate event with base 0 so that nothing typed is lost.
TEST(KeyMapper, TextThatCameWithAKeyThatTypesNothingIsTypedAfterIt) {
  KeyMapper m;
  std::deque<KeyEvent> out;
  m.key(sdlKey(SDL_SCANCODE_RETURN, SDLK_RETURN), "x", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, Key::Enter);
  EXPECT_EQ(out[1], charKey('x', 0));
}

// 0xFF can never occur in UTF-8 and is skipped. 0xC3 opens a two-byte sequence, but '(' does not
// continue it, so only the 0xC3 goes and the '(' is kept. The three-byte and four-byte sequences
// after it must still decode, which shows that the decoder finds its place again.
TEST(Utf8, MalformedBytesAreSkipped) {
  std::u32string got;
  forEachCodePoint("A\xFF\xC3(\xE2\x82\xAC\xF0\x9F\x98\x80", [&](char32_t c) { got += c; });
  EXPECT_EQ(got, U"A(\u20AC\U0001F600");
}

}  // namespace
}  // namespace vokar::test

namespace vokar::test {
namespace {

// Every event the window can give the game is written to a recording in a
// form the script reader gives back: every scancode with each set of
// modifiers and lock, pressed and released, with and without the text SDL
// types, on a US layout and on layouts whose keys are no ASCII character
// (ù on a French one, dead keys) or that SDL does not know.
TEST(KeyMapper, EveryEventItGivesIsRecordedAndReplayed) {
  // Each modifier on its own plus the combinations that change the result: Num Lock with Shift for
  // the keypad, and Ctrl, Alt and Shift together.
  const Uint16 mods[] = {0,
                         KMOD_LSHIFT,
                         KMOD_LCTRL,
                         KMOD_LALT,
                         KMOD_NUM,
                         KMOD_NUM | KMOD_LSHIFT,
                         KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT,
                         KMOD_MODE,
                         KMOD_CAPS};
  // No text, plain ASCII, a letter code page 437 has, one it lacks, and two characters at once,
  // which give more than one event for the press.
  const char* texts[] = {nullptr, "a", "\xC3\xB9", "\xE2\x82\xAC", "\xC3\xA9\xC3\xA0"};
  // 0xF9 is the u grave of a French layout. 0x40000000 is the bit SDL sets on symbols made from a
  // scancode, here with a number beyond the scancode range. The loop below adds the ASCII symbols
  // from 1 to 127.
  std::vector<SDL_Keycode> syms = {0, 0xF9, SDLK_UNKNOWN, 0x40000000 | 0x1234};
  for (SDL_Keycode c = 1; c < 128; ++c) syms.push_back(c);
  long events = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const auto scancode = static_cast<SDL_Scancode>(sc);
    // The scancode's own key, and, for one key, every symbol a layout may put on it.
    std::vector<SDL_Keycode> keySyms = {SDL_SCANCODE_TO_KEYCODE(scancode), 0xF9, 0};
    // Only one key gets the full list of 131 symbols. With 9 modifier sets and 5 texts, giving it
    // to all 512 scancodes would take about three million rounds instead of some 75,000.
    if (scancode == SDL_SCANCODE_A) keySyms = syms;
    for (const SDL_Keycode sym : keySyms) {
      for (const Uint16 mod : mods) {
        for (const char* text : texts) {
          // A fresh mapper each round, so that an Alt+Enter swallowed in one combination cannot
          // affect the next.
          KeyMapper mapper;
          std::deque<KeyEvent> out;
          mapper.key(sdlKey(scancode, sym, mod, true), text, out);
          mapper.key(sdlKey(scancode, sym, mod, false), nullptr, out);
          for (const KeyEvent& e : out) {
            ++events;
            // An empty string means that the event came back from the recording unchanged;
            // otherwise the text says what went wrong.
            const std::string fault = recordedAndReplayed(e);
            // An ASSERT, so that the sweep stops at the first failure with its combination named,
            // instead of reporting the same fault thousands of times.
            ASSERT_EQ(fault, "") << "scancode " << sc << " sym " << sym << " mod " << mod
                                 << " text " << (text != nullptr ? text : "(none)");
          }
        }
      }
    }
  }
  // Guards against an empty pass: if the mapper gave no events, the inner loop would check nothing
  // and the test would still succeed.
  EXPECT_GT(events, 10000);
}

}  // namespace
}  // namespace vokar::test
