// SPDX-License-Identifier: MIT
// The game in a text terminal: raw input, the alternate screen, SGR colours,
// and the terminal handed back as it was found on every way out.
#pragma once

#include <memory>
#include <string>

#include "frontends/common/FrontendOptions.h"
#include "platform/Machine.h"

namespace vokar {

// nullptr and a one-line `error` when standard input or output is not a
// terminal or its modes cannot be read.
std::unique_ptr<Machine> openTerminalMachine(const FrontendOptions& options, std::string& error);

}  // namespace vokar
