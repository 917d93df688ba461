#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kitty keyboard protocol against a scripted terminal on a pty: the
# start-up query, the flags pushed and popped, Shift alone ending the title's
# wait, press and release events, and the plain CR that some versions send
# again when Enter is released taken as no key. And a terminal without the
# protocol: nothing pushed, and the beep as the terminal's bell.
set -euo pipefail
VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing: skipped"; exit 77; }
support=$(cd "$(dirname "$0")/../../support" && pwd)
PYTHONPATH="$support${PYTHONPATH:+:$PYTHONPATH}" exec python3 - "$VOKAR" <<'PY'
import os, sys
from ptyterminal import Checks
from ptygame import Game, kitty_key

vokar = sys.argv[1]
check = Checks()

def Terminal(kitty):
    """The game on a pty that answers the start-up queries, with or without
    the kitty protocol."""
    return Game(vokar, kitty=kitty, env=dict(os.environ, TERM="xterm-256color"))

# --- a terminal with the protocol
t = Terminal(kitty=True)
check(t.wait_for(b"VOKAR.GAM  V2.0", 5), "kitty: the title is drawn")
check(b"\x1b[>15u" in t.out, "kitty: the keyboard flags are pushed")
start = len(t.out)
t.pump(0.5)
check(b"please choose" not in t.text(), "kitty: the title waits")
press, release = kitty_key(57441, 2)   # left Shift alone
t.send(press)
check(t.wait_for(b"please choose", 3), "kitty: Shift alone ends the title's wait")
t.send(release)
t.pump(0.3)
for code in (51,):                     # the level: 3
    p, r = kitty_key(code)
    t.send(p + r)
p, r = kitty_key(13)
t.send(p + r + b"\r")                  # Enter, its release, and the CR sent again
check(t.wait_for(b"if you want to quit it", 30), "kitty: the level is taken, a deal runs")
t.pump(1.5)
check(b"I have" not in t.text(), "kitty: the CR after Enter's release typed no Enter")
for code in (45, 49):                  # -1: quit
    p, r = kitty_key(code)
    t.send(p + r)
p, r = kitty_key(13)
t.send(p + r + b"\r")
status = t.end(40)
check(status == 0, "kitty: the game ends with status 0 (got %d)" % status)
pop = t.out.rfind(b"\x1b[<u")
leave = t.out.rfind(b"\x1b[?1049l")
check(pop != -1 and leave != -1 and pop < leave, "kitty: the flags are popped before the main screen returns")

# --- a terminal without it
t = Terminal(kitty=False)
check(t.wait_for(b"VOKAR.GAM  V2.0", 5), "legacy: the title is drawn")
check(b"\x1b[>" not in t.out, "legacy: no keyboard flags pushed")
t.send(b"\x1bOP")                      # F1
check(t.wait_for(b"0.quit the game", 5), "legacy: F1 leads to the menu")
t.pump(0.3)
check(b"\x07" not in t.out, "legacy: no bell yet")
t.send(b"\x1b[A")                      # Up at the prompt beeps; silent here, so BEL
t.pump(0.5)
check(b"\x07" in t.out, "legacy: the beep rings the terminal's bell without sound")
t.send(b"\x1b[21~\r")                  # F10, acted on once the input is done
check(t.wait_for(b"REALY GOODBYE!", 10), "legacy: F10 leads to the farewell")
status = t.end(15)
check(status == 0, "legacy: the game ends with status 0 (got %d)" % status)
check(b"\x1b[<u" not in t.out, "legacy: nothing popped")

check.exit()
PY
