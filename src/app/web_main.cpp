// SPDX-License-Identifier: MIT
// The page's entry point: the page calls vokar_play for each game, and again
// when the player asks for another after the program has ended.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <string>

#include "frontends/common/BuildInfo.h"
#include "frontends/common/LineSink.h"
#include "frontends/common/Volume.h"
#include "frontends/sim/RecordingMachine.h"
#include "frontends/web/WebMachine.h"
#include "game/Game.h"

namespace {
// The game being played, or the last one: the player may save it while it
// runs and after it has ended, until the next game begins.
vokar::StringSink recording;

// The console says what stopped a game (the end box gives the status). Not
// printf: its formatting code would be most of the recorder's size again.
void reportError(const std::exception& e) {
  std::fputs("vokar: ", stderr);
  std::fputs(e.what(), stderr);
  std::fputc('\n', stderr);
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int vokar_play() {
  recording = vokar::StringSink();
  int status = 1;
  try {
    vokar::WebMachine machine;
    vokar::RecordingMachine recorder(machine, recording,
                                     std::string("vokar ") + vokar::kVersion + " on a web page");
    try {
      status = vokar::runGame(recorder);
    } catch (const std::exception& e) {
      reportError(e);
    }
    recorder.close(status);
  } catch (const std::exception& e) {
    reportError(e);
  }
  return status;
}

// The recording as a script for `vokar --script`; the page saves it as a file.
// The text stays valid until the next game begins.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vokar_recording() {
  return recording.text().c_str();
}

// The page's volume control uses the window's own curve and default, so one
// setting is equally loud in both.
extern "C" EMSCRIPTEN_KEEPALIVE float vokar_volume_gain(int volume) {
  return vokar::volumeGain(volume);
}

extern "C" EMSCRIPTEN_KEEPALIVE int vokar_default_volume() {
  return vokar::kDefaultVolume;
}
