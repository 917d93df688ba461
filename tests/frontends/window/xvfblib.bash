# What the window's Xvfb tests share: the skip, a private X server with the
# game's environment, the clean-up and the failure report. Source it after
# setting `vokar`, `check` and `font`; it leaves DISPLAY, `tmp`, `game`, `wm`,
# `win` and `last` to the test. Extra tools the test needs go in `xvfb_tools`.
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

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || skip "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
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

last=
fail() {
  echo "FAIL: $*"
  [ -n "$last" ] && [ -e "$last" ] && cat "$last"
  exit 1
}

# start_game [OPTION...]: the game in its window, focused; `win` is its window.
start_game() {
  "$vokar" --window "$@" >"$tmp/out" 2>"$tmp/err" &
  game=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^VOKAR$' | head -1)
  [ -n "$win" ] || fail "no window appeared; stderr: $(cat "$tmp/err")"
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
