#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's ways out while its sound plays through a PulseAudio server
# (a null sink of our own): a quit signal, and the window destroyed by
# another client, each in the title's tune. The game ends with the status of
# that way out, the window goes, and nothing is said on standard error.
#   xvfb_pulse.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools, the font or pulseaudio are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

xvfb_tools="pulseaudio pactl"
source "$(dirname "$0")/xvfblib.bash"
start_pulse || skip "pulseaudio did not start: $(cat "$tmp/pulse/log" 2>/dev/null)"

# playing: the game has a stream on the server (its tune is sounding)
playing() {
  for _ in $(seq 50); do
    [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "no stream reached the sound server; stderr: $(cat "$tmp/err")"
}

for sig in TERM INT HUP; do
  echo "== SIG$sig while the title's tune plays"
  start_game
  playing
  kill -"$sig" "$game"
  case $sig in TERM) want=143 ;; INT) want=130 ;; HUP) want=129 ;; esac
  ends_with_status "$want" 5
done

echo "== the window destroyed by another client while the tune plays"
start_game
playing
xdotool windowclose "$win"
ends_with_status 0 5

echo "PASS"
