// SPDX-License-Identifier: MIT
// The lone Alt held back until the next key event, and dropped with
// Alt+Enter.
#include <gtest/gtest.h>

#include <string>

#include "frontends/window/LoneAlt.h"

namespace vokar::test {
namespace {

constexpr std::uint16_t kLeftAlt = 226, kRightAlt = 230, kA = 4;

KeyEvent alt(bool press, std::uint16_t physical = kLeftAlt) {
  KeyEvent e;
  e.key = Key::Alt;
  e.press = press;
  e.mods = kModAlt;
  e.physical = physical;
  return e;
}

KeyEvent letter(bool press) {
  KeyEvent e = charKey('a', press ? 'a' : 0);
  e.press = press;
  e.physical = kA;
  return e;
}

// Feeds one step a character: the mapper's events for one SDL key event.
// A/a the left Alt pressed/released, R/r the right Alt, L/l a letter, and T
// the Enter press of Alt+Enter, which the mapper turns into no event at all.
std::string run(const std::string& steps) {
  LoneAltHold hold;
  std::string seen;
  for (char c : steps) {
    std::deque<KeyEvent> in, out;
    switch (c) {
      case 'A':
        in.push_back(alt(true));
        break;
      case 'a':
        in.push_back(alt(false));
        break;
      case 'R':
        in.push_back(alt(true, kRightAlt));
        break;
      case 'r':
        in.push_back(alt(false, kRightAlt));
        break;
      case 'L':
        in.push_back(letter(true));
        break;
      case 'l':
        in.push_back(letter(false));
        break;
      default:
        break;
    }
    hold.feed(in, c == 'T', out);
    for (const KeyEvent& e : out) {
      char k = e.key == Key::Alt ? (e.physical == kRightAlt ? 'R' : 'A') : 'L';
      seen += e.press ? k : static_cast<char>(k - 'A' + 'a');
    }
    seen += '|';
  }
  return seen;
}

TEST(LoneAltHold, AltWaitsForTheNextKeyEventAndGoesUnlessItWasEnter) {
  const struct {
    const char* steps;
    const char* seen;  // what the game gets after each step, '|' between steps
  } cases[] = {
      {"Aa", "|Aa|"},        // a lone Alt arrives with its release
      {"AL", "|AL|"},        // Alt+letter: the Alt just before the letter
      {"ALla", "|AL|l|a|"},  // and its release when it comes
      {"AAAa", "|||Aa|"},    // auto-repeat adds nothing while held
      {"ATa", "|||"},        // Alt+Enter: neither the Alt nor its release
      {"ATTa", "||||"},      // Enter twice with Alt held: still nothing
      {"ATaAa", "||||Aa|"},  // the next lone Alt is a key again
      {"ATLa", "||L||"},     // a letter after the toggle, Alt still held
      {"ARra", "|A|Rr|a|"},  // the other Alt lets the first go and is held
      {"L", "L|"},           // other keys pass at once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    EXPECT_EQ(run(c.steps), c.seen);
  }
}

}  // namespace
}  // namespace vokar::test
