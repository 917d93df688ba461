#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A session in the window recorded with --record, then replayed by the
# simulator: a level-3 deal, a claim, F10 and the farewell. Every screenshot
# is read back cell by cell and must show the glyphs and colours of the
# replay's dump at the same instant; the replay ends with the same status.
#   xvfb_record.sh VOKAR SHOT_CHECK FONT
# Exit 77 (skipped) when the X tools or the font are missing.
set -uo pipefail
vokar=$1
check=$2
font=$3

xvfb_tools=python3
source "$(dirname "$0")/xvfblib.bash"

rec=$tmp/session.script
start_game --mute --record "$rec"

# Each shot is taken once the screen has settled, just before the next key;
# the replay dumps at that key's instant, before it.
await title "PRESS F10 TO EXIT!"
xdotool key F1
await menu "0.quit the game" 3
xdotool type 3
xdotool key Return
await claim "if you want to quit it ,input'-1'" 30
sleep 0.5
shot claim
xdotool type 2
xdotool key Return
await results "my   score is" 20
sleep 0.5
shot results
xdotool key F10
await farewell "NOW . REALY GOODBYE!" 60
sleep 0.5
shot farewell
# A second F10 only ends the farewell's wait.
xdotool key F10
for _ in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
wait "$game"
status=$?
game=
[ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$tmp/err")"
echo "ok: the session ended with status 0"

grep -q '^# A session of vokar, recorded by vokar .* in the window on ' "$rec" ||
  fail "no header in the recording"
grep -q '^clock-read ' "$rec" || fail "the deal's reading of the clock is not recorded"
grep -q '^# The program ended with exit status 0\.$' "$rec" || fail "no end in the recording"
echo "ok: the recording has its header, the clock's reading and its end"

awk '/^press 2$/ && !c++ { print "screen"; print "colors" }
     /^press F10$/ && f++ < 2 { print "screen"; print "colors" }
     { print }' "$rec" >"$tmp/replay.script"
"$vokar" --script "$tmp/replay.script" >"$tmp/replay.out" 2>"$tmp/replay.err"
status=$?
[ "$status" = 0 ] && [ "$(tail -n 1 "$tmp/replay.out")" = "exit 0" ] ||
  fail "the replay: status $status, last line '$(tail -n 1 "$tmp/replay.out")', $(cat "$tmp/replay.err")"
echo "ok: the replay ends as the session did: exit 0"

python3 - "$tmp" <<'PY' || exit 1
import sys

tmp = sys.argv[1]
lines = open(f"{tmp}/replay.out", encoding="utf-8").read().split("\n")
dumps = []  # (text rows, colour rows, cursor) per screen+colors pair
i = 0
while i < len(lines):
    if lines[i].startswith("screen t="):
        text = lines[i + 1:i + 26]
        cursor = tuple(int(v) for v in lines[i + 26].split()[1:3])
        assert lines[i + 27].startswith("colors t="), lines[i + 27]
        colours = lines[i + 28:i + 53]
        dumps.append((text, colours, cursor))
        i += 54
    else:
        i += 1
failed = False
for n, what in enumerate(["claim", "results", "farewell"]):
    shot = {}
    for line in open(f"{tmp}/{what}.txt", encoding="utf-8"):
        parts = line.rstrip("\n").split(" ", 2)
        if parts[0] in ("text", "colr"):
            shot[(parts[0], int(parts[1]))] = parts[2][1:-1]
    text, colours, (crow, ccol) = dumps[n]
    bad = []
    for r in range(25):
        live_t, live_c = shot[("text", r + 1)], shot[("colr", r + 1)]
        for c in range(80):
            want_glyph, want_colour = text[r][c], colours[r][c]
            got_glyph, got_colour = live_t[c], live_c[c]
            if (r + 1, c + 1) == (crow, ccol) and got_glyph == "\u2588" and want_glyph == " ":
                continue  # the number input's cursor, which a dump does not show
            if got_glyph != want_glyph:
                bad.append(f"row {r + 1} col {c + 1}: glyph {got_glyph!r}, replay {want_glyph!r}")
            elif want_glyph != " " and got_colour != want_colour:
                bad.append(f"row {r + 1} col {c + 1}: colour {got_colour}, replay {want_colour}")
    if bad:
        failed = True
        print(f"FAIL: the replayed {what} screen differs from the window's:")
        for b in bad[:20]:
            print("  " + b)
    else:
        print(f"ok: the replayed {what} screen is the window's, cell for cell")
deal = [t for t in dumps[0][0] if t[:3] in ("A= ", "B= ", "C= ", "D= ")]
if len(deal) != 4:
    print("FAIL: no deal on the claim screen")
    failed = True
sys.exit(1 if failed else 0)
PY
echo "PASS"
