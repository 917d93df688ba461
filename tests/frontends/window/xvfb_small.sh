#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A desktop of 640 x 480 under a window manager has no room for the smallest
# window and its title bar: the game starts in full screen, the whole
# picture on the display, and Alt+Enter still gives a window.
#   xvfb_small.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools, the font or openbox are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

xvfb_tools="openbox xprop"
xvfb_screen=640x480x24
source "$(dirname "$0")/xvfblib.bash"

start_wm

echo "== a 640 x 480 desktop: full screen from the start, every row shown"
start_game
await small "picture 640x475 at 0,2: 0 pixels off the map, 0 lit outside" 5
geometry 640 480 0 0
cells small 5 9 "****************** VOKAR.GAM  V2.0 *******************" \
  "cccccccccccccccccc.eeeeeeeee..eeee.ccccccccccccccccccc"
cells small 23 8 "PRESS F10 TO EXIT!" "aaaaa.aaa.aa.aaaaa"
kill -TERM "$game"
ends_with_status 143 5

echo "PASS"
