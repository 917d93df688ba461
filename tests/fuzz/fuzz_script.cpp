// SPDX-License-Identifier: MIT
// Any bytes as a simulator script: it is either read whole, with its events in
// time order and every key event well-formed, or refused with a line number
// and a message.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "frontends/sim/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const vokar::Script s = vokar::readScript(in);
    vokar::Clocks last = 0;
    for (const auto& e : s.events) {
      if (e.at < last) std::abort();
      last = e.at;
      if (e.kind == vokar::ScriptEvent::Kind::Key &&
          (e.key.key == vokar::Key::None || e.key.key > vokar::Key::Break)) {
        std::abort();
      }
      if (e.command == nullptr) std::abort();
      if (e.kind == vokar::ScriptEvent::Kind::Setting && e.command->name == "step-cost" &&
          e.value < 0)
        std::abort();
      if (e.kind == vokar::ScriptEvent::Kind::Text &&
          (e.value < 0 || static_cast<std::size_t>(e.value) >= s.texts.size() ||
           s.texts[static_cast<std::size_t>(e.value)].empty()))
        std::abort();
    }
    if (s.startCentis < 0 || s.startCentis >= 24 * 360000) std::abort();
  } catch (const vokar::ScriptError& err) {
    if (err.line < 1 || err.message.empty()) std::abort();
    // A message never carries a raw control byte.
    for (const char c : err.message)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}
