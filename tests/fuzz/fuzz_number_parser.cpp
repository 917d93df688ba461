// SPDX-License-Identifier: MIT
// Any bytes: the parser returns a finite single, or a refusal with one of its
// messages; it never crashes or hangs.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/Errors.h"
#include "console/NumberParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const vokar::ParseResult r = vokar::parseNumber(line);
  if (r.ok) {
    if (!std::isfinite(r.value) || r.error != nullptr) std::abort();
  } else if (r.error != nullptr && std::strcmp(r.error, vokar::kOverflow) != 0 &&
             std::strcmp(r.error, vokar::kTypeMismatch) != 0) {
    std::abort();
  }
  return 0;
}
