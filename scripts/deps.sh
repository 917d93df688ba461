#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build and the tests need, skipping what is
# already there. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev fonts-pc
  xvfb xdotool x11-utils x11-xkb-utils imagemagick tmux openbox pulseaudio pulseaudio-utils
  libncurses-dev ncurses-term xterm rxvt-unicode kitty stterm mlterm fonts-dejavu-core python3-pyte
  clang libclang-rt-14-dev clang-format clang-tidy python3
  dpkg-dev file lintian appstream man-db zlib1g-dev
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(sox libx11-dev procps time pulseaudio-utils)
fi
if [ "${1:-}" = "--web" ]; then
  packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev fonts-pc zlib1g-dev
            emscripten binaryen nodejs terser python3)
fi
if [ "${1:-}" = "--web-test" ]; then
  packages+=(emscripten binaryen nodejs terser chromium python3-websocket python3-pil
             firefox-esr pulseaudio)
fi
if [ "${1:-}" = "--play" ]; then
  packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev libncurses-dev fonts-pc
            zlib1g-dev gzip)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "vokar: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${run[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
