// SPDX-License-Identifier: MIT
#include "frontends/web/WebMachine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "frontends/web/DomKeys.h"
#include "frontends/web/WebGlyphs.h"
#include "frontends/web/WebText.h"

// The page's side lives in Module.page (page.js); these calls only hand
// values over. Listeners there queue keys and never call into the program.

// clang-format off
EM_JS(double, vokar_page_now_ms, (), { return Module.page.nowMs(); });
EM_JS(int, vokar_page_centis_of_day, (), { return Module.page.centisOfDay(); });
EM_JS(int, vokar_page_stop_asked, (), { return Module.page.stopAsked() ? 1 : 0; });
EM_JS(int, vokar_page_take_key, (char* buf, int size), {
  const s = Module.page.takeKey();
  if (s === null) return -1;
  return stringToUTF8(s, buf, size);
});
EM_JS(void, vokar_page_area, (int* size), {
  const a = Module.page.area();
  HEAP32[size >> 2] = a[0];
  HEAP32[(size >> 2) + 1] = a[1];
});
EM_JS(void, vokar_page_present, (const std::uint8_t* rgba, const int* v), {
  const i = v >> 2;
  Module.page.present(HEAPU8.buffer, rgba, HEAP32[i], HEAP32[i + 1], HEAP32[i + 2], HEAP32[i + 3],
                      HEAP32[i + 4], HEAP32[i + 5], HEAP32[i + 6], HEAP32[i + 7]);
});
EM_JS(void, vokar_page_text, (const char* text), { Module.page.text(UTF8ToString(text)); });
EM_JS(void, vokar_page_tone, (int kind, double tick, int divisor, int ticks, int flags), {
  Module.page.tone(kind, tick, divisor, ticks, flags);
});
EM_ASYNC_JS(void, vokar_page_wait, (double ms), { await Module.page.wait(ms); });
EM_ASYNC_JS(void, vokar_page_yield, (), { await Module.page.yieldNow(); });
// clang-format on

namespace vokar {
namespace {

// Waits shorter than the browser's timer grain are rounded up; its timers may
// also fire early, so every wait is checked against the clock and repeated.
constexpr double kMsPerClock = 1000.0 / static_cast<double>(kClocksPerSecond);
// A game step that runs long without waiting gives the browser a turn this
// often, so the page paints and takes keys.
constexpr Clocks kYieldEvery = kClocksPerSecond / 60;

enum ToneKind { kToneStart = 0, kToneChange = 1, kToneCut = 2, kToneBeep = 3 };

}  // namespace

WebMachine::WebMachine() : lastYield_(0) {}

Clocks WebMachine::now() {
  return static_cast<Clocks>(std::floor(vokar_page_now_ms() / kMsPerClock));
}

TimeOfDay WebMachine::timeOfDay() {
  const int c = vokar_page_centis_of_day();
  return TimeOfDay{c / 360000, c / 6000 % 60, c / 100 % 60, c % 100};
}

std::optional<KeyEvent> WebMachine::takeKey() {
  char buf[128];
  for (;;) {
    if (vokar_page_take_key(buf, sizeof buf) < 0) return std::nullopt;
    // Five flag letters (press, Shift, Ctrl, Alt, AltGr as '1' or '0'), then
    // the code and the key, each after a tab.
    const std::string_view s(buf);
    const auto tab1 = s.find('\t');
    const auto tab2 = s.find('\t', tab1 + 1);
    if (tab1 != 5 || tab2 == std::string_view::npos) continue;
    DomKey k;
    k.press = s[0] == '1';
    k.shift = s[1] == '1';
    k.ctrl = s[2] == '1';
    k.alt = s[3] == '1';
    k.altGraph = s[4] == '1';
    k.code = s.substr(tab1 + 1, tab2 - tab1 - 1);
    k.key = s.substr(tab2 + 1);
    if (auto e = mapDomKey(k)) return e;
  }
}

std::optional<KeyEvent> WebMachine::nextEvent(Clocks deadline) {
  for (;;) {
    // The page ends the program to play a recording instead, as closing the
    // window ends a game.
    if (vokar_page_stop_asked() != 0) throw QuitRequested{0};
    syncTicker();
    if (auto e = takeKey()) return e;
    Clocks t = now();
    if (t >= deadline) {
      if (t - lastYield_ >= kYieldEvery) {
        present();
        vokar_page_yield();
        lastYield_ = now();
        syncTicker();
        if (auto e = takeKey()) return e;
      }
      return std::nullopt;
    }
    present();
    Clocks wake = deadline;
    // The worklet hears of each item as it starts: the wait ends there too.
    if (items_.ticking() && items_.nextChange() < wake) wake = items_.nextChange();
    // A negative wait is the page's "until a key": an item end the clock has
    // just passed is a wait of none.
    const double ms =
        wake == kNoDeadline ? -1.0 : std::max(0.0, std::ceil((wake - t) * kMsPerClock));
    vokar_page_wait(ms);
    lastYield_ = now();
  }
}

void WebMachine::present(bool force) {
  if (model_ == nullptr) return;
  // The space the page has for the picture, in device pixels: a resize or a
  // new pixel ratio redraws it.
  int area[2] = {0, 0};
  vokar_page_area(area);
  if (model_->generation != textGeneration_ || !textOnce_) {
    std::string text = screenText(*model_);
    if (text != text_ || !textOnce_) vokar_page_text(text.c_str());
    text_ = std::move(text);
    textGeneration_ = model_->generation;
    textOnce_ = true;
  }
  if (!picture_.update(*model_, kWebGlyphs, area[0], area[1], force)) return;
  const Viewport& v = picture_.viewport();
  const int shape[8] = {
      v.w, v.h, v.x, v.y, v.cellW, v.cellH, picture_.dirtyFrom(), picture_.dirtyTo()};
  vokar_page_present(picture_.rgba().data(), shape);
}

void WebMachine::bell() {
  vokar_page_tone(kToneBeep, 0, 0, 0, 0);
}

void WebMachine::tickerStarted() {
  const Clocks t = now();
  items_.started(t);
  // The start's own time lets the worklet keep one tune's distance from the
  // next as the clock has it.
  vokar_page_tone(kToneStart, static_cast<double>(t) * kMsPerClock, 0, 0, 0);
}

void WebMachine::syncTicker() {
  if (!items_.ticking()) return;
  items_.sync(ticker_, now(), [](const ToneChange& c) {
    vokar_page_tone(kToneChange, static_cast<double>(c.tick), c.divisor, c.ticks,
                    (c.itemStart ? 1 : 0) | (c.last ? 2 : 0));
  });
}

void WebMachine::tickerSilenced() {
  items_.stop();
  vokar_page_tone(kToneCut, 0, 0, 0, 0);
}

}  // namespace vokar
