// SPDX-License-Identifier: MIT
// The keys of real terminals: the bytes each emulator sent for the game's
// keys (recorded under Xvfb from xterm 379, rxvt-unicode 9.30, kitty 0.26.5,
// alacritty 0.11 and foot 1.13, the kitty protocol off), and every key that
// the terminfo entries of the common terminals name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TerminfoStrings.h"
#include "frontends/terminal/KeyDecoder.h"

namespace vokar::test {
namespace {

std::vector<KeyEvent> presses(std::string_view bytes, KeyDialect dialect) {
  KeyDecoder d(dialect);
  DecodedInput out;
  d.feed(bytes, 0, out);
  d.flush(KeyDecoder::kSequenceWait, out);
  std::vector<KeyEvent> p;
  for (const KeyEvent& e : out.keys)
    if (e.press) p.push_back(e);
  return p;
}

struct Want {
  Key key;
  std::uint8_t mods;
};

// `bytes` are one press of the key wanted; `what` names the case.
void expectKey(std::string_view bytes, KeyDialect dialect, Want want, const std::string& what) {
  const auto got = presses(bytes, dialect);
  ASSERT_EQ(got.size(), 1u) << what;
  EXPECT_EQ(got[0].key, want.key) << what;
  EXPECT_EQ(got[0].mods, want.mods) << what;
}

TEST(TerminalKeys, WhatRealEmulatorsSendForTheGamesKeys) {
  // xterm, kitty, alacritty and foot sent the same bytes for every key here.
  struct Row {
    const char* key;
    const char* xterm;  // and kitty, alacritty, foot
    const char* rxvt;
    Want want;
  };
  const Row rows[] = {
      {"F1", "\x1bOP", "\x1b[11~", {Key::F1, 0}},
      {"F10", "\x1b[21~", "\x1b[21~", {Key::F10, 0}},
      {"Shift+F10", "\x1b[21;2~", "\x1b[34~", {Key::F10, kModShift}},
      {"Ctrl+F10", "\x1b[21;5~", "\x1b[21^", {Key::F10, kModCtrl}},
      {"F11", "\x1b[23~", "\x1b[23~", {Key::F11, 0}},
      {"F12", "\x1b[24~", "\x1b[24~", {Key::F12, 0}},
      {"Up", "\x1b[A", "\x1b[A", {Key::Up, 0}},
      {"Down", "\x1b[B", "\x1b[B", {Key::Down, 0}},
      {"Left", "\x1b[D", "\x1b[D", {Key::Left, 0}},
      {"Right", "\x1b[C", "\x1b[C", {Key::Right, 0}},
      {"Ctrl+Left", "\x1b[1;5D", "\x1bOd", {Key::Left, kModCtrl}},
      {"Ctrl+Right", "\x1b[1;5C", "\x1bOc", {Key::Right, kModCtrl}},
      {"Home", "\x1b[H", "\x1b[7~", {Key::Home, 0}},
      {"End", "\x1b[F", "\x1b[8~", {Key::End, 0}},
      {"Ctrl+Home", "\x1b[1;5H", "\x1b[7^", {Key::Home, kModCtrl}},
      {"Ctrl+End", "\x1b[1;5F", "\x1b[8^", {Key::End, kModCtrl}},
      {"Ins", "\x1b[2~", "\x1b[2~", {Key::Ins, 0}},
      {"Del", "\x1b[3~", "\x1b[3~", {Key::Del, 0}},
      {"PgUp", "\x1b[5~", "\x1b[5~", {Key::PgUp, 0}},
      {"PgDn", "\x1b[6~", "\x1b[6~", {Key::PgDn, 0}},
      {"Ctrl+PgDn", "\x1b[6;5~", "\x1b[6^", {Key::PgDn, kModCtrl}},
      {"Backspace", "\x7f", "\x7f", {Key::Backspace, 0}},
      {"Tab", "\t", "\t", {Key::Tab, 0}},
      {"Shift+Tab", "\x1b[Z", "\x1b[Z", {Key::Tab, kModShift}},
      {"Enter", "\r", "\r", {Key::Enter, 0}},
      {"Esc", "\x1b", "\x1b", {Key::Esc, 0}},
  };
  for (const Row& r : rows) {
    for (const auto& [terminal, bytes, dialect] :
         {std::tuple{"xterm", r.xterm, KeyDialect::Standard},
          std::tuple{"rxvt-unicode", r.rxvt, KeyDialect::Rxvt}}) {
      expectKey(bytes, dialect, r.want, std::string(terminal) + " " + r.key);
    }
  }
}

TEST(TerminalKeys, WhatStSendsInBothKeypadModes) {
  // Recorded from st 0.9 under Xvfb, before and after keypad-transmit mode
  // (smkx). Home and Ctrl+Home send the same bytes in both, so st's
  // Ctrl+Home can only be Home. Shift+Ins pastes and sends nothing.
  struct Row {
    const char* key;
    const char* plain;
    const char* keypadTransmit;
    Want want;
  };
  const Row rows[] = {
      {"Del", "\x1b[P", "\x1b[3~", {Key::Del, 0}},
      {"Ins", "\x1b[4h", "\x1b[2~", {Key::Ins, 0}},
      {"Home", "\x1b[H", "\x1b[1~", {Key::Home, 0}},
      {"End", "\x1b[4~", "\x1b[4~", {Key::End, 0}},
      {"Ctrl+End", "\x1b[J", "\x1b[1;5F", {Key::End, kModCtrl}},
      {"Up", "\x1b[A", "\x1bOA", {Key::Up, 0}},
      {"Down", "\x1b[B", "\x1bOB", {Key::Down, 0}},
      {"Left", "\x1b[D", "\x1bOD", {Key::Left, 0}},
      {"Right", "\x1b[C", "\x1bOC", {Key::Right, 0}},
      {"Ctrl+Left", "\x1b[1;5D", "\x1b[1;5D", {Key::Left, kModCtrl}},
      {"Ctrl+Right", "\x1b[1;5C", "\x1b[1;5C", {Key::Right, kModCtrl}},
      {"Shift+Del", "\x1b[2K", "\x1b[3;2~", {Key::Del, kModShift}},
      {"Ctrl+Del", "\x1b[M", "\x1b[3;5~", {Key::Del, kModCtrl}},
      {"Ctrl+Ins", "\x1b[L", "\x1b[2;5~", {Key::Ins, kModCtrl}},
      {"Shift+Home", "\x1b[2J", "\x1b[1;2H", {Key::Home, kModShift}},
      {"Shift+End", "\x1b[K", "\x1b[1;2F", {Key::End, kModShift}},
      {"F1", "\x1bOP", "\x1bOP", {Key::F1, 0}},
      {"F10", "\x1b[21~", "\x1b[21~", {Key::F10, 0}},
      {"Shift+F10", "\x1b[21;2~", "\x1b[21;2~", {Key::F10, kModShift}},
      {"Ctrl+F10", "\x1b[21;5~", "\x1b[21;5~", {Key::F10, kModCtrl}},
      {"Alt+F10", "\x1b[21;3~", "\x1b[21;3~", {Key::F10, kModAlt}},
      {"PgUp", "\x1b[5~", "\x1b[5~", {Key::PgUp, 0}},
  };
  const KeyDialect st = keyDialectOf("st-256color");
  for (const Row& r : rows) {
    for (const char* bytes : {r.plain, r.keypadTransmit})
      expectKey(bytes, st, r.want, std::string(r.key) + " as " + (bytes + 1));
  }
  // Elsewhere ESC [ P stays F1 (the kitty protocol's form of it).
  const auto f1 = presses("\x1b[P", keyDialectOf("xterm-256color"));
  ASSERT_EQ(f1.size(), 1u);
  EXPECT_EQ(f1[0].key, Key::F1);
}

// What a terminfo key capability names, in the terminfo numbering of the
// function keys: 12 to a modifier (F13 is Shift+F1), except rxvt-unicode's
// 10 (its F11-F20 are Shift+F1-F10; F11 and F12 themselves send what its
// Shift+F1 and Shift+F2 send, and are taken as F11 and F12).
std::map<std::string, Want> namedKeys(KeyDialect dialect) {
  std::map<std::string, Want> m{
      {"kcuu1", {Key::Up, 0}},           {"kcud1", {Key::Down, 0}},
      {"kcub1", {Key::Left, 0}},         {"kcuf1", {Key::Right, 0}},
      {"khome", {Key::Home, 0}},         {"kend", {Key::End, 0}},
      {"kich1", {Key::Ins, 0}},          {"kdch1", {Key::Del, 0}},
      {"kpp", {Key::PgUp, 0}},           {"knp", {Key::PgDn, 0}},
      {"kcbt", {Key::Tab, kModShift}},   {"kent", {Key::Enter, 0}},
      {"kLFT5", {Key::Left, kModCtrl}},  {"kRIT5", {Key::Right, kModCtrl}},
      {"kHOM5", {Key::Home, kModCtrl}},  {"kEND5", {Key::End, kModCtrl}},
      {"kNXT5", {Key::PgDn, kModCtrl}},  {"kLFT", {Key::Left, kModShift}},
      {"kRIT", {Key::Right, kModShift}},
  };
  const std::uint8_t byRow[] = {0, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt};
  for (int n = 1; n <= 60; ++n) {
    const std::string cap = "kf" + std::to_string(n);
    if (dialect == KeyDialect::Rxvt) {
      if (n <= 10) m[cap] = {static_cast<Key>(static_cast<int>(Key::F1) + n - 1), 0};
      if (n >= 13 && n <= 20)
        m[cap] = {static_cast<Key>(static_cast<int>(Key::F1) + n - 11), kModShift};
      continue;
    }
    m[cap] = {static_cast<Key>(static_cast<int>(Key::F1) + (n - 1) % 12), byRow[(n - 1) / 12]};
  }
  return m;
}

TEST(TerminalKeys, EveryKeyTheTerminfoEntriesNameIsKnown) {
  const char* terminals[] = {
      "xterm",     "xterm-256color", "rxvt-unicode",    "rxvt-unicode-256color",
      "linux",     "screen",         "screen-256color", "tmux-256color",
      "alacritty", "foot",           "xterm-kitty",     "st-256color"};
  int read = 0;
  for (const char* term : terminals) {
    const KeyDialect dialect = keyDialectOf(term);
    const auto named = namedKeys(dialect);
    std::vector<std::string> caps;
    for (const auto& [cap, want] : named) caps.push_back(cap);
    std::map<std::string, std::string> strings;
    if (!readTerminfoStrings(term, caps, strings)) continue;
    ++read;
    for (const auto& [cap, bytes] : strings) {
      expectKey(bytes, dialect, named.at(cap), std::string(term) + " " + cap);
    }
  }
  // The entries of ncurses-base are always there.
  EXPECT_GE(read, 4);
}

}  // namespace
}  // namespace vokar::test
