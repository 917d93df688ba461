#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Watching a recording in the window: a session recorded with --record (a
# level-3 deal, a claim, the results, F10 and the farewell) is played back
# with --replay at 1x and at 4x, and screenshots taken at the moments the
# live ones were taken (four seconds after the claim and the results
# settled, two seconds before the next key; two seconds into the farewell)
# must show the same cells, glyph and colour. The moments are placed from
# the replay's own F1 (the first shot that shows the menu, which comes up to
# a third of a second late); the tolerance is what the live screens allow:
# the claim and the results stood four seconds before their moment and two
# after, the farewell two either side, and each shot is aimed at the middle,
# so it may be three seconds (three quarters at 4x) early or late, two (a
# half) for the farewell. The viewer's keys (F10, digits, Enter) never
# reach the game, and Esc stops the replay with status 0.
#   xvfb_replay.sh VOKAR SHOT_CHECK FONT
set -uo pipefail
vokar=$1
check=$2
font=$3

xvfb_tools=python3
source "$(dirname "$0")/xvfblib.bash"

rec=$tmp/session.script
start_game --mute --record "$rec"
await title "PRESS F10 TO EXIT!"
sleep 1
xdotool key F1
await menu "0.quit the game" 3
sleep 1
xdotool type 3
xdotool key Return
await claim "if you want to quit it ,input'-1'" 30
sleep 4
shot live.1
sleep 2
xdotool type 2
xdotool key Return
await results "my   score is" 20
sleep 4
shot live.2
sleep 2
f10=$(date +%s.%N)
xdotool key F10
await farewell "NOW . REALY GOODBYE!" 60
# The farewell stands five seconds and ends the game by itself.
sleep 2
shot3=$(date +%s.%N)
shot live.3
ends_with_status_zero 10
echo "ok: the live session ended with status 0"

# The moments of the shots: two seconds before the first 2 and the first
# F10, and the farewell's as long after that F10 as it was taken.
read -r f1 m1 m2 _ <<<"$(awk -v before=2 -f "$(dirname "$0")/../../support/recorded_moments.awk" "$rec")"
m3=$(python3 -c "print($m2 + 2 + $shot3 - $f10)")
echo "recorded moments: F1 $f1, the screens $m1 $m2 $m3"

# same A B: the two shots show the same cells (the number input's cursor,
# which blinks, aside).
same() {
  python3 - "$tmp/$1.txt" "$tmp/$2.txt" <<'PY'
import sys
def cells(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        parts = line.rstrip("\n").split(" ", 2)
        if parts[0] in ("text", "colr"):
            rows[(parts[0], int(parts[1]))] = parts[2][1:-1]
    return rows
a, b = cells(sys.argv[1]), cells(sys.argv[2])
bad = []
for r in range(1, 26):
    for c in range(80):
        ga, gb = a[("text", r)][c], b[("text", r)][c]
        if {ga, gb} == {" ", "\u2588"}:
            continue
        if ga != gb or (ga != " " and a[("colr", r)][c] != b[("colr", r)][c]):
            bad.append("row %d col %d: %r/%s against %r/%s" % (r, c + 1, ga, a[("colr", r)][c], gb, b[("colr", r)][c]))
for line in bad[:10]:
    print("  " + line)
sys.exit(1 if bad else 0)
PY
}

for speed in 1 4; do
  start_game --mute --speed "$speed" --replay "$rec"
  await replay.menu "0.quit the game" 10
  # The shot that first showed the menu was taken within a shot's time of F1.
  origin=$(python3 -c "import time; print(time.time() - $f1 / $speed)")
  n=0
  for m in $m1 $m2 $m3; do
    n=$((n + 1))
    # Aimed at the middle of the stretch the live screen stood: a second
    # (a quarter at 4x) before the moment for the first two; at the moment
    # for the farewell, which stood from two seconds before it to two after.
    aim=$m
    [ "$n" -lt 3 ] && aim=$(python3 -c "print($m - 1)")
    python3 -c "import time; time.sleep(max(0, $origin + $aim / $speed - time.time()))"
    shot "replay.$speed.$n"
    if same "live.$n" "replay.$speed.$n"; then
      echo "ok: ${speed}x: screen $n at its recorded moment"
    else
      fail "${speed}x: screen $n differs from the live one"
    fi
  done
  ends_with_status_zero $((30 / speed + 5))
  echo "ok: the replay at ${speed}x ended with status 0"
done

# The game's keys are the viewer's; Esc stops the replay.
start_game --mute --replay "$rec"
await viewer.menu "0.quit the game" 10
xdotool key F10 1 Return
sleep 0.5
shot viewer.keys
grep -q "GOODBYE" "$last" && fail "F10 reached the game"
grep -qF "please choose (0,1,2,3):" "$last" || fail "the menu is gone"
echo "ok: F10, 1 and Enter did not reach the game"
xdotool key Escape
ends_with_status_zero 5
echo "ok: Esc stopped the replay with status 0"
# Readers of the recording that fail never freeze the window: a FIFO with no
# reader, a reader that takes nothing (600 keys fill its pipe), one that
# goes away after 300 bytes. F10 still ends the game; the loss is told once
# on standard error, and the status is 1.
# lost WHAT REASON [KEYS]
lost() {
  start_game --mute --record "$tmp/fifo"
  await "$1.title" "PRESS F10 TO EXIT!" 10
  xdotool key F1
  await "$1.menu" "0.quit the game" 3
  [ -n "${3:-}" ] && xdotool type --delay 1 "$(printf '1%.0s' $(seq "$3"))" && xdotool key Escape
  # F10 at the prompt acts once the prompt has its number.
  xdotool key F10 1 Return
  await "$1.farewell" "NOW . REALY GOODBYE!" 60
  xdotool key F10
  for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "$1: the game is still running"
  wait "$game"
  local status=$?
  game=
  [ "$status" = 1 ] || fail "$1: exit status $status, not 1"
  [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "^vokar: cannot write the recording '.*': $2\$" "$tmp/err" ||
    fail "$1: standard error: $(cat "$tmp/err")"
  echo "ok: $1: the game went on to its end, status 1: $(cat "$tmp/err")"
  rm -f "$tmp/fifo"
}
mkfifo "$tmp/fifo"
lost "a FIFO with no reader" "no reader"
mkfifo "$tmp/fifo"
# The reader's pipe is made small (4 KiB), so that a few hundred keys fill it.
python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
time.sleep(120)' "$tmp/fifo" &
holder=$!
sleep 0.5
lost "a reader that takes nothing" "the reader is not reading (waited 1000 ms)" 600
kill "$holder" 2>/dev/null
mkfifo "$tmp/fifo"
head -c 300 "$tmp/fifo" >/dev/null &
lost "a reader that goes away" "the reader went away" 200
echo "PASS"
