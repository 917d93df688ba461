#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Figures of the terminal frontend, on a pty that answers like a terminal
# without the kitty protocol (TERM=xterm-256color, a UTF-8 locale): CPU while
# the title and the menu wait (from /proc/PID/task/*/schedstat), bytes
# written for the title screen and for one typed key, time from start to the
# first full screen; `tput clear` beside it as the reference, and another
# build of the game (REFERENCE) run alternately with it where given.
# Medians of RUNS runs (default 5).
#   bench/terminal_bench.sh [PATH-TO-VOKAR] [RUNS] [REFERENCE-VOKAR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
VOKAR=${1:-$here/build/vokar}
RUNS=${2:-5}
REFERENCE=${3:-}
exec python3 - "$VOKAR" "$RUNS" "$REFERENCE" "$here/tests/support" <<'PY'
import glob, os, statistics, subprocess, sys, time

vokar, runs, reference = sys.argv[1], int(sys.argv[2]), sys.argv[3]
sys.path.insert(0, sys.argv[4])
from ptyterminal import PtyTerminal
from ptygame import answer_queries

class Pty(PtyTerminal):
    """The game on a pty that answers like a terminal without the kitty
    protocol; `t0` is when it started."""
    def __init__(self, argv, env):
        self.t0 = time.perf_counter()
        super().__init__(argv, env=env, answer=answer_queries())

    def until(self, needle, seconds):
        end = time.perf_counter() + seconds
        while needle not in self.text():
            if time.perf_counter() > end:
                raise SystemExit("bench: '%s' never shown" % needle.decode())
            self.pump(0.002)
        return time.perf_counter() - self.t0

    def quiet(self, seconds=0.5):
        """Reads until nothing has come for `seconds`."""
        while True:
            n = len(self.out)
            self.pump(seconds)
            if len(self.out) == n:
                return

    def cpu(self):
        """Nanoseconds on a CPU, summed over the threads."""
        total = 0
        for path in glob.glob("/proc/%d/task/*/schedstat" % self.proc.pid):
            try:
                with open(path) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
        return total

    def cpu_percent(self, seconds):
        c0, t0 = self.cpu(), time.perf_counter()
        self.pump(seconds)
        return 100.0 * (self.cpu() - c0) / 1e9 / (time.perf_counter() - t0)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        os.close(self.master)

def one_run(binary, colorterm):
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    if colorterm:
        env["COLORTERM"] = colorterm
    p = Pty([binary, "--terminal", "--mute"], env)
    first = p.until(b"PRESS F10 TO EXIT!", 10)
    p.quiet(0.3)
    title_bytes = len(p.out)
    title_cpu = p.cpu_percent(6.0)          # the title waits 10 s in all
    os.write(p.master, b"\x1bOP")           # F1: the menu
    p.until(b"0.quit the game", 5)
    p.quiet(0.3)
    menu_cpu = p.cpu_percent(10.0)
    n = len(p.out)
    os.write(p.master, b"3")                # one typed key, echoed
    p.quiet(0.3)
    key_bytes = len(p.out) - n
    p.close()
    return first * 1000, title_bytes, key_bytes, title_cpu, menu_cpu

def tput_run():
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color"}
    p = Pty(["tput", "clear"], env)
    p.proc.wait()
    t = time.perf_counter() - p.t0
    p.pump(0.05)
    n = len(p.out)
    p.close()
    return t * 1000, n

def med(xs):
    return statistics.median(xs)

binaries = [vokar] + ([reference] if reference else [])
print("terminal frontend, median of %d runs (pty 80 x 25, no kitty protocol)" % runs)
for b in binaries:
    print("  %s: %s" % ("game" if b == vokar else "reference", b))
names = ("start to the full title screen (ms)", "bytes for the title screen", "bytes for one typed key",
         "CPU while the title waits (% of a core)", "CPU while the menu waits (% of a core)")
for colorterm in ("", "truecolor"):
    # Alternating runs, so that the load of the machine falls on both alike.
    results = {b: [] for b in binaries}
    for _ in range(runs):
        for b in binaries:
            results[b].append(one_run(b, colorterm))
    print("  colours: %s" % ("24-bit (COLORTERM=truecolor)" if colorterm else "256"))
    for i, name in enumerate(names):
        mine = [r[i] for r in results[vokar]]
        form = "%.4f" if name.startswith("CPU") else "%.1f"
        line = "    %-40s %10s" % (name, form % med(mine))
        if reference:
            ref = med([r[i] for r in results[reference]])
            ratio = ("  ratio %.2f" % (med(mine) / ref)) if ref else ""
            line += "   reference %10s%s" % (form % ref, ratio)
        line += "   (runs: %s)" % ", ".join(form % x for x in mine)
        print(line)
ts = [tput_run() for _ in range(runs)]
print("  reference, tput clear: start to exit %.1f ms, %d bytes" % (med([t for t, _ in ts]), med([n for _, n in ts])))
PY
