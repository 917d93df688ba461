#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A whole game in an 80 x 25 tmux pane: the title, F1 to the menu, shrunk
# and grown back, a deal
# played to its results, F10 to the farewell and the end with status 0; the
# terminal as before afterwards.
source "$(dirname "$0")/tmuxlib.bash"

start_pane 80 25
run_game --terminal --mute
expect_screen 'VOKAR\.GAM  V2\.0' 5 "the title screen"
expect_screen 'PRESS F10 TO EXIT!' 2 "the whole title"
[ "$(T display -p -t t '#{alternate_on}')" = 1 ] && pass "the game is on the alternate screen" ||
  fail "not on the alternate screen"
keys F1
expect_screen '^0\.quit the game' 3 "F1 leads to the menu"
expect_screen '^\?$' 2 "the level prompt"
# Shrunk, one line names the size in place of the picture; grown back, all
# of it.
T resize-window -t t -x 60 -y 20
expect_screen '^vokar: the terminal is 60 x 20; make it at least 80 x 25$' 3 "shrunk: the notice"
screen | grep -q 'please choose' && fail "shrunk: a cut-off picture is still shown" ||
  pass "shrunk: no cut-off picture"
T resize-window -t t -x 80 -y 25
menu_whole() {
  [ "$(screen | grep -Ec '^(please choose \(0,1,2,3\):|1\. easy|2\.normal|3\.difficult|0\.quit the game|\?)$')" = 6 ]
}
for ((i = 0; i < 30; i++)); do menu_whole && break; sleep 0.1; done
if menu_whole; then
  pass "grown back: the whole menu"
else
  fail "grown back: the menu is not whole"
  screen | sed 's/^/  | /'
fi
keys 3 Enter
expect_screen '^A= ' 3 "a deal"
expect_screen "^if you want to quit it ,input'-1'" 30 "the claim prompt after the tune"
expect_screen '^\?$' 3 "the claim prompt"
keys 0 Enter
expect_screen '  ways to get it!' 20 "the search reports its count"
expect_screen '^my   score is' 5 "the results"
keys F10
expect_screen 'NOW \. REALY GOODBYE!' 60 "F10 leads to the farewell"
check_end "after the farewell" 0
finish
