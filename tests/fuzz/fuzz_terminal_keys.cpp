// SPDX-License-Identifier: MIT
// Any bytes from a terminal: every decoded event is well-formed, and the
// events do not depend on how the bytes were split into reads.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "frontends/terminal/KeyDecoder.h"

namespace {

void checkWellFormed(const vokar::KeyEvent& e) {
  using vokar::Key;
  if (e.key == Key::None || e.key > Key::Break) std::abort();
  if ((e.mods & ~(vokar::kModShift | vokar::kModCtrl | vokar::kModAlt)) != 0) std::abort();
  if (e.key == Key::Char && e.ch == 0 && e.base == 0) std::abort();
}

std::vector<vokar::KeyEvent> decode(std::string_view bytes, std::size_t chunk) {
  vokar::KeyDecoder d;
  vokar::DecodedInput out;
  for (std::size_t i = 0; i < bytes.size(); i += chunk) {
    d.feed(bytes.substr(i, chunk), 0, out);
  }
  d.flush(vokar::kClocksPerSecond, out);
  return out.keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = decode(bytes, bytes.size() + 1);
  for (const auto& e : whole) checkWellFormed(e);
  if (decode(bytes, chunk) != whole) std::abort();
  return 0;
}
