#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the game in its window on a virtual X server, with keys from xdotool,
# and reads every screenshot back cell by cell against the glyph atlas.
#   xvfb_game.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools or the font are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

source "$(dirname "$0")/xvfblib.bash"

# inked NAME ROW COL TEXT DIGIT: TEXT in one colour number
inked() {
  local ink=${4//[^ ]/$5}
  cells "$1" "$2" "$3" "$4" "${ink// /.}"
}

background() {
  grep -qx "bg $2" "$tmp/$1.txt" || fail "$1: background $(head -1 "$tmp/$1.txt"), not $2"
}


echo "== the title, Shift alone, a level, a deal, F10, the farewell"
start_game
await title "VOKAR.GAM"
background title 0000aa
cells title 5 9 "****************** VOKAR.GAM  V2.0 *******************" \
  "cccccccccccccccccc.eeeeeeeee..eeee.ccccccccccccccccccc"
cells title 12 16 "+.-.*./ & ()" "fffffff.c.ff"
cells title 13 19 "TO GET      24" "cc.ccc......aa"
cells title 14 6 "RULES: 1." "bbbbbb.bb"
cells title 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
cells title 24 1 "        " "........"
# Shift alone ends the wait and types nothing.
xdotool keydown Shift_L
xdotool keyup Shift_L
await menu "please choose (0,1,2,3):" 3
cells menu 1 1 "please choose (0,1,2,3):" "cccccc.cccccc.cccccccccc"
cells menu 5 1 "0.quit the game" "cccccc.ccc.cccc"
# The prompt in green, and the input cursor inverting the next cell in green.
cells menu 10 1 "? █ " "2.2."
xdotool type 3
xdotool key Return
await deal "D=" 5
for row in 11 12 13 14; do
  grep -qE "^text $row \|[ABCD]= [1-8] +\|" "$tmp/deal.txt" ||
    fail "deal row $row: $(grep "^text $row " "$tmp/deal.txt")"
done
cells deal 11 1 "A= " "22."
cells deal 14 1 "D= " "22."
await prompts "if you want to quit it ,input'-1'" 20
inked prompts 15 1 "do you have any way to get it?" 4
inked prompts 16 1 "input your number of ways!" 4
cells prompts 18 1 "? █" "4.4"
xdotool type 0
xdotool key Return
await results "ways to get it!" 10
# However many matches scrolled by, the count and both scores stand below them.
grep -qE '^text .. \|I have +\|$' "$last" || fail "results: no \"I have\""
grep -qE '^text .. \|my   score is [0-9]+ +\|$' "$last" || fail "results: no computer's score"
grep -qE '^colr .. \|66666666666' "$last" || grep -qE '^text .. \|Try  your BEST!!! +\|$' "$last" ||
  fail "results: neither the heading nor a match line in brown"
# F10 during the half song: the farewell follows once the tune is done.
xdotool key F10
await farewell "THANK YOU USE IT." 30
background farewell 0000aa
inked farewell 10 2 " IF YOU WNAT TO KNOW HOW IT BE EDITED,PLEASE FIND THE FILE NAMED AS VOKAR" a
inked farewell 12 33 "THANK YOU USE IT." a
inked farewell 14 30 "NOW . REALY GOODBYE!" a
ends_with_status_zero 10

echo "== F1 during the title's wait, then 0 ends the game"
start_game
await title "PRESS F10 TO EXIT!"
xdotool key F1
await menu "0.quit the game" 3
cells menu 10 1 "? █ " "2.2."
xdotool type 0
xdotool key Return
ends_with_status_zero 5

echo "== a German layout: a dead key composes, and a key it does not compose with types itself"
if command -v setxkbmap >/dev/null; then
  start_game
  await title "PRESS F10 TO EXIT!"
  xdotool key F1
  await menu "0.quit the game" 3
  setxkbmap de
  xdotool key dead_acute e dead_acute comma dead_acute x
  setxkbmap us
  await deadkeys "? é,x█" 3
  cells deadkeys 10 1 "? é,x█" "2.2222"
  kill -TERM "$game"
  ends_with_status 143 5
else
  echo "(skipped: setxkbmap is not installed)"
fi

echo "== a digit during the title's wait is the level input's first key"
start_game
await title "PRESS F10 TO EXIT!"
xdotool type 0
await menu "0.quit the game" 3
cells menu 10 1 "? 0█" "2.22"
xdotool key Return
ends_with_status_zero 5

echo "== resized to 1000 x 700 the picture fills the height, every pixel where its cell puts it"
start_game
await title "PRESS F10 TO EXIT!"
xdotool windowmove "$win" 0 0 windowsize "$win" 1000 700
await resized "picture 960x700 at 20,0: 0 pixels off the map, 0 lit outside" 5
cells resized 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"

echo "== Alt+Enter in the title's wait: full screen and back, and the wait goes on"
xdotool keydown alt key Return keyup alt
await fullscreen "picture 960x750 at 32,9: 0 pixels off the map, 0 lit outside" 5
cells fullscreen 5 9 "****************** VOKAR.GAM  V2.0 *******************" \
  "cccccccccccccccccc.eeeeeeeee..eeee.ccccccccccccccccccc"
xdotool keydown alt key Return keyup alt
await windowed "picture 960x700 at 20,0: 0 pixels off the map, 0 lit outside" 5
cells windowed 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
# A lone Alt is a key of the game: it ends the wait.
xdotool keydown alt keyup alt
await menu "0.quit the game" 3
echo "== SIGTERM in the menu's wait: status 143, the window closed"
kill -TERM "$game"
ends_with_status 143 5

echo "== SIGINT in the title's wait: status 130, the window closed"
start_game
await title "PRESS F10 TO EXIT!"
kill -INT "$game"
ends_with_status 130 5


echo "== no window manager: --fullscreen covers the display from its first frame"
start_game --fullscreen
geometry 1024 768 0 0
await nowmfull "picture 960x750 at 32,9: 0 pixels off the map, 0 lit outside" 5
cells nowmfull 5 9 "****************** VOKAR.GAM  V2.0 *******************" \
  "cccccccccccccccccc.eeeeeeeee..eeee.ccccccccccccccccccc"
cells nowmfull 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
xdotool keydown alt key Return keyup alt
await nowmback "picture 640x475 at 0,2: 0 pixels off the map, 0 lit outside" 5
geometry 640 480 192 144

echo "== no window manager: shrunk to 320 x 200, the window is set back to 640 x 480"
xdotool windowsize "$win" 320 200
for _ in $(seq 50); do
  xdotool getwindowgeometry "$win" | grep -q "Geometry: 640x480" && break
  sleep 0.1
done
geometry 640 480 192 144
await shrunk "picture 640x475 at 0,2: 0 pixels off the map, 0 lit outside" 5
cells shrunk 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
kill -TERM "$game"
ends_with_status 143 5

echo "== the window destroyed by another client ends the game as closing it does"
start_game
await title "PRESS F10 TO EXIT!"
xdotool windowclose "$win"
ends_with_status_zero 5

echo "== an unreachable display: one line that names it, status 1"
n=99
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
DISPLAY=:$n "$vokar" --window >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "unreachable display: status $status"
[ "$(cat "$tmp/err")" == "vokar: cannot open display ':$n'" ] ||
  fail "unreachable display said: $(cat "$tmp/err")"

echo "== under a window manager: Alt+Enter to full screen and back in the title's wait"
if command -v openbox >/dev/null && command -v xprop >/dev/null; then
  start_wm
  start_game
  await wmtitle "PRESS F10 TO EXIT!"
  xdotool keydown alt key Return keyup alt
  await wmfull "picture 960x750 at 32,9: 0 pixels off the map, 0 lit outside" 5
  xdotool keydown alt key Return keyup alt
  await wmback "picture 640x475 at 0,2: 0 pixels off the map, 0 lit outside" 5
  cells wmback 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
  kill -TERM "$game"
  ends_with_status 143 5
  echo "== under a window manager: --fullscreen covers the display"
  start_game --fullscreen
  await wmstart "picture 960x750 at 32,9: 0 pixels off the map, 0 lit outside" 5
  geometry 1024 768 0 0
  kill -TERM "$game"
  ends_with_status 143 5
else
  echo "(skipped: openbox or xprop is not installed)"
fi

echo "PASS"
