#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ends from outside: SIGTERM, SIGHUP, SIGINT and every other signal that ends
# a program by default end the game in order with 128 + the signal, and the
# terminal is as before each time; SIGTSTP gives
# the terminal back until the game is continued, which redraws it whole; a
# fault (SIGSEGV, SIGABRT) still gives the terminal back before the death.
source "$(dirname "$0")/tmuxlib.bash"

start_pane 80 25
keys "ulimit -c 0" Enter

run_game --terminal --mute
expect_screen 'VOKAR\.GAM  V2\.0' 5 "TERM: the title"
kill -TERM "$(cat "$WORK/pid")"
check_end "SIGTERM on the title" 143

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "HUP: the title"
keys F1
expect_screen '^0\.quit the game' 3 "HUP: the menu"
kill -HUP "$(cat "$WORK/pid")"
check_end "SIGHUP in the menu" 129

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "INT: the title"
keys F1
expect_screen '^0\.quit the game' 3 "INT: the menu"
keys 3 Enter
expect_screen '^A= ' 3 "INT: a deal"
keys 1 2
kill -INT "$(cat "$WORK/pid")"
check_end "SIGINT during a deal" 130

# The other signals whose default is to end a program end it the same way.
for sig in QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ RTMIN; do
  run_game --terminal --mute
  expect_screen 'PRESS F10 TO EXIT!' 5 "$sig: the title"
  kill -s "$sig" "$(cat "$WORK/pid")"
  check_end "SIG$sig on the title" $((128 + $(kill -l "$sig")))
done

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "TSTP: the title"
keys F1
expect_screen '^0\.quit the game' 3 "TSTP: the menu"
kill -TSTP "$(cat "$WORK/pid")"
if wait_for 'Stopped' 5 && [ "$(T display -p -t t '#{alternate_on},#{cursor_flag}')" = "0,1" ]; then
  pass "SIGTSTP gives the screen back"
else
  fail "SIGTSTP: the screen was not given back: $(modes)"
  screen | sed 's/^/  | /'
fi
keys "clear; echo BEFORE-THE-GAME; stty -a > $WORK/stty.stopped" Enter
wait_for 'BEFORE-THE-GAME' 5
sleep 0.3
diff -q "$WORK/stty.before" "$WORK/stty.stopped" >/dev/null && pass "SIGTSTP: stty -a as before" ||
  fail "SIGTSTP: stty -a differs while stopped"
# The shell has run the rest of the command line when the game stopped:
# continue it with a line that records the status afresh.
screen > "$WORK/screen.before"
rm -f "$WORK/status" "$WORK/stty.after"
keys "fg; echo \$? > $WORK/status; stty -a > $WORK/stty.after" Enter
expect_screen '^0\.quit the game' 5 "continued: the menu drawn again"
screen | grep -q '^please choose' && pass "continued: the whole screen is back" ||
  fail "continued: the top of the menu is missing"
keys 0 Enter
check_end "quit from the menu after a stop" 0
# A sanitizer build would report the fault itself and exit 1; here the
# fault is to end the program as it would without us.
GAME_ENV="env ASAN_OPTIONS=handle_segv=0" run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "SEGV: the title"
kill -SEGV "$(cat "$WORK/pid")"
check_end "a segmentation fault" 139

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "ABRT: the title"
keys F1
expect_screen '^0\.quit the game' 3 "ABRT: the menu"
kill -ABRT "$(cat "$WORK/pid")"
check_end "an abort" 134
finish
