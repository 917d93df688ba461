// SPDX-License-Identifier: MIT
// The Machine behind openWindowMachine, visible to the tests, which also run
// it on SDL's offscreen driver.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/Frame.h"
#include "frontends/common/FrontendOptions.h"
#include "frontends/common/Viewport.h"
#include "frontends/host/HostMachine.h"
#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/KeyMapper.h"
#include "frontends/window/LoneAlt.h"
#include "frontends/window/QuitSignals.h"

namespace vokar {

class WindowMachine : public HostMachine {
 public:
  explicit WindowMachine(const FrontendOptions& options);
  ~WindowMachine() override;
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  // Loads the font, starts SDL's video and opens the window. With
  // `realDisplayOnly`, a driver that shows nothing (offscreen, dummy) counts
  // as no display.
  bool open(std::string& error, bool realDisplayOnly = true);

  // Machine
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void attachScreen(const ScreenModel* model) override;
  void screenChanged() override {}
  void restoreStartupScreen() override;
  void bell() override { beep(); }

  // For the tests and the benchmarks.
  SDL_Window* window() const { return window_; }
  const Frame& frame() const { return frame_; }
  const Viewport& viewport() const { return viewport_; }
  std::uint64_t framesPresented() const { return framesPresented_; }
  bool fullscreen() const { return fullscreen_; }

 private:
  // Takes every event SDL has; throws QuitRequested when the window closes.
  void pump();
  void handle(const SDL_Event& e);
  // Whether the next event but system ones is text (the text of a press).
  static bool textComesNext();
  // Shows the model if it changed (or the window needs a repaint) and either
  // `now` is a refresh after the last frame or the caller is about to block.
  void presentIfDue(Clocks now, bool aboutToBlock);
  void present();
  void toggleFullscreen();
  // Takes a window destroyed by another client for a closed one.
  void watchForDestruction();
  bool windowGone() const;
  // Without a window manager: a window resized below 640 x 480 is set back.
  void keepMinimumSize(int w, int h);

  QuitSignals quitSignals_;
  bool quitDelivered_ = false;
  GlyphAtlas atlas_;
  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;
  const ScreenModel* model_ = nullptr;
  Frame frame_;
  Viewport viewport_;
  std::vector<std::uint32_t> staging_;  // for window surfaces not 32 bits deep
  KeyMapper mapper_;
  LoneAltHold altHold_;
  std::deque<KeyEvent> mapped_;
  std::deque<KeyEvent> pending_;
  // What the last key press types by the layout alone (X11 only).
  std::string layoutText_;
  bool watchingX_ = false;
  bool managed_ = true;  // a window manager looks after the window
  bool fullscreen_ = false;
  bool fullscreenByHand_ = false;
  SDL_Rect windowed_{};  // the window's place before full screen
  WindowState opened_;   // as it opened, to tell whether the player changed it
  bool repaint_ = true;  // the window lost its contents (exposed, resized)
  std::uint32_t shownGeneration_ = 0;
  bool shownGameMode_ = false;
  Clocks lastPresent_ = -kClocksPerSecond;
  Clocks refreshClocks_ = kClocksPerSecond / 60;
  Clocks lastPump_ = -kClocksPerSecond;
  std::uint64_t framesPresented_ = 0;
  int lastSurfaceW_ = 0, lastSurfaceH_ = 0;
};

}  // namespace vokar
