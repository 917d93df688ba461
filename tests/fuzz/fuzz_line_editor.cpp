// SPDX-License-Identifier: MIT
// Any sequence of key events into the number input: it returns a finite
// number, stops for the break, or waits for more keys; the cursor and the
// input cursor never leave the screen.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/NumberInput.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"

namespace {

using vokar::Key;

constexpr Key kKeys[] = {Key::Char, Key::Enter, Key::Esc,  Key::Backspace, Key::Tab,
                         Key::Ins,  Key::Del,   Key::Home, Key::End,       Key::PgUp,
                         Key::PgDn, Key::Up,    Key::Down, Key::Left,      Key::Right,
                         Key::F1,   Key::F10,   Key::F12,  Key::Shift,     Key::Char};

void checkScreen(const vokar::ScreenModel& m) {
  if (m.cursorRow < 1 || m.cursorRow > 25 || m.cursorCol < 1 || m.cursorCol > 81) std::abort();
  if (m.input.visible &&
      (m.input.row < 1 || m.input.row > 25 || m.input.col < 1 || m.input.col > 80)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vokar::VirtualMachine vm;
  vokar::TextScreen screen{vm};
  vokar::KeyTrap traps{vm, screen};
  vokar::NumberInput input{vokar::Console{vm, screen, traps}};
  screen.setScreenMode();
  // Two bytes a key: which key with which modifiers, and the character.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    vokar::KeyEvent e;
    e.key = kKeys[data[i] % (sizeof kKeys / sizeof kKeys[0])];
    e.mods = static_cast<std::uint8_t>((data[i] >> 5) & 7);
    e.ch = data[i + 1];
    if (e.key == Key::Char) {
      e.base = e.ch;
    } else if (e.key != Key::Enter && e.key != Key::Esc && e.key != Key::Backspace &&
               e.key != Key::Tab) {
      e.ch = 0;
    }
    vm.queueKey(static_cast<vokar::Clocks>(i), e);
  }
  try {
    for (;;) {
      const float v = input.readNumber("");
      if (!std::isfinite(v)) std::abort();
      checkScreen(screen.model());
    }
  } catch (const vokar::Starved&) {
  } catch (const vokar::BreakRaised&) {
  }
  checkScreen(screen.model());
  return 0;
}
