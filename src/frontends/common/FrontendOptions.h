// SPDX-License-Identifier: MIT
// What the command line and the settings file set for the window and
// terminal frontends.
#pragma once

#include <functional>
#include <string>

namespace vokar {

// The window's size as the player left it, and whether it was in full screen.
struct WindowState {
  int width = 0;  // the windowed size, also while in full screen; 0: not known
  int height = 0;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

struct FrontendOptions {
  int volume = 60;  // 0-100
  bool mute = false;
  std::string printerPath;  // empty: no printer attached
  bool fullscreen = false;
  // The size the window opens at, where known from the last run (0: the
  // window chooses).
  int windowWidth = 0;
  int windowHeight = 0;
  // Told as the window closes, when the player changed its size or full
  // screen from what it opened with. Empty: nobody keeps it.
  std::function<void(const WindowState&)> windowChanged;
};

}  // namespace vokar
