#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Figures of the window frontend, side by side with a bare SDL2 window, on a
# virtual X server: CPU while the title waits and while the menu waits (beside
# the bare window), CPU while a tune plays (beside the bare window playing a
# square wave on a 48 kHz stream; both on SDL's dummy audio driver, which
# paces its thread like a sound card), time
# to the window and to the first picture, peak memory, threads, and the time
# the deal 2, 4, 4, 4 takes to print its 48 matches. Medians of RUNS runs.
#   bench/window_bench.sh BUILD_DIR [RUNS]
set -uo pipefail
export LC_ALL=C
build=$(cd "${1:?usage: window_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
for t in vokar window_bare window_probe window_deal_bench; do
  [ -x "$build/$t" ] || { echo "missing $build/$t (cmake --build $build --target $t)"; exit 1; }
done
for t in Xvfb xdotool; do command -v "$t" >/dev/null || { echo "$t is not installed"; exit 1; }; done

tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY
# No sound card here: the dummy driver runs the audio thread as a card would.
export SDL_AUDIODRIVER=dummy

# CPU time of every thread of PID, in nanoseconds.
cpu_ns() {
  local sum=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$t" && sum=$((sum + ns))
  done
  echo "$sum"
}
# cpu_use PID SECONDS: microseconds of CPU a second over the next SECONDS.
cpu_use() {
  local a b
  a=$(cpu_ns "$1")
  sleep "$2"
  b=$(cpu_ns "$1")
  awk -v d=$((b - a)) -v s="$2" 'BEGIN { printf "%.1f", d / (s * 1e3) }'
}
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/status; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$tmp/bare" >"$tmp/game" >"$tmp/deal" >"$tmp/tone"
# probe ARGS...: starts a program through window_probe (three tries: the X
# server now and then refuses a connection under load); "pid map blue".
probe() {
  local out
  for _ in 1 2 3; do
    # Not $(...): the program keeps the pipe open for as long as it runs.
    out=
    read -r out < <("$build/window_probe" "$@" 2>/dev/null)
    [ -n "$out" ] && break
    sleep 0.5
  done
  awk '{ print $2, $4, $6 }' <<<"$out"
}
run=0
tries=0
while [ "$run" -lt "$runs" ] && [ "$tries" -lt $((runs * 2)) ]; do
  tries=$((tries + 1))
  # The bare window: mapped, then idle.
  read -r pid map _ < <(probe -- "$build/window_bare")
  [ -n "$pid" ] || continue
  sleep 1.5
  idle=$(cpu_use "$pid" 7)
  bare="$map $idle $(status_kb "$pid" VmHWM) $(status_kb "$pid" Threads)"
  kill "$pid"
  wait "$pid" 2>/dev/null

  # The bare window playing a square wave.
  read -r pid _ _ < <(probe -- "$build/window_bare" --tone)
  [ -n "$pid" ] || continue
  sleep 1.5
  bare_tone=$(cpu_use "$pid" 7)
  kill "$pid"
  wait "$pid" 2>/dev/null

  # The game: its window, its first picture (the title's blue), the title's
  # wait, F1, the menu's wait, then level 1, whose deal the whole song (about
  # 33 s) follows.
  read -r pid map blue < <(probe --blue 320 240 -- "$build/vokar" --window)
  [ -n "$pid" ] || continue
  sleep $(awk -v b="$blue" 'BEGIN { print 1.5 - b / 1000 }')
  title=$(cpu_use "$pid" 7)
  win=$(xdotool search --name '^VOKAR$' | head -1)
  xdotool windowfocus --sync "$win" key F1
  sleep 0.5
  menu=$(cpu_use "$pid" 7)
  game="$map $blue $title $menu $(status_kb "$pid" VmHWM) $(status_kb "$pid" Threads)"
  xdotool type 1
  xdotool key Return
  sleep 1.5
  tune=$(cpu_use "$pid" 7)
  kill "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

  deal=$("$build/window_deal_bench" | awk '{ print $2, $4, $6 }')
  # A run counts only whole.
  echo "$bare" >>"$tmp/bare"
  echo "$game" >>"$tmp/game"
  echo "$bare_tone $tune" >>"$tmp/tone"
  echo "$deal" >>"$tmp/deal"
  run=$((run + 1))
  echo "run $run done" >&2
done
runs=$run

col() { awk -v c="$2" '{ print $c }' "$tmp/$1" | median; }
bare_map=$(col bare 1) bare_cpu=$(col bare 2) bare_rss=$(col bare 3) bare_thr=$(col bare 4)
game_map=$(col game 1) game_blue=$(col game 2) game_title=$(col game 3) game_menu=$(col game 4)
game_rss=$(col game 5) game_thr=$(col game 6)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "medians of $runs runs (CPU: microseconds of CPU a second, from schedstat; the bare window idles,"
echo "or for the tune plays a 440 Hz square wave on a 48 kHz stream)"
printf "%-34s %12s %12s %8s\n" "" "bare SDL2" "vokar" "ratio"
printf "%-34s %12s %12s %8s\n" "window mapped (ms from start)" "$bare_map" "$game_map" "$(ratio "$game_map" "$bare_map")"
printf "%-34s %12s %12s %8s\n" "title shown (ms from start)" "$bare_map" "$game_blue" "$(ratio "$game_blue" "$bare_map")"
printf "%-34s %12s %12s %8s\n" "CPU while the title waits" "$bare_cpu" "$game_title" "$(ratio "$game_title" "$bare_cpu")"
printf "%-34s %12s %12s %8s\n" "CPU while the menu waits" "$bare_cpu" "$game_menu" "$(ratio "$game_menu" "$bare_cpu")"
tone_bare=$(col tone 1) tone_game=$(col tone 2)
printf "%-34s %12s %12s %8s\n" "CPU while a tune plays" "$tone_bare" "$tone_game" "$(ratio "$tone_game" "$tone_bare")"
printf "%-34s %12s %12s %8s\n" "peak RSS (kB)" "$bare_rss" "$game_rss" "$(ratio "$game_rss" "$bare_rss")"
printf "%-34s %12s %12s\n" "threads" "$bare_thr" "$game_thr"
printf "%-34s %12s %12s\n" "deal 2,4,4,4: search to count (ms)" "" "$(col deal 1)"
printf "%-34s %12s %12s\n" "  frames presented meanwhile" "" "$(col deal 2)"
printf "%-34s %12s %12s\n" "  matches" "" "$(col deal 3)"
