#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Watching a recording: a terminal session recorded in tmux (a level-3 deal,
# a claim, the results, F10 and the farewell) is played back with --replay
# in tmux, at 1x and at 4x. The pane is captured every 20 ms during the
# replay; at each moment the live session was captured (a second after its
# screen settled, half a second before the next key), the replay's capture
# nearest that moment (within 50 ms) must be the live one, character for
# character. The tolerance: the live screen stood for a second before that
# moment and half a second after it, so the replay's screen change may come
# up to a second (a quarter at 4x) early or half a second (an eighth at 4x)
# late. The moments are placed from the replay's own F1 (the menu's first
# capture), which also says when the replay's time 0 was.
# The viewer's keys: digits, F10 and Enter do not reach the game, and Esc
# stops a replay with status 0.
source "$(dirname "$0")/tmuxlib.bash"
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing: skipped"; exit 77; }

rec=$WORK/session.script
start_pane 80 25
run_game --terminal --mute --record "$rec"
expect_screen 'PRESS F10 TO EXIT!' 5 "live: the title"
sleep 1
keys F1
expect_screen '^0\.quit the game' 3 "live: the menu"
sleep 1
keys 3 Enter
expect_screen '^\?$' 30 "live: a level-3 deal and its claim prompt"
sleep 1
screen >"$WORK/live.1"
sleep 0.5
keys 2 Enter
expect_screen '^my   score is' 20 "live: the results"
sleep 1
screen >"$WORK/live.2"
sleep 0.5
keys F10
expect_screen 'NOW \. REALY GOODBYE!' 60 "live: F10 leads to the farewell"
sleep 1
screen >"$WORK/live.3"
sleep 0.5
keys F10
check_end "the live session" 0

# The recorded moments: each capture was taken half a second before the key
# that follows it (the first 2, the first and the second F10).
moments=$(awk -v before=0.5 -f "$(dirname "$0")/../../support/recorded_moments.awk" "$rec")
echo "recorded moments (F1, then the three screens): $moments"

# timeline OUT: captures the pane every 20 ms until the game has ended,
# each as a line "TIME<TAB>the screen with \n escaped".
timeline() {
  python3 - "$SOCKET-$panes" "$WORK/status" "$1" <<'PY'
import os, subprocess, sys, time
socket, status, out = sys.argv[1:4]
end = time.time() + 120
with open(out, "w") as f:
    while time.time() < end and not (os.path.exists(status) and os.path.getsize(status) > 0):
        t = time.time()
        text = subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "capture-pane", "-p", "-t", "t"],
                              capture_output=True, text=True).stdout
        f.write("%.3f\t%s\n" % (t, text.rstrip("\n").replace("\\", "\\\\").replace("\n", "\\n")))
        time.sleep(max(0.0, 0.02 - (time.time() - t)))
PY
}

# compare SPEED TIMELINE: the replay's captures against the live ones.
compare() {
  python3 - "$1" "$2" "$WORK" $moments <<'PY'
import sys
speed, timeline, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
f1, moments = float(sys.argv[4]), [float(m) for m in sys.argv[5:]]
def norm(text):
    return "\n".join(line.rstrip() for line in text.split("\n")).rstrip("\n")
shots = []
for line in open(timeline):
    t, text = line.rstrip("\n").split("\t", 1)
    shots.append((float(t), norm(text.replace("\\n", "\n").replace("\\\\", "\\"))))
menu = [t for t, text in shots if "0.quit the game" in text]
if not menu:
    print("FAIL: %dx: the replay never showed the menu" % speed)
    sys.exit(1)
origin = menu[0] - f1 / speed   # where the recording's time 0 fell
failures = 0
for k, moment in enumerate(moments, 1):
    live = norm(open("%s/live.%d" % (work, k)).read())
    at = origin + moment / speed
    near = min(shots, key=lambda s: abs(s[0] - at))
    match = [t for t, text in shots if text == live]
    # The capture nearest the moment, which the 20 ms polling puts within
    # 50 ms of it, shows the live screen.
    if abs(near[0] - at) <= 0.05 and near[1] == live:
        first = min(match) - at
        print("ok: %dx: screen %d at its recorded moment %.2f s (it showed from %+.2f s)"
              % (speed, k, moment, first))
    else:
        failures += 1
        off = ("shown from %+.2f s" % (min(match) - at)) if match else "never shown"
        print("FAIL: %dx: screen %d at %.2f s differs from the live one (%s); the replay showed:"
              % (speed, k, moment, off))
        print("\n".join("  | " + l for l in near[1].split("\n")))
sys.exit(1 if failures else 0)
PY
}

for speed in 1 4; do
  run_game --terminal --mute --speed "$speed" --replay "$rec"
  timeline "$WORK/timeline.$speed"
  check_end "the replay at ${speed}x" 0
  if compare "$speed" "$WORK/timeline.$speed"; then pass "${speed}x: the live screens at their moments"; else fail "${speed}x: the screens"; fi
done

# The game's keys are the viewer's: F10, digits and Enter change nothing,
# and Esc stops the replay at once with status 0.
run_game --terminal --mute --replay "$rec"
expect_screen '^0\.quit the game' 10 "viewer keys: the menu"
keys F10 1 Enter
sleep 0.5
screen | grep -q '^please choose (0,1,2,3):$' && ! screen | grep -q 'GOODBYE' &&
  pass "F10, 1 and Enter did not reach the game" || { fail "the game took the viewer's keys"; screen | sed 's/^/  | /'; }
keys Escape
check_end "Esc stops the replay" 0

# A file that is not a script is refused before anything is drawn.
printf 'at 1\nreleas a\n' >"$WORK/cut.script"
run_game --terminal --mute --replay "$WORK/cut.script"
check_end "a faulty recording" 2
grep -q "^vokar: .*cut.script: line 2: unknown command 'releas'$" "$WORK/err" &&
  pass "the faulty line named: $(cat "$WORK/err")" || fail "standard error: $(cat "$WORK/err")"
finish
