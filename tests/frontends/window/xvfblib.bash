# SPDX-License-Identifier: MIT
# What the window's Xvfb tests share: the skip, a private X server with the
# game's environment, the clean-up and the failure report. Source it after
# setting `vokar`, `check` and `font`; it leaves DISPLAY, `tmp`, `game`, `wm`,
# `win` and `last` to the test. Extra tools the test needs go in `xvfb_tools`,
# another screen than 1024 x 768 in `xvfb_screen` (WxHxDEPTH).
#   xvfb_tools="python3"; source xvfblib.bash
export LC_ALL=C.UTF-8

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in Xvfb xdotool import ${xvfb_tools:-}; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -e "$font" ] || skip "the font package fonts-pc is not installed"

tmp=$(mktemp -d)
xvfb=
game=
wm=
pulse=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# -noreset: a server that resets once its last client has gone (one game
# ended, the next not yet connected) can refuse or stall the next game.
Xvfb -displayfd 5 -screen 0 "${xvfb_screen:-1024x768x24}" -nolisten tcp -noreset \
  5>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || skip "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
# The player's settings and the window's remembered size are not the test's:
# each test has its own, empty until it writes them.
export XDG_CONFIG_HOME=$tmp/config XDG_STATE_HOME=$tmp/state
# Under LeakSanitizer: what the session bus library keeps is not a leak of ours.
# Its report of the suppressions it used would be the game's standard error.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# start_pulse: a PulseAudio server of our own (a null sink, a private socket
# and runtime folder, no session bus) that the game plays into; false when
# pulseaudio is not installed or does not start.
start_pulse() {
  command -v pulseaudio >/dev/null || return 1
  local dir=$tmp/pulse
  mkdir -p "$dir"
  PULSE_RUNTIME_PATH=$dir XDG_RUNTIME_DIR=$dir HOME=$dir pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=false --system=false \
    -L "module-null-sink sink_name=null rate=48000" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" >"$dir/log" 2>&1 &
  pulse=$!
  for _ in $(seq 100); do
    [ -S "$dir/native" ] && break
    sleep 0.05
  done
  [ -S "$dir/native" ] || return 1
  export PULSE_SERVER=unix:$dir/native PULSE_RUNTIME_PATH=$dir SDL_AUDIODRIVER=pulse
}

# start_wm: openbox as the window manager, once it says it runs.
start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

last=
fail() {
  echo "FAIL: $*"
  [ -n "$last" ] && [ -e "$last" ] && cat "$last"
  exit 1
}

# start_game [OPTION...]: the game in its window, focused; `win` is its window.
# Each game opens as a first one would, with no window size kept from the
# game before, unless keep_state=1.
start_game() {
  [ "${keep_state:-0}" = 1 ] || rm -rf "$XDG_STATE_HOME"
  "$vokar" --window "$@" >"$tmp/out" 2>"$tmp/err" &
  game=$!
  # A sanitizer build on a loaded machine can take many seconds to show it.
  # Searched for again and again rather than once with --sync: a search
  # that meets a window as it goes (the last game's) fails with an X error.
  local deadline=$((SECONDS + 30))
  win=
  while [ -z "$win" ]; do
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window appeared; stderr: $(cat "$tmp/err")"
    [ "$SECONDS" -lt "$deadline" ] || fail "no window appeared in 30 s; stderr: $(cat "$tmp/err")"
    win=$(xdotool search --onlyvisible --name '^VOKAR$' 2>/dev/null | head -1) || true
    [ -n "$win" ] || sleep 0.1
  done
  xdotool windowfocus --sync "$win" || fail "cannot focus the window"
}

# shot NAME: the window as cells in $tmp/NAME.txt (read back by `check`)
shot() {
  last=$tmp/$1.txt
  timeout 10 import -window "$win" -depth 8 "ppm:$tmp/$1.ppm" &&
    "$check" "$tmp/$1.ppm" >"$last"
}

# await NAME TEXT [SECONDS]: takes shots until one shows TEXT
await() {
  local tries=$((${3:-10} * 5))
  for _ in $(seq "$tries"); do
    shot "$1" && grep -qF -- "$2" "$last" && return 0
    sleep 0.2
  done
  fail "$1: \"$2\" never appeared"
}

# ends_with_status STATUS SECONDS: the game exits with STATUS, its window
# goes, and it said nothing on standard error
ends_with_status() {
  local status
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "the game is still running after $2 s"
  wait "$game"
  status=$?
  game=
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1; stderr: $(cat "$tmp/err")"
  xdotool search --name '^VOKAR$' >/dev/null && fail "the window outlived the game"
  [ -s "$tmp/err" ] && fail "standard error: $(cat "$tmp/err")"
  return 0
}
ends_with_status_zero() { ends_with_status 0 "$1"; }

# geometry W H X Y: the game's window has that size and place
geometry() {
  local g
  # A size just asked for (xdotool windowsize) reaches the server in a moment.
  for _ in $(seq 30); do
    g=$(xdotool getwindowgeometry "$win")
    grep -q "Geometry: $1x$2\$" <<<"$g" && grep -q "Position: $3,$4 " <<<"$g" && return 0
    sleep 0.1
  done
  fail "window geometry, not $1x$2 at $3,$4: $g"
}

# cells NAME ROW COL TEXT COLOURS: the cells from ROW, COL show TEXT in the
# colour numbers COLOURS (one hex digit a cell, '.' for blank)
cells() {
  local file=$tmp/$1.txt row
  row=$(printf %02d "$2")
  local text colr
  text=$(sed -n "s/^text $row |\(.*\)|\$/\1/p" "$file")
  colr=$(sed -n "s/^colr $row |\(.*\)|\$/\1/p" "$file")
  local got=${text:$(($3 - 1)):${#4}} gotc=${colr:$(($3 - 1)):${#5}}
  [ "$got" == "$4" ] || fail "$1 row $2 col $3: \"$got\", not \"$4\""
  [ "$gotc" == "$5" ] || fail "$1 row $2 col $3: colours \"$gotc\", not \"$5\""
}
