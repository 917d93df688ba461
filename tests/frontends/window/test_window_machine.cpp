// SPDX-License-Identifier: MIT
// The window's Machine on SDL's offscreen driver: events in, frames out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "frontends/window/WindowFrontend.h"
#include "frontends/window/WindowMachine.h"

namespace vokar::test {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // The name is kept as a pointer and has to outlive the object, as the literals here do. The old
  // value is copied, because setenv may invalidate what getenv returned. A null value unsets the
  // variable.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty old_ means the variable was not set, which is not the same as set to an empty string,
  // so it is removed again.
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Tests push SDL events into the queue, let nextEvent work through them, and read the result from
// the returned key events or the window surface. The machine is built directly, since
// openWindowMachine refuses the offscreen driver.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<WindowMachine>(FrontendOptions{});
    std::string error;
    if (!machine_->open(error, false)) GTEST_SKIP() << error;
  }

  // SDL copies the event, so callers may reuse theirs. A failed ASSERT leaves only this helper;
  // the test goes on, marked as failed.
  void push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1); }
  void pushKey(SDL_Scancode sc, SDL_Keycode sym, bool press, const char* text = nullptr) {
    SDL_Event e{};
    e.type = press ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = press ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    push(e);
    // The text follows its key press in the queue, which is the order the machine has to join into
    // one event.
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
      push(t);
    }
  }
  // nextEvent takes an absolute time, so the wait is added to now. The default is 20 ms.
  std::optional<KeyEvent> next(Clocks wait = kClocksPerSecond / 50) {
    return machine_->nextEvent(machine_->now() + wait);
  }
  // The colour the window shows at a frame pixel (the window is 640 x 480).
  Rgb shown(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(machine_->window());
    const Viewport& v = machine_->viewport();
    // srcX and srcY give the frame pixel behind each window pixel. The walk stops at the first one
    // that reaches x or y, or at the last column or row of the picture.
    int wx = v.x, wy = v.y;
    while (wx < v.x + v.w - 1 && v.srcX[wx - v.x] < x) ++wx;
    while (wy < v.y + v.h - 1 && v.srcY[wy - v.y] < y) ++wy;
    Uint32 px;
    // The pitch is in bytes and may exceed the visible width, so rows are stepped by it. The copy
    // takes 4 bytes a pixel.
    std::memcpy(&px, static_cast<std::uint8_t*>(s->pixels) + wy * s->pitch + wx * 4, 4);
    Rgb c{};
    SDL_GetRGB(px, s->format, &c.r, &c.g, &c.b);
    return c;
  }

  // Declared before machine_, so the driver is chosen before the window opens and the old value
  // returns only after the window is gone.
  EnvVar driver_{"SDL_VIDEODRIVER", "offscreen"};
  std::unique_ptr<WindowMachine> machine_;
};

TEST_F(OffscreenWindow, APressAndItsTextAreOneEventAndReleasesFollow) {
  pushKey(SDL_SCANCODE_5, '5', true, "5");
  pushKey(SDL_SCANCODE_5, '5', false);
  pushKey(SDL_SCANCODE_F10, SDLK_F10, true);
  auto a = next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->key, Key::Char);
  EXPECT_EQ(a->ch, '5');
  EXPECT_TRUE(a->press);
  auto b = next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->key, Key::Char);
  EXPECT_FALSE(b->press);
  auto c = next();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->key, Key::F10);
  // Four SDL events gave three key events; the text must not turn up as a fourth.
  EXPECT_FALSE(next());
}

TEST_F(OffscreenWindow, NothingArrivesBeforeTheDeadline) {
  const Clocks deadline = machine_->now() + kClocksPerSecond / 20;
  EXPECT_FALSE(machine_->nextEvent(deadline));
  // An early return would break the game's timing, so the whole wait must have passed.
  EXPECT_GE(machine_->now(), deadline);
  // A deadline already passed only looks at what has arrived.
  EXPECT_FALSE(machine_->nextEvent(0));
}

TEST_F(OffscreenWindow, ClosingTheWindowEndsTheProgramWithStatusZero) {
  for (bool quitEvent : {false, true}) {
    SDL_Event e{};
    if (quitEvent) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      // A window event names its window by ID.
      e.window.windowID = SDL_GetWindowID(machine_->window());
    }
    push(e);
    try {
      // The request leaves nextEvent as an exception, not as a key. The second pass uses the same
      // machine, which must still work after the throw.
      next();
      ADD_FAILURE() << "no QuitRequested";
    } catch (const QuitRequested& q) {
      EXPECT_EQ(q.status, 0);
    }
  }
}

