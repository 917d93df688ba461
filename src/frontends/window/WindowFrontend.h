// SPDX-License-Identifier: MIT
// The window frontend: the game's screen in an SDL window, its keyboard from
// the window's key events, its sound from the audio frontend.
#pragma once

#include <memory>
#include <string>

#include "frontends/common/FrontendOptions.h"
#include "platform/Machine.h"

namespace vokar {

// Whether a real display (X11 or Wayland) can be reached: DISPLAY or
// WAYLAND_DISPLAY is set and SDL's video starts on one of those drivers.
bool windowDisplayReachable();

// Opens the window (black until the game takes over the screen); nullptr and
// a one-line reason when there is no display or the font is missing.
std::unique_ptr<Machine> openWindowMachine(const FrontendOptions& options, std::string& error);

}  // namespace vokar
