// SPDX-License-Identifier: MIT
// The page's viewer of recordings: a program of its own, which the page
// fetches only when the player opens or drops a recording, so that a first
// visit loads nothing of it. It plays the recording on the page's own screen
// and sound as `vokar --replay` does in the window: the game on a
// WebMachine, its keys and clock readings from the recording, the page's
// keys the viewer's.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "frontends/common/ForwardingMachine.h"
#include "frontends/common/PlaybackPace.h"
#include "frontends/sim/ReplayMachine.h"
#include "frontends/sim/Script.h"
#include "frontends/web/WebMachine.h"
#include "game/Game.h"

// clang-format off
EM_JS(int, vokar_page_recording_size, (), { return Module.page.recording.length; });
EM_JS(void, vokar_page_recording_copy, (char* to), { HEAPU8.set(Module.page.recording, to); });
EM_JS(void, vokar_page_pace, (int speed, int paused, int over, int stopped), {
  Module.page.pace(speed, paused !== 0, over !== 0, stopped !== 0);
});
// clang-format on

namespace {

using namespace vokar;

// The recording opened last, read whole before anything plays.
std::optional<Script> opened;
std::string refusal;

// Stands between the replay and the page's machine, where the replay reads
// the viewer's keys, and tells the page the pace whenever it has changed, so
// that the viewer's buttons show it (the replay waits here while paused),
// and that the viewer stopped it, which ends it as the recording's own end
// with status 0 would.
class PaceShown : public ForwardingMachine {
 public:
  using ForwardingMachine::ForwardingMachine;
  void show(const ReplayMachine* replay) { replay_ = replay; }

  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    tell(false);
    std::optional<KeyEvent> key = inner().nextEvent(deadline);
    if (key && viewerActionOf(*key) == ViewerAction::Stop) tell(true);
    return key;
  }

 private:
  void tell(bool stopped) {
    if (replay_ == nullptr) return;
    const PlaybackPace& pace = replay_->pace();
    const bool over = replay_->recordingOver();
    const int shown =
        pace.speed() * 8 + (pace.paused() ? 4 : 0) + (over ? 2 : 0) + (stopped ? 1 : 0);
    if (shown == shown_) return;
    shown_ = shown;
    vokar_page_pace(pace.speed(), pace.paused() ? 1 : 0, over ? 1 : 0, stopped ? 1 : 0);
  }

  const ReplayMachine* replay_ = nullptr;
  int shown_ = -1;
};

}  // namespace

// Reads the page's recording (the bytes of the file, as the native reader
// gets them); an empty answer means it can be watched, anything else is the
// reader's refusal ("line 3: ..."), and nothing of it will play.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vokar_watch_open() {
  opened.reset();
  refusal.clear();
  try {
    std::string bytes(static_cast<std::size_t>(vokar_page_recording_size()), '\0');
    vokar_page_recording_copy(bytes.data());
    std::istringstream in(std::move(bytes));
    opened = readScript(in);
  } catch (const ScriptError& e) {
    refusal = "line " + std::to_string(e.line) + ": " + e.message;
  } catch (const ScriptReadError& e) {
    refusal = e.message;
  } catch (const std::bad_alloc&) {
    refusal = "not enough memory to read it";
  }
  return refusal.c_str();
}

// Plays the recording opened last at the pace it was played; returns the
// status it ends with (its own end, or 0 where the viewer stops it).
extern "C" EMSCRIPTEN_KEEPALIVE int vokar_watch() {
  if (!opened) return 2;
  // The page may open the next recording while this one plays.
  const Script script = std::move(*opened);
  opened.reset();
  int status = 1;
  try {
    WebMachine page;
    PaceShown shown(page);
    ReplayMachine replay(shown, script);
    shown.show(&replay);
    status = runGame(replay);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vokar: %s\n", e.what());
  }
  return status;
}
