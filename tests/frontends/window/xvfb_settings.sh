#!/usr/bin/env bash
# The settings file and the window's remembered size, in the window on a
# virtual X server with no window manager.
#   xvfb_settings.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools or the font are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

xvfb_tools="python3"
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
echo "== volume in the settings file, and --volume over it, as the disk audio driver records it"
# peak_of NAME VOLUME_LINE [OPTION...]: NAME is set to the loudest sample of
# a deal's first two seconds of tune, with VOLUME_LINE as the settings file
peak_of() {
  local name=$1
  printf '%s\n' "$2" >"$conf"
  shift 2
  rm -f "$tmp/audio.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/audio.raw start_game "$@"
  xdotool key F1
  await level "0.quit the game" 5
  xdotool type 1
  xdotool key Return
  await dealt "D=" 5
  sleep 2
  quit
  [ -s "$tmp/err" ] && fail "standard error: $(cat "$tmp/err")"
  printf -v "$name" %s "$(python3 -c 'import array, sys
data = open(sys.argv[1], "rb").read()
print(max(map(abs, array.array("h", data[: len(data) // 2 * 2])), default=0))' "$tmp/audio.raw")"
}
peak_of quiet "volume = 10"
peak_of loud "volume = 100"
peak_of over "volume = 10" --volume 100
echo "peaks: volume = 10: $quiet, volume = 100: $loud, volume = 10 with --volume 100: $over"
[ "$loud" -gt 1000 ] || fail "volume = 100 played no tune (peak $loud)"
[ $((quiet * 20)) -lt "$loud" ] || fail "volume = 10 is not quieter than volume = 100"
[ $((over * 10)) -ge $((loud * 9)) ] && [ $((over * 9)) -le $((loud * 10)) ] ||
  fail "--volume 100 over volume = 10 gave a peak of $over, not that of volume = 100"
echo "PASS"
