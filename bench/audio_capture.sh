#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the half song through SDL's disk driver in real time with the real
# melody player, prints its timing, pitch and CPU figures, and draws a
# spectrogram of the capture; then plays it muted for the silent CPU figure.
#
#   bench/audio_capture.sh [BUILD_DIR] [OUT_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
out=${2:-$build/bench-audio}
mkdir -p "$out"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target vokar_audio vokar_sound vokar_console vokar_common >/dev/null
g++ -std=c++20 -O2 -I"$root/src" -I"$root/tests/support" $(pkg-config --cflags sdl2) \
  "$here/audio_capture.cpp" \
  "$build/libvokar_audio.a" "$build/libvokar_sound.a" "$build/libvokar_console.a" \
  "$build/libvokar_common.a" $(pkg-config --libs sdl2) -pthread -o "$out/audio_capture"

for rate in 48000 44100; do
  raw="$out/halfsong-$rate.raw"
  rm -f "$raw"
  echo "== $rate Hz, disk driver, real time"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" "$out/audio_capture" "$raw" "$rate"
  sox -t raw -r "$rate" -e signed -b 16 -c 1 "$raw" -n \
    spectrogram -x 1600 -y 513 -z 90 -t "half song, $rate Hz" -o "$out/halfsong-$rate.png"
  echo "spectrogram: $out/halfsong-$rate.png"
done
echo "== muted (clock ticking)"
"$out/audio_capture" "$out/none.raw" --mute
