// SPDX-License-Identifier: MIT
// The references for the window's figures: a bare SDL2 program that opens a
// 640 x 350 window and only waits on its events until it is closed; with
// --tone it also plays a 440 Hz square wave on a 48 kHz mono stream the whole
// time, the least a window playing a tune can do.
#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace {

struct Square {
  int phase = 0;
  int halfPeriod = 48000 / 880;
};

void fill(void* user, Uint8* stream, int length) {
  auto* sq = static_cast<Square*>(user);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int n = length / 2;
  for (int i = 0; i < n; ++i) {
    out[i] = (sq->phase < sq->halfPeriod) ? 4000 : -4000;
    if (++sq->phase == 2 * sq->halfPeriod) sq->phase = 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool tone = argc > 1 && std::strcmp(argv[1], "--tone") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | (tone ? SDL_INIT_AUDIO : 0)) != 0) return 1;
  SDL_Window* w =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 350, 0);
  if (!w) return 1;
  Square sq;
  SDL_AudioDeviceID dev = 0;
  if (tone) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill;
    want.userdata = &sq;
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (dev == 0) return 1;
    SDL_PauseAudioDevice(dev, 0);
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e))
    if (e.type == SDL_QUIT) break;
  if (dev != 0) SDL_CloseAudioDevice(dev);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
