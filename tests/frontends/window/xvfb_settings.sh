#!/usr/bin/env bash
# The settings file and the window's remembered size, in the window on a
# virtual X server with no window manager.
#   xvfb_settings.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools or the font are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

source "$(dirname "$0")/xvfblib.bash"
conf=$XDG_CONFIG_HOME/vokar/vokar.conf
state=$XDG_STATE_HOME/vokar/window

# quit: SIGTERM, and the game ends with 143
quit() {
  kill -TERM "$game"
  wait "$game"
  local status=$?
  game=
  [ "$status" -eq 143 ] || fail "exit status $status, not 143; stderr: $(cat "$tmp/err")"
}

echo "== fullscreen = yes in the settings file; a bad line warns once, its setting at its default"
mkdir -p "$(dirname "$conf")"
printf '# mine\nfullscreen = yes\nvolume = loud\n' >"$conf"
start_game
geometry 1024 768 0 0
await full "PRESS F10 TO EXIT!" 5
quit
want="vokar: $conf:3: 'volume' wants a whole number from 0 to 100, not 'loud'; volume keeps its default (60)"
[ "$(cat "$tmp/err")" == "$want" ] || fail "standard error: $(cat "$tmp/err")"
[ -e "$XDG_STATE_HOME" ] && fail "the state folder was made though nothing changed"

echo "== the command line wins: --fullscreen against fullscreen = no"
printf 'fullscreen = no\n' >"$conf"
start_game --fullscreen
geometry 1024 768 0 0
quit
[ -s "$tmp/err" ] && fail "standard error: $(cat "$tmp/err")"

echo "== resized to 1000 x 700, the next start opens at that size"
rm -f "$conf"
start_game
geometry 640 480 192 144
xdotool windowsize "$win" 1000 700
geometry 1000 700 192 144
quit
[ -s "$state" ] || fail "no $state after the window was resized"
grep -qx 'width = 1000' "$state" && grep -qx 'height = 700' "$state" &&
  grep -qx 'fullscreen = no' "$state" || fail "$state holds: $(cat "$state")"
keep_state=1 start_game
geometry 1000 700 12 34
before=$(stat -c %Y.%i "$state")
quit
[ "$(stat -c %Y.%i "$state")" == "$before" ] || fail "$state was written though nothing changed"

echo "== left in full screen, the next start is full screen, and back gives 1000 x 700"
keep_state=1 start_game
xdotool keydown alt key Return keyup alt
geometry 1024 768 0 0
quit
grep -qx 'fullscreen = yes' "$state" && grep -qx 'width = 1000' "$state" ||
  fail "$state holds: $(cat "$state")"
keep_state=1 start_game
geometry 1024 768 0 0
xdotool keydown alt key Return keyup alt
geometry 1000 700 12 34
quit
grep -qx 'fullscreen = no' "$state" || fail "$state holds: $(cat "$state")"
echo "PASS"
