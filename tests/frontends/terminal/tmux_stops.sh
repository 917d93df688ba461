#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fatal stop through a claim of 1E38 (the score overflows), the break
# stop through Ctrl+C at a prompt, and a
# terminal of 79 columns refused with "Illegal function call" and one line
# on standard error once the terminal is back.
source "$(dirname "$0")/tmuxlib.bash"

start_pane 80 25
run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "the title"
keys F1
expect_screen '^0\.quit the game' 3 "the menu"
keys 3 Enter
expect_screen "^if you want to quit it ,input'-1'" 30 "the claim prompt"
sleep 0.3
keys 1E38 Enter
expect_screen '^Overflow in module VOKAR    at address [0-9A-F]{4}:[0-9A-F]{4}$' 5 "the overflow report"
expect_screen '^Hit any key to return to system' 5 "the stop waits for a key"
sleep 0.5
keys x
check_end "the fatal stop" 1

run_game --terminal --mute
expect_screen 'PRESS F10 TO EXIT!' 5 "break: the title"
keys F1
expect_screen '^0\.quit the game' 3 "break: the menu"
keys 1 2 C-c
expect_screen '^\? 12\*Break\*$' 3 "Ctrl+C stops with *Break* after the typed text"
expect_screen '^Hit any key to return to system' 3 "the break waits for a key"
sleep 0.5
keys Enter
check_end "the break stop" 130

start_pane 79 25
run_game --terminal --mute
expect_screen '^Illegal function call in module VOKAR    at address' 5 "79 columns refused"
expect_screen '^Hit any key to return to system' 3 "the refusal waits for a key"
sleep 0.5
keys Enter
check_end "a terminal too small" 1
if grep -qx 'vokar: the terminal is 79 x 25; it must be at least 80 x 25' "$WORK/err"; then
  pass "the size notice on standard error"
else
  fail "standard error was: $(cat "$WORK/err")"
fi
finish