TEST_F(OffscreenWindow, AltEnterTogglesFullScreenWithoutAKeyForTheGame) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  push(e);
  e.type = SDL_KEYUP;
  push(e);
  // One call goes through both events and must return neither. The release must not toggle again,
  // or the window would be back to normal below.
  EXPECT_FALSE(next());
  EXPECT_TRUE(machine_->fullscreen());
}

TEST_F(OffscreenWindow, ShowsTheModelBeforeBlockingAndAtMostOncePerRefreshOtherwise) {
  ScreenModel m;
  // The machine reads the model through this pointer, so later writes to m reach the window. Each
  // change below raises generation with it.
  machine_->attachScreen(&m);
  EXPECT_FALSE(next(0));
  EXPECT_EQ(shown(0, 0), (Rgb{0, 0, 0}));  // start-up screen: black

  m.gameMode = true;
  m.palette[0] = 1;
  for (auto& row : m.cells)
    for (auto& c : row) c = Cell{219, 14};
  ++m.generation;
  const auto before = machine_->framesPresented();
  EXPECT_FALSE(next(kClocksPerSecond / 1000));  // blocks: the change is shown first
  EXPECT_EQ(machine_->framesPresented(), before + 1);
  EXPECT_EQ(shown(0, 0), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(shown(639, 349), (Rgb{0xFF, 0xFF, 0x55}));

  // The game printing flat out and polling between its steps.
  const auto start = machine_->framesPresented();
  const Clocks t0 = machine_->now();
  for (int i = 0; i < 20000; ++i) {
    m.cells[i % 25][i % 80] = Cell{static_cast<std::uint8_t>('0' + i % 10), 15};
    ++m.generation;
    // A deadline of now polls without blocking, so these changes may be skipped until the next
    // refresh is due.
    machine_->nextEvent(machine_->now());
  }
  const Clocks spent = machine_->now() - t0;
  const auto frames = machine_->framesPresented() - start;
  // Half a second allows about 30 frames, plus one for a frame due right at the start.
  EXPECT_LE(frames, spent / (kClocksPerSecond / 60) + 1) << "spent " << spent << " clocks";

  // A background change alone reaches the window before the next wait.
  m.cells[24][79] = Cell{' ', 15};
  ++m.generation;
  EXPECT_FALSE(next(kClocksPerSecond / 1000));
  // Pixel 635, 341 lies in the last cell, now blank, so it shows the background.
  EXPECT_EQ(shown(8 * 79 + 3, 14 * 24 + 5), (Rgb{0, 0, 0xAA}));
  // No cell changes here, so the colour numbers of the frame stay equal; comparing those alone
  // would miss the new background.
  m.palette[0] = 4;
  ++m.generation;
  EXPECT_FALSE(next(kClocksPerSecond / 1000));
  EXPECT_EQ(shown(8 * 79 + 3, 14 * 24 + 5), (Rgb{0xAA, 0, 0}));

  // The end of the program gives a black window at once.
  m.gameMode = false;
  ++m.generation;
  // No nextEvent follows, so this call has to present the black frame itself.
  machine_->restoreStartupScreen();
  EXPECT_EQ(shown(320, 175), (Rgb{0, 0, 0}));
}

TEST(WindowDisplay, NoDisplayVariableMeansNoWindow) {
  EnvVar display("DISPLAY", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(windowDisplayReachable());
  std::string error;
  EXPECT_EQ(openWindowMachine(FrontendOptions{}, error), nullptr);
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
}

TEST(WindowDisplay, AnInvisibleDriverIsNoDisplay) {
  // With DISPLAY set, the refusal has to come from the driver, and the message names it.
  EnvVar display("DISPLAY", ":99999");
  EnvVar driver("SDL_VIDEODRIVER", "offscreen");
  EXPECT_FALSE(windowDisplayReachable());
  std::string error;
  EXPECT_EQ(openWindowMachine(FrontendOptions{}, error), nullptr);
  EXPECT_NE(error.find("offscreen"), std::string::npos) << error;
}

// A display that is named but not there: one line naming it, whatever the
// drivers SDL tried on the way said.
TEST(WindowDisplay, AnUnreachableDisplayIsNamed) {
  EnvVar display("DISPLAY", ":99999");
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  // With no driver forced, SDL makes its own choice. The message is compared whole, so nothing SDL
  // reports may be added to it.
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EXPECT_FALSE(windowDisplayReachable());
  std::string error;
  EXPECT_EQ(openWindowMachine(FrontendOptions{}, error), nullptr);
  EXPECT_EQ(error, "cannot open display ':99999'");
}

}  // namespace
}  // namespace vokar::test
