#include "frontends/window/WindowMachine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <future>

#if VOKAR_HAVE_X11
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "frontends/audio/QuietStderr.h"
#include "frontends/common/ScaledFrame.h"
#include "frontends/common/Utf8.h"
#include "frontends/window/Icon.h"
#include "frontends/window/WindowFrontend.h"

namespace vokar {
namespace {

// Input gaps shorter than this are not worth asking the display about: the
// game polls before every step, far more often than anyone types.
constexpr Clocks kPumpInterval = kClocksPerSecond / 1000;

// Room a window manager's frame may take around the smallest window; a
// desktop with less room than that opens the game in full screen.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

bool realDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d != nullptr && (std::strcmp(d, "x11") == 0 || std::strcmp(d, "wayland") == 0);
}

void hintsForSoftwareFrames() {
  // The window surface without this loads a software OpenGL stack: dozens of
  // threads and tens of megabytes for a 640 x 350 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The quit signals are the window's own (QuitSignals), with their statuses.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// Starts SDL's video with whatever its drivers say on the way kept off
// standard error.
bool startVideo() {
  QuietStderr quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The display the environment names, for the one line that says it cannot
// be reached.
std::string displayName() {
  const char* d = std::getenv("DISPLAY");
  if (d == nullptr || *d == '\0') d = std::getenv("WAYLAND_DISPLAY");
  return d != nullptr ? d : "";
}

// Whether a window manager looks after the window (always so but on a bare
// X server).
bool windowManagerRuns(SDL_Window* window) {
#if VOKAR_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return got == Success && type == XA_WINDOW && count == 1;
#else
  (void)window;
  return true;
#endif
}

// Where the window is on the screen, from the X server itself: with no window
// manager SDL does not always hear of a move.
void placeFromServer(SDL_Window* window, SDL_Rect& place) {
#if VOKAR_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes a;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) == 0) return;
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(info.info.x11.display, info.info.x11.window, a.root, 0, 0, &x, &y, &child);
  place = SDL_Rect{x, y, a.width, a.height};
#else
  (void)window;
  (void)place;
#endif
}

// The character a printable key types by the keyboard layout alone, with
// Shift and Caps Lock, as UTF-8; empty for any other key. SDL names the key by
// what it types unshifted; the shifted one comes from the X keymap.
std::string layoutTextOf(const SDL_Keysym& key, SDL_Window* window) {
  if (key.sym < 0x20 || key.sym >= 0x7f) return {};
  unsigned long sym = static_cast<unsigned long>(key.sym);
  if ((key.mod & KMOD_SHIFT) != 0) {
#if VOKAR_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    const KeyCode code = XKeysymToKeycode(display, sym);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    sym = code != 0 ? XkbKeycodeToKeysym(display, code, state.group, 1) : NoSymbol;
#else
    (void)window;
    return {};
#endif
  }
  char32_t cp = 0;
  if ((sym >= 0x20 && sym < 0x7f) || (sym >= 0xa0 && sym <= 0xff)) {
    cp = static_cast<char32_t>(sym);
  } else if ((sym & 0xff000000UL) == 0x01000000UL) {
    cp = static_cast<char32_t>(sym & 0x00ffffffUL);  // the keysyms of all of Unicode
  }
  if ((key.mod & KMOD_CAPS) != 0 && cp < 0x80 && std::isalpha(static_cast<int>(cp)))
    cp ^= 0x20;  // Caps Lock turns a letter's case, with Shift too
  std::string text;
  if (cp >= 0x20 && cp != 0x7f) appendUtf8(text, cp);
  return text;
}

#if VOKAR_HAVE_X11
// A window destroyed by another client (xdotool windowclose, a task
// manager) is gone before SDL hears of it, and SDL's next request on it fails;
// Xlib's default for a failed request prints "X Error" and exits 1. Failures
// on our own window once it may be gone are taken as its closing instead;
// every other one goes on to the handler that was there before.
std::atomic<unsigned long> xWindowOfGame{0};
std::atomic<bool> xWindowGone{false};
XErrorHandler previousXHandler = nullptr;

int onXError(Display* d, XErrorEvent* e) {
  const unsigned long ours = xWindowOfGame.load(std::memory_order_relaxed);
  if (ours != 0 && e->resourceid == ours &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    xWindowGone.store(true, std::memory_order_relaxed);
    return 0;
  }
  return previousXHandler != nullptr ? previousXHandler(d, e) : 0;
}

unsigned long xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}
#endif

}  // namespace

bool windowDisplayReachable() {
  if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return false;
  hintsForSoftwareFrames();
  if (!startVideo()) return false;
  const bool ok = realDriver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

std::unique_ptr<Machine> openWindowMachine(const FrontendOptions& options, std::string& error) {
  auto m = std::make_unique<WindowMachine>(options);
  if (!m->open(error)) return nullptr;
  return m;
}

WindowMachine::WindowMachine(const FrontendOptions& options) : HostMachine(options) {}

WindowMachine::~WindowMachine() {
  quitSignals_.stop();
  // A window destroyed from outside is left as it is, and so is the display:
  // SDL would destroy it again and put Xlib's default error handler back
  // before the failure comes in, which prints "X Error" and exits 1. The
  // program is about to end, and the server frees what it held.
  const bool gone = windowGone();
  if (window_ && !gone && options().windowChanged) {
    WindowState left{windowed_.w, windowed_.h, fullscreen_};
    if (!fullscreen_) SDL_GetWindowSize(window_, &left.width, &left.height);
    if (left != opened_) options().windowChanged(left);
  }
  if (window_ && !gone) SDL_DestroyWindow(window_);
  closeSound();
  if (videoStarted_ && !gone) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowMachine::watchForDestruction() {
#if VOKAR_HAVE_X11
  const unsigned long id = xWindowOf(window_);
  if (id == 0) return;
  xWindowGone.store(false, std::memory_order_relaxed);
  xWindowOfGame.store(id, std::memory_order_relaxed);
  static const XErrorHandler installed = [] {
    return previousXHandler = XSetErrorHandler(onXError);
  }();
  (void)installed;
  watchingX_ = true;
  // The window's DestroyNotify comes as a system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool WindowMachine::windowGone() const {
#if VOKAR_HAVE_X11
  return watchingX_ && xWindowGone.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

bool WindowMachine::open(std::string& error, bool realDisplayOnly) {
  if (realDisplayOnly && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // Before any thread starts, so that every thread inherits the mask.
  if (!quitSignals_.start()) {
    error = "cannot set up the quit signals of the window";
    return false;
  }
  // The glyphs are rasterized while SDL connects to the display: both take a
  // few milliseconds, and the first picture needs both.
  std::string fontError;
  auto glyphs = std::async(std::launch::async,
                           [this, &fontError] { return atlas_.load(kEgaFontPath, fontError); });
  hintsForSoftwareFrames();
  const bool videoOk = startVideo();
  const std::string videoError = videoOk ? "" : SDL_GetError();
  videoStarted_ = videoOk;
  if (!glyphs.get()) {
    error = fontError;
    return false;
  }
  if (videoOk && realDisplayOnly && !realDriver() && envSet("SDL_VIDEODRIVER")) {
    error = std::string("no display: SDL offers only the ") + SDL_GetCurrentVideoDriver() +
            " video driver";
    return false;
  }
  if (!videoOk || (realDisplayOnly && !realDriver())) {
    // SDL fell back to a driver that shows nothing: the display named was
    // not there.
    const std::string name = displayName();
    error = !name.empty() ? "cannot open display '" + name + "'"
                          : "cannot open the display: " + videoError;
    return false;
  }
  if (const Uint32 wake = SDL_RegisterEvents(1); wake != static_cast<Uint32>(-1))
    quitSignals_.setWakeEvent(wake);
  int scale = 1;
  SDL_Rect usable{0, 0, kBaseWidth + kDecorationWidth, kBaseHeight + kDecorationHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = openingScale(usable.w, usable.h);
  int width = kBaseWidth * scale;
  int height = kBaseHeight * scale;
  if (options().windowWidth > 0 && options().windowHeight > 0) {
    // The size the player left it at, as far as this desktop has room.
    width = std::clamp(options().windowWidth, kBaseWidth, std::max(kBaseWidth, usable.w));
    height = std::clamp(options().windowHeight, kBaseHeight, std::max(kBaseHeight, usable.h));
  }
  // Hidden until it has its final place and size, so that the first frame
  // shown is already the right one.
  window_ = SDL_CreateWindow("VOKAR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
  watchForDestruction();
  managed_ = windowManagerRuns(window_);
  // A desktop with no room for the smallest window and its title bar gets
  // the game in full screen, where nothing of the picture is cut off.
  const bool cramped = managed_ ? usable.w < kBaseWidth + kDecorationWidth ||
                                      usable.h < kBaseHeight + kDecorationHeight
                                : usable.w < kBaseWidth || usable.h < kBaseHeight;
  if (options().fullscreen || cramped) toggleFullscreen();
  opened_ = WindowState{width, height, fullscreen_};
  SDL_ShowWindow(window_);
  {
    const std::vector<Rgb> icon = drawIcon(atlas_);
    std::vector<std::uint32_t> argb(icon.size());
    for (std::size_t i = 0; i < icon.size(); ++i)
      argb[i] = 0xFF000000u | (icon[i].r << 16) | (icon[i].g << 8) | icon[i].b;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            argb.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refreshClocks_ = kClocksPerSecond / mode.refresh_rate;
  SDL_StartTextInput();
  present();
  return true;
}

void WindowMachine::attachScreen(const ScreenModel* model) {
  model_ = model;
  repaint_ = true;
}

void WindowMachine::restoreStartupScreen() {
  // The game's picture must not outlast it, even for the moments before the
  // window closes.
  repaint_ = true;
  present();
}

std::optional<KeyEvent> WindowMachine::nextEvent(Clocks deadline) {
  for (;;) {
    if (const int sig = quitSignals_.received(); sig != 0 && !quitDelivered_) {
      quitDelivered_ = true;
      throw QuitRequested{128 + sig};
    }
    Clocks t = clock().now();
    if (pending_.empty() && (deadline > t || t - lastPump_ >= kPumpInterval)) {
      lastPump_ = t;
      pump();
      t = clock().now();
    }
    if (!pending_.empty() || t >= deadline) {
      presentIfDue(t, false);
      if (pending_.empty()) return std::nullopt;
      const KeyEvent e = pending_.front();
      pending_.pop_front();
      return e;
    }
    presentIfDue(t, true);
    // The audio device is opened only when the game first waits, plays or
    // beeps, so probing a slow or missing one never holds up the title.
    sound();
    syncTicker();
    // An idle audio device is closed from here, so the wait comes back for it.
    const Clocks wake = std::min(deadline, soundWakeAt());
    SDL_Event e;
    int got;
    if (wake == kNoDeadline) {
      got = SDL_WaitEvent(&e);
    } else {
      const auto left = clock().at(wake) - std::chrono::steady_clock::now();
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      got = SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<long long>(ms, 1, INT_MAX)));
    }
    syncTicker();
    if (got) handle(e);
    if (windowGone()) throw QuitRequested{0};
  }
}

void WindowMachine::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (windowGone()) throw QuitRequested{0};
}

void WindowMachine::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw QuitRequested{0};
    case SDL_SYSWMEVENT:
#if VOKAR_HAVE_X11
      if (e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
        XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify &&
            x.xdestroywindow.window == xWindowOfGame.load(std::memory_order_relaxed))
          xWindowGone.store(true, std::memory_order_relaxed);
      }
#endif
      if (windowGone()) throw QuitRequested{0};
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw QuitRequested{0};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          keepMinimumSize(e.window.data1, e.window.data2);
          repaint_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          repaint_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The text a press types comes as the very next event; it is merged so
      // the game sees one press carrying its character.
      SDL_Event next;
      const char* typed = nullptr;
      if (e.type == SDL_KEYDOWN && textComesNext() &&
          SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        typed = next.text.text;
      }
      // A key after a dead key it does not compose with types nothing through
      // the input method, which drops the pair; the key types its own
      // character from the layout instead, as desktops do.
      if (e.type == SDL_KEYDOWN && typed == nullptr) {
        layoutText_ = layoutTextOf(e.key.keysym, window_);
        if (!layoutText_.empty()) typed = layoutText_.c_str();
      }
      mapped_.clear();
      const bool toggle = mapper_.key(e.key, typed, mapped_) == KeyMapper::Action::ToggleFullscreen;
      altHold_.feed(mapped_, toggle, pending_);
      if (toggle) toggleFullscreen();
      break;
    }
    case SDL_TEXTINPUT:
      mapped_.clear();
      mapper_.text(e.text.text, mapped_);
      altHold_.feed(mapped_, false, pending_);
      break;
    default:
      break;
  }
}

bool WindowMachine::textComesNext() {
  // The X events behind the text (an input method's commit) may come
  // between a press and its text.
  SDL_Event ahead[8];
  const int n = SDL_PeepEvents(ahead, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < n; ++i)
    if (ahead[i].type != SDL_SYSWMEVENT) return ahead[i].type == SDL_TEXTINPUT;
  return false;
}

void WindowMachine::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display;
    if (!managed_ &&
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
      // Full screen is a window manager's to grant; with none there, a
      // borderless window over the whole display is the same thing.
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) placeFromServer(window_, windowed_);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
      fullscreenByHand_ = true;
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else if (fullscreenByHand_) {
    fullscreenByHand_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
  }
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  repaint_ = true;
}

