#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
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
# Readers that fail never freeze the game: a FIFO with no reader, a reader
# that takes nothing (a flood of keys fills its pipe), and one that
# goes away after 300 bytes. F10 still ends the game, the loss is told once
# after it, and the status is 1.
lost() {  # lost WHAT REASON
  if [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "^vokar: cannot write the recording '.*': $2\$" "$WORK/err"; then
    pass "$1: one line on standard error: $(cat "$WORK/err")"
  else
    fail "$1: standard error: $(cat "$WORK/err")"
  fi
}
play_to_the_end() {  # play_to_the_end WHAT [FLOOD]
  expect_screen 'PRESS F10 TO EXIT!' 5 "$1: the title"
  keys F1
  expect_screen '^0\.quit the game' 3 "$1: the menu"
  if [ -n "${2:-}" ]; then
    T send-keys -t t -l "$(printf '1%.0s' $(seq "$2"))"
    sleep 1
    keys Escape
    # Apart, or Esc and F10's sequence would read as Alt+F10.
    sleep 0.5
  fi
  # F10 at the prompt acts once the prompt has its number.
  keys F10 1 Enter
  expect_screen 'NOW \. REALY GOODBYE!' 60 "$1: F10 leads to the farewell"
  keys F10
  check_end "$1" 1
}
mkfifo "$WORK/none" "$WORK/stops" "$WORK/gone"
run_game --terminal --mute --record "$WORK/none"
play_to_the_end "a FIFO with no reader"
lost "a FIFO with no reader" "no reader"

# The reader's pipe is made small (4 KiB), so that a few hundred keys fill it.
python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
time.sleep(120)' "$WORK/stops" &
holder=$!
sleep 0.5
run_game --terminal --mute --record "$WORK/stops"
play_to_the_end "a reader that takes nothing" 1000
lost "a reader that takes nothing" "the reader is not reading (waited 1000 ms)"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null || true

head -c 300 "$WORK/gone" >/dev/null &
run_game --terminal --mute --record "$WORK/gone"
play_to_the_end "a reader that goes away" 500
lost "a reader that goes away" "the reader went away"

# A full disk in the middle of the game: the file is cut at its last whole
# line, and it replays to that point. A tmpfs of 32 KiB is the disk (only
# where this test may mount one).
mkdir -p "$WORK/small"
if mount -t tmpfs -o size=32k tmpfs "$WORK/small" 2>/dev/null; then
  run_game --terminal --mute --record "$WORK/small/x.script"
  play_to_the_end "a disk that fills" 3000
  lost "a disk that fills" "No space left on device"
  grep -q '^press F1$' "$WORK/small/x.script" && ! grep -q '^# The program ended' "$WORK/small/x.script" &&
    pass "a disk that fills: the file was cut in the middle of the game" || fail "a disk that fills: not cut mid-game"
  [ "$(tail -c 1 "$WORK/small/x.script" | od -An -c | tr -d ' ')" = '\n' ] &&
    pass "a disk that fills: the file ends with a whole line" || fail "a disk that fills: a cut line"
  out=$("$VOKAR" --script "$WORK/small/x.script" 2>&1 | tail -n 1)
  [[ "$out" == "waiting t="* ]] && pass "a disk that fills: the cut file replays to its cut ($out)" ||
    fail "a disk that fills: the replay of the cut file: $out"
  umount "$WORK/small"
else
  echo "(no tmpfs can be mounted here: the full disk is left to /dev/full above)"
fi
finish
