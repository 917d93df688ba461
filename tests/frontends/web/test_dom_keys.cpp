// SPDX-License-Identifier: MIT
// Browser key events as the game's keys: by the physical key for the game's
// keys, the layout's character for what is typed, the PC's control
// characters, the keypad by what Num Lock makes of it, and the keys a PC
// keyboard does not have left out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ParamName.h"
#include "frontends/web/DomKeys.h"

namespace vokar::test {
namespace {

// Field order matters: kShift, kCtrl, kAlt and kAltGr below fill this struct by position, as do
// the four arguments map() hands on to DomKey.
struct Mods {
  bool shift = false, ctrl = false, alt = false, altGraph = false;
};

// An empty result means the mapper leaves the key out altogether, which differs from an event
// whose ch is 0: there the key counts but types nothing. Presses are the default, so only the
// release test passes the last argument.
std::optional<KeyEvent> map(std::string_view code, std::string_view key, Mods m = {},
                            bool press = true) {
  return mapDomKey(DomKey{code, key, press, m.shift, m.ctrl, m.alt, m.altGraph});
}

// One press and the event expected of it. base follows the physical key and ch what the layout
// types, so code KeyY with key "z" wants base 'y' and ch 'z'. Keys that are not characters have
// base 0, though some, such as Enter with 13, still carry a ch.
struct Row {
  const char* what;
  const char* code;
  const char* key;
  Mods mods;
  Key want;
  int base, ch;
  bool keypad;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
  *os << '"' << r.what << '"';
}

class DomKeyTable : public ::testing::TestWithParam<Row> {};

TEST_P(DomKeyTable, Maps) {
  const Row& r = GetParam();
  const auto e = map(r.code, r.key, r.mods);
  // This has to be an ASSERT: the lines after it dereference e, which is undefined for an empty
  // optional.
  ASSERT_TRUE(e.has_value()) << r.what;
  EXPECT_EQ(e->key, r.want) << r.what;
  EXPECT_EQ(e->base, r.base) << r.what;
  EXPECT_EQ(e->ch, r.ch) << r.what;
  EXPECT_EQ(e->keypad, r.keypad) << r.what;
  EXPECT_TRUE(e->press) << r.what;
}

const Mods kShift{true, false, false, false};
const Mods kCtrl{false, true, false, false};
const Mods kAlt{false, false, true, false};
// AltGr arrives with ctrl and alt set as well, so only altGraph tells it from a real Ctrl+Alt. A
// mapper that tested ctrl or alt first would lose the '@' of the AltGr row.
const Mods kAltGr{false, true, true, true};

// The control characters wanted are the low five bits of the letter: 'c' is 0x63 and gives 3, '['
// is 0x5B and gives 27. The French row's two UTF-8 bytes are e acute, which is 0x82 in code page
// 437. For Numpad7 the code stays the same and the key text decides: "7" gives a character, "Home"
// the cursor key.
INSTANTIATE_TEST_SUITE_P(
    Keys, DomKeyTable,
    ::testing::Values(
        Row{"digit", "Digit3", "3", {}, Key::Char, '3', '3', false},
        Row{"shifted digit types the layout's character", "Digit1", "!", kShift, Key::Char, '1',
            '!', false},
        Row{"French layout: the digit key types its own",
            "Digit2",
            "\xc3\xa9",
            {},
            Key::Char,
            '2',
            0x82,
            false},
        Row{"German layout's Z sits on the Y key", "KeyY", "z", {}, Key::Char, 'y', 'z', false},
        Row{"Ctrl+C is the break character", "KeyC", "c", kCtrl, Key::Char, 'c', 3, false},
        Row{"Ctrl+[ is Esc", "BracketLeft", "[", kCtrl, Key::Char, '[', 27, false},
        Row{"Alt+letter types nothing", "KeyA", "a", kAlt, Key::Char, 'a', 0, false},
        Row{"AltGr types its character, though it sets Ctrl and Alt too", "KeyQ", "@", kAltGr,
            Key::Char, 'q', '@', false},
        Row{"minus", "Minus", "-", {}, Key::Char, '-', '-', false},
        Row{"space", "Space", " ", {}, Key::Char, ' ', ' ', false},
        Row{"Enter", "Enter", "Enter", {}, Key::Enter, 0, 13, false},
        Row{"Ctrl+Enter is line feed", "Enter", "Enter", kCtrl, Key::Enter, 0, 10, false},
        Row{"keypad Enter", "NumpadEnter", "Enter", {}, Key::Enter, 0, 13, true},
        Row{"Esc", "Escape", "Escape", {}, Key::Esc, 0, 27, false},
        Row{"Backspace", "Backspace", "Backspace", {}, Key::Backspace, 0, 8, false},
        Row{"Tab", "Tab", "Tab", {}, Key::Tab, 0, 9, false},
        Row{"Shift+Tab types nothing", "Tab", "Tab", kShift, Key::Tab, 0, 0, false},
        Row{"F1", "F1", "F1", {}, Key::F1, 0, 0, false},
        Row{"F10", "F10", "F10", {}, Key::F10, 0, 0, false},
        Row{"F12", "F12", "F12", {}, Key::F12, 0, 0, false},
        Row{"Ctrl+Left", "ArrowLeft", "ArrowLeft", kCtrl, Key::Left, 0, 0, false},
        Row{"Ctrl+End", "End", "End", kCtrl, Key::End, 0, 0, false},
        Row{"Insert", "Insert", "Insert", {}, Key::Ins, 0, 0, false},
        Row{"Delete", "Delete", "Delete", {}, Key::Del, 0, 0, false},
        Row{"lone Shift", "ShiftLeft", "Shift", kShift, Key::Shift, 0, 0, false},
        Row{"lone right Ctrl", "ControlRight", "Control", kCtrl, Key::Ctrl, 0, 0, false},
        Row{"lone Alt", "AltLeft", "Alt", kAlt, Key::Alt, 0, 0, false},
        Row{"Pause", "Pause", "Pause", {}, Key::Pause, 0, 0, false},
        Row{"Ctrl+Pause is Ctrl+Break", "Pause", "Cancel", kCtrl, Key::Break, 0, 0, false},
        Row{"Num Lock", "NumLock", "NumLock", {}, Key::NumLock, 0, 0, false},
        Row{"Print Screen", "PrintScreen", "PrintScreen", {}, Key::PrtSc, 0, 0, false},
        Row{"keypad digit with Num Lock", "Numpad7", "7", {}, Key::Char, '7', '7', true},
        Row{"keypad digit without Num Lock is Home", "Numpad7", "Home", {}, Key::Home, 0, 0, true},
        Row{"keypad point without Num Lock is Del",
            "NumpadDecimal",
            "Delete",
            {},
            Key::Del,
            0,
            0,
            true},
        Row{"keypad minus", "NumpadSubtract", "-", {}, Key::Char, '-', '-', true},
        Row{"keypad plus with Ctrl types nothing", "NumpadAdd", "+", kCtrl, Key::Char, '+', 0,
            true}),
    namedBy([](const Row& r) { return std::string_view(r.what); }));

// The release is given the key text "5" and must still come out with ch 0, or one keystroke would
// type twice. Key and base stay filled in, so a release can be matched with its press.
TEST(DomKeys, ReleasesCarryNoCharacter) {
  const auto e = map("Digit5", "5", {}, false);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->press);
  EXPECT_EQ(e->key, Key::Char);
  EXPECT_EQ(e->base, '5');
  EXPECT_EQ(e->ch, 0);
  const auto f = map("F10", "F10", {}, false);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->press);
  EXPECT_EQ(f->key, Key::F10);
}