void WindowMachine::keepMinimumSize(int w, int h) {
  // A window manager keeps the window from shrinking below its minimum; with
  // none, whatever resized it (xdotool, a script) is undone. Under a window
  // manager that allows less, the picture only gets smaller cells.
  if (managed_ || fullscreen_ || (w >= kBaseWidth && h >= kBaseHeight)) return;
  SDL_SetWindowSize(window_, std::max(w, kBaseWidth), std::max(h, kBaseHeight));
}

void WindowMachine::presentIfDue(Clocks now, bool aboutToBlock) {
  const bool changed = model_ != nullptr && (model_->generation != shownGeneration_ ||
                                             model_->gameMode != shownGameMode_);
  if (!changed && !repaint_) return;
  if (!aboutToBlock && !repaint_ && now - lastPresent_ < refreshClocks_) return;
  present();
}

void WindowMachine::present() {
  if (!window_) return;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  if (viewport_.w == 0 || s->w != lastSurfaceW_ || s->h != lastSurfaceH_) {
    viewport_ = fitViewport(s->w, s->h);
    lastSurfaceW_ = s->w;
    lastSurfaceH_ = s->h;
    repaint_ = true;
  }
  if (model_) {
    renderFrame(*model_, atlas_.glyphs(), frame_);
    shownGeneration_ = model_->generation;
    shownGameMode_ = model_->gameMode;
  } else {
    frame_.pixels.fill(0);
    frame_.colors.fill(Rgb{0, 0, 0});
  }
  const bool direct = s->format->BytesPerPixel == 4;
  PixelLut lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    const Rgb c = frame_.colors[i];
    lut[i] = direct ? SDL_MapRGB(s->format, c.r, c.g, c.b)
                    : (0xFF000000u | (c.r << 16) | (c.g << 8) | c.b);
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  std::uint8_t* base;
  int pitch;
  if (direct) {
    base = static_cast<std::uint8_t*>(s->pixels);
    pitch = s->pitch;
  } else {
    staging_.assign(static_cast<std::size_t>(s->w) * s->h, 0xFF000000u);
    base = reinterpret_cast<std::uint8_t*>(staging_.data());
    pitch = s->w * 4;
  }
  const std::uint32_t black = direct ? SDL_MapRGB(s->format, 0, 0, 0) : 0xFF000000u;
  if (repaint_) {
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * pitch);
      std::fill(row, row + s->w, black);
    }
  }
  const Viewport& v = viewport_;
  scaleFrame(frame_, v, lut,
             base + static_cast<std::ptrdiff_t>(v.y) * pitch + std::ptrdiff_t{v.x} * 4, pitch, 0,
             v.h);
  if (!direct)
    SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, staging_.data(), pitch,
                      s->format->format, s->pixels, s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (repaint_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect r{v.x, v.y, v.w, v.h};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
  repaint_ = false;
  lastPresent_ = clock().now();
  ++framesPresented_;
}

}  // namespace vokar
