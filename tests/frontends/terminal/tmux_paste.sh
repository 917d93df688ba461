#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pastes and floods through tmux, which passes pasted bytes on unfiltered: a
# paste holding an end marker and keys after it types them as text; a paste
# start with no end gives the keys back after 2 s; 5,000 digits and Enter
# typed at once all arrive, the Enter included.
source "$(dirname "$0")/tmuxlib.bash"

start_pane 80 25
run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "the title"
keys F1
expect_screen '^0\.quit the game' 3 "the menu"
sleep 0.3
T set-buffer -b evil "$(printf '12\033[201~\r\033[21~3')"
T paste-buffer -p -b evil -t t
expect_screen '^\? 12  \[21~3 ?$' 3 "an end marker inside a paste: what follows is typed text"
sleep 0.5
screen | grep -q 'GOODBYE\|Redo' && fail "the paste steered the game" || pass "no Enter, no F10 obeyed"
keys Escape
sleep 0.3
# A paste that never ends.
T send-keys -t t -H 1b 5b 32 30 30 7e 31
sleep 2.5
keys BSpace 0 Enter
check_end "a paste with no end gives the keys back" 0

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "flood: the title"
keys F1
expect_screen '^0\.quit the game' 3 "flood: the menu"
sleep 0.3
T send-keys -t t -l "$(printf '0%.0s' $(seq 5000))"
keys Enter
check_end "5,000 digits and Enter: the Enter arrives, level 0 ends the game" 0
finish