TEST(DomKeys, ModifiersTravelWithTheKey) {
  const auto e = map("ArrowRight", "ArrowRight", Mods{true, true, true, false});
  ASSERT_TRUE(e);
  // The comparison is exact, so a missing flag and a stray one both fail.
  EXPECT_EQ(e->mods, kModShift | kModCtrl | kModAlt);
}

// Numpad5 with "Clear" is the centre key without Num Lock, which has no cursor function to map to.
// The last two pairs have an empty code, so there is no physical key to go by.
TEST(DomKeys, KeysThePcDoesNotHaveAreLeftOut) {
  for (const auto& [code, key] :
       {std::pair{"MetaLeft", "Meta"}, std::pair{"AudioVolumeUp", "AudioVolumeUp"},
        std::pair{"ContextMenu", "ContextMenu"}, std::pair{"Numpad5", "Clear"},
        std::pair{"", "Dead"}, std::pair{"", "Unidentified"}})
    EXPECT_FALSE(map(code, key).has_value()) << code << " " << key;
}

TEST(DomKeys, ACharacterOutsideTheCodePageTypesNothingButTheKeyStillCounts) {
  const auto e = map("KeyE", "\xe2\x82\xac");  // the euro sign
  // The event has to exist here, unlike for the keys left out above: the E key is known from its
  // code, and only the character is lost.
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, Key::Char);
  EXPECT_EQ(e->base, 'e');
  EXPECT_EQ(e->ch, 0);
}

}  // namespace
}  // namespace vokar::test
