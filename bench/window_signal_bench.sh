#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long SIGTERM takes to end the game in its window: while the title's
# tune plays through a PulseAudio server (a null sink of our own, which takes
# up to two seconds to drain a stream), beside the same moment with the sound
# muted, and with the PulseAudio stream closed after the tune. Milliseconds
# from the signal to the process's end; medians of RUNS runs of each, run in
# turn. With a second program (an older build), the same for it beside.
#   bench/window_signal_bench.sh VOKAR [RUNS] [OTHER_VOKAR]
set -uo pipefail
export LC_ALL=C
vokar=${1:?usage: window_signal_bench.sh VOKAR [RUNS] [OTHER_VOKAR]}
runs=${2:-9}
other=${3:-}
# The window tests' X server and sound server (it skips with 77 where a
# tool is missing: scripts/deps.sh installs them).
font=/usr/share/fonts/pc/Px_IBM_EGA8.ttf
xvfb_tools="pulseaudio pactl"
source "$(cd "$(dirname "$0")/.." && pwd)/tests/frontends/window/xvfblib.bash"
start_pulse || { echo "pulseaudio did not start"; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }

# one PROGRAM CASE: milliseconds from SIGTERM to the end, for CASE tune (the
# title's tune sounding), muted, or closed (the stream gone after the tune).
one() {
  local prog=$1 mode=$2 args=(--window) t0 t1 win
  [ "$mode" = muted ] && args+=(--mute)
  "$prog" "${args[@]}" >/dev/null 2>"$tmp/err" &
  game=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^VOKAR$' | head -1)
  [ -n "$win" ] || { echo "no window" >&2; return 1; }
  case $mode in
    tune)
      for _ in $(seq 100); do [ "$(streams)" -gt 0 ] && break; sleep 0.02; done
      sleep 0.3 ;;
    muted) sleep 0.5 ;;
    closed)
      for _ in $(seq 100); do [ "$(streams)" -gt 0 ] && break; sleep 0.02; done
      for _ in $(seq 300); do [ "$(streams)" -eq 0 ] && break; sleep 0.05; done
      sleep 0.3 ;;
  esac
  t0=$(date +%s%N)
  kill -TERM "$game"
  wait "$game"
  t1=$(date +%s%N)
  game=
  awk -v d=$((t1 - t0)) 'BEGIN { printf "%.1f\n", d / 1e6 }'
}

progs=("$vokar")
[ -n "$other" ] && progs+=("$other")
for ((r = 0; r < runs; r++)); do
  for p in "${!progs[@]}"; do
    for mode in tune muted closed; do
      one "${progs[$p]}" "$mode" >>"$tmp/$p.$mode" || exit 1
    done
  done
done
printf '%-48s %10s %10s %10s\n' "SIGTERM to the end (ms), median of $runs" "tune" "muted" "closed"
for p in "${!progs[@]}"; do
  t=$(median <"$tmp/$p.tune") m=$(median <"$tmp/$p.muted") c=$(median <"$tmp/$p.closed")
  printf '%-48s %10s %10s %10s\n' "${progs[$p]}" "$t" "$m" "$c"
  printf '%-48s %10s\n' "  tune / muted" "$(awk -v a="$t" -v b="$m" 'BEGIN { printf "%.2f", a / b }')"
  printf '%-48s %10s\n' "  worst while the tune plays" "$(sort -g "$tmp/$p.tune" | tail -1)"
done
