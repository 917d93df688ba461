#!/usr/bin/env bash
# A session in the terminal recorded with --record and replayed by the
# simulator: a level-3 deal, a claim, F10 and the farewell. The replay must
# show, cell for cell, the screens the terminal showed, deal the same
# numbers and end with the same status.
source "$(dirname "$0")/tmuxlib.bash"

rec=$WORK/session.script
start_pane 80 25
run_game --terminal --mute --record "$rec"
expect_screen 'PRESS F10 TO EXIT!' 5 "the title"
keys F1
expect_screen '^0\.quit the game' 3 "the menu"
keys 3 Enter
expect_screen "^if you want to quit it ,input'-1'" 30 "a level-3 deal and its claim prompt"
expect_screen '^\?$' 3 "the claim prompt"
# Each screen is taken once it has settled, just before the next key; the
# replay dumps at that key's instant, before it.
sleep 0.5
screen > "$WORK/live.claim"
keys 2 Enter
expect_screen '^my   score is' 20 "the results"
sleep 0.5
screen > "$WORK/live.results"
keys F10
expect_screen 'NOW \. REALY GOODBYE!' 60 "F10 leads to the farewell"
sleep 0.5
screen > "$WORK/live.farewell"
# A second F10 only ends the farewell's wait.
keys F10
check_end "after the farewell" 0

grep -q '^# A session of vokar, recorded by vokar .* in the terminal on ' "$rec" &&
  pass "the recording says what made it and when" || fail "no header in the recording"
grep -q '^clock-read ' "$rec" && pass "the deal's reading of the clock is recorded" ||
  fail "no clock-read line"
grep -q '^# The program ended with exit status 0\.$' "$rec" && grep -q '^# |.*REALY GOODBYE!' "$rec" &&
  pass "the last lines show the last screen and the status" || fail "no final screen in the recording"

# The replay: a screen dump before the first 2, the first and the second F10.
awk '/^press 2$/ && !c++ { print "screen" }
     /^press F10$/ && f++ < 2 { print "screen" }
     { print }' "$rec" >"$WORK/replay.script"
status=0
"$VOKAR" --script "$WORK/replay.script" >"$WORK/replay.out" 2>"$WORK/replay.err" || status=$?
[ "$status" = 0 ] && [ "$(tail -n 1 "$WORK/replay.out")" = "exit 0" ] &&
  pass "the replay ends as the session did: exit 0" ||
  fail "the replay: status $status, last line '$(tail -n 1 "$WORK/replay.out")', $(cat "$WORK/replay.err")"

n=0
for what in claim results farewell; do
  n=$((n + 1))
  # The n-th dump's 25 rows, without trailing blanks as tmux gives them.
  awk -v n="$n" '/^screen t=/ { d++; r = 0; next } d == n && r < 25 { r++; print }' \
    "$WORK/replay.out" | sed 's/ *$//' >"$WORK/replay.$what"
  sed 's/ *$//' "$WORK/live.$what" | head -n 25 >"$WORK/live.$what.rows"
  if [ "$(wc -l <"$WORK/replay.$what")" = 25 ] && diff -u "$WORK/live.$what.rows" "$WORK/replay.$what" >"$WORK/diff.$what"; then
    pass "the replayed $what screen is the live one, cell for cell"
  else
    fail "the replayed $what screen differs from the live one:"
    sed 's/^/  | /' "$WORK/diff.$what"
  fi
done
grep -q '^A= ' "$WORK/live.claim" && pass "the compared screens hold the deal" || fail "no deal on the claim screen"

# An end from outside is recorded, and the replay ends the same way.
run_game --terminal --mute --record "$rec"
expect_screen 'PRESS F10 TO EXIT!' 5 "SIGTERM: the title"
keys F1
expect_screen '^0\.quit the game' 3 "SIGTERM: the menu"
kill -TERM "$(cat "$WORK/pid")"
check_end "SIGTERM in the menu" 143
grep -q '^quit 143$' "$rec" && pass "SIGTERM: the recording ends with quit 143" ||
  fail "SIGTERM: no quit in the recording"
status=0
"$VOKAR" --script "$rec" >"$WORK/replay.out" 2>&1 || status=$?
[ "$status" = 143 ] && [ "$(tail -n 1 "$WORK/replay.out")" = "exit 143" ] &&
  pass "SIGTERM: the replay exits 143 too" || fail "SIGTERM: the replay exits $status"

# A terminal too small refuses the game's screen; the replay refuses it too.
start_pane 79 25
run_game --terminal --mute --record "$rec"
expect_screen '^Illegal function call in module VOKAR    at address' 5 "79 columns refused"
sleep 0.5
keys Enter
check_end "a terminal too small" 1
grep -q '^game-mode off$' "$rec" && pass "the refusal is recorded" || fail "no game-mode off"
status=0
"$VOKAR" --script "$rec" >"$WORK/replay.out" 2>&1 || status=$?
[ "$status" = 1 ] && [ "$(tail -n 1 "$WORK/replay.out")" = "exit 1" ] &&
  pass "the replay stops the same way: exit 1" || fail "the small terminal's replay exits $status"
start_pane 80 25

# A path that can never take a recording (a folder, a missing folder) is
# refused before the game: one line naming it and why, exit status 2.
for target in "$WORK" /nonexistent/dir/x.script; do
  run_game --terminal --mute --record "$target"
  check_end "with --record $target" 2
  if [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "^vokar: cannot write the recording '$target': " "$WORK/err"; then
    pass "with --record $target: one line on standard error: $(cat "$WORK/err")"
  else
    fail "with --record $target: standard error: $(cat "$WORK/err")"
  fi
done

# A file that takes nothing (a full disk) loses the recording, not the game:
# said once after the game, and the status is not a success.
run_game --terminal --mute --record /dev/full
expect_screen 'PRESS F10 TO EXIT!' 5 "with --record /dev/full: the title"
keys F1
expect_screen '^0\.quit the game' 3 "with --record /dev/full: the menu"
keys 0 Enter
check_end "with --record /dev/full" 1
if [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "^vokar: cannot write the recording '/dev/full': No space left on device$" "$WORK/err"; then
  pass "with --record /dev/full: one line on standard error: $(cat "$WORK/err")"
else
  fail "with --record /dev/full: standard error: $(cat "$WORK/err")"
fi
finish
