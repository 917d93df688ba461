# SPDX-License-Identifier: MIT
"""How closely `vokar --replay` keeps a recording's time, over a whole
level-1 game in the terminal.

A level-1 game (F1, level 1 typed as 01, two deals with their whole song, a
claim of 0 typed as 0000, then -1 typed as -001, the verdict and the
farewell to the end) is played on an 80 x 25
pty with --record, each key at a prompt half a second after the last; then
the recording is watched with --replay on the same kind of pty, at 1x and at
4x. Every key typed at a prompt shows its echo on the screen. For each such
key, when its echo came in the replay less its recorded time (divided by
the speed):

- from the replay's start (the moment the program was started), which holds
  the program's start-up and the echo's own latency (a frame, the pty);
- from the replay's first output, which takes the start-up away.

Medians and worst cases of the absolute errors are printed, in milliseconds.
The live session's own echoes are not the reference: on this scripted pty
the live terminal frontend shows a typed key's echo late (see the note of
the replay issue), while the recorded times are when the game got the keys.

    replay_timing.py VOKAR [RUNS]
"""

import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from ptygame import Game  # noqa: E402

vokar = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
ENV = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TERM": "xterm-256color", "LANG": "C.UTF-8"}
F1 = b"\x1bOP"


class Timed(Game):
    """A game whose output is kept with the time each read came."""

    def __init__(self, args):
        self.chunks = []
        self.start = time.perf_counter()
        super().__init__(vokar, args=args, env=ENV, poll=0.005)

    def pump(self, seconds):
        before = len(self.out)
        super().pump(seconds)
        if len(self.out) > before:
            self.chunks.append((time.perf_counter() - self.start, self.out[before:]))


def echo_times(game, keys, after):
    """When each typed key's echo came: the first read that writes the key's
    character, from `after[i]` (seconds from the program's start) on."""
    times = []
    for ch, t in zip(keys, after):
        found = [c for c in game.chunks if c[0] >= t and ch in c[1]]
        times.append(found[0][0] if found else None)
    return times


def play_live(path):
    """The live session; returns the game and the characters typed in order."""
    g = Timed(["--record", path])
    typed = []

    def type_at(prompt, text, seconds=120):
        if not g.wait_for(prompt, seconds):
            raise SystemExit("the live game never showed %r" % prompt)
        g.pump(0.5)
        for ch in text:
            g.send(ch.encode())
            typed.append(ch.encode())
            g.pump(0.5)
        g.send(b"\r")

    if not g.wait_for(b"PRESS F10 TO EXIT!", 10):
        raise SystemExit("no title")
    g.pump(0.5)
    g.send(F1)
    type_at(b"0.quit the game", "01")
    # Each deal's prompt comes once its whole song has nearly played.
    for claim in ("0000", "-001"):
        n = g.text().count(b"input'-1'")
        end = time.time() + 120
        while g.text().count(b"input'-1'") == n and time.time() < end:
            g.pump(0.05)
        type_at(b"input'-1'", claim)
    status = g.end(120)
    if status != 0:
        raise SystemExit("the live game ended with %r" % status)
    return g, typed


def recorded_times(path, typed):
    """The recorded time of each typed key's press, in order."""
    times, at, i = [], 0.0, 0
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("at "):
            at = float(line[3:])
        elif i < len(typed) and line == "press " + typed[i].decode():
            times.append(at)
            i += 1
    return times


def replay(path, speed):
    g = Timed(["--replay", path, "--speed", str(speed)])
    status = g.end(300)
    if status != 0:
        raise SystemExit("the replay at %dx ended with %r" % (speed, status))
    return g


def summary(errors):
    ms = sorted(abs(e) * 1000 for e in errors)
    return "median %6.1f ms, worst %6.1f ms (%d keys)" % (statistics.median(ms), ms[-1], len(ms))


results = {1: ([], []), 4: ([], [])}  # per speed: from the start, from the first output
for run in range(runs):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "level1.script")
        live, typed = play_live(path)
        recorded = recorded_times(path, typed)
        assert len(recorded) == len(typed), (recorded, typed)
        for speed in (1, 4):
            g = replay(path, speed)
            # Each echo is looked for from a little before its key's moment:
            # the screen stood still for half a second before each key.
            echo = echo_times(g, typed, [r / speed - 0.25 / speed for r in recorded])
            first = g.chunks[0][0]
            for e, r in zip(echo, recorded):
                if e is None:
                    raise SystemExit("a key's echo was not found")
                results[speed][0].append(e - r / speed)
                results[speed][1].append(e - first - r / speed)
        print("run %d: %d keys over %.0f s of recording" % (run + 1, len(typed), recorded[-1]))

for speed in (1, 4):
    from_start, from_first = results[speed]
    print("%dx, echo less recorded time, from the start:         %s" % (speed, summary(from_start)))
    print("%dx, echo less recorded time, from the first output:  %s" % (speed, summary(from_first)))
