#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's sound as it leaves the browser, recorded from a private
PulseAudio null sink's monitor: per browser and run, seven refused keys at the
level prompt a player's pace apart (0.4 s), then a level-3 deal. Reports the
beeps found in the recording (800 Hz bursts: their count and lengths), the
peak of the beeps and of the deal's tune, and, where the page reports them
(its worklet log and timings), the beeps the worklet sounded and the tune's
start after its picture. The window's sound at its default volume is recorded
the same way from the terminal frontend (the same audio code), as a
reference. Medians over the runs.

    bench/web_sound.py BUILD_WEB_DIR [--runs N] [--native BUILD_DIR] [--only chromium|firefox]
                       [--idle]

--idle instead measures what Firefox's processes spend idle at the level
menu over 10 s (CPU time from /proc/PID/task/*/schedstat): with sound on (its
audio context kept awake where waking is slow), with sound off (the context
asleep), and on an empty page.

BUILD_WEB_DIR is what scripts/web.sh build made (build-web); an older
checkout's build gives the figures before a change.
"""

import argparse
import array
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(here), "tests", "web"))
import cdp  # noqa: E402
import marionette  # noqa: E402
import pulse  # noqa: E402
from proc_cpu import cpu_between, threads_cpu_ns  # noqa: E402

RATE = 48000
parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--native", help="a native build dir whose vokar is the reference")
parser.add_argument("--only", choices=("chromium", "firefox"))
parser.add_argument("--idle", action="store_true")
args = parser.parse_args()
site = os.path.join(os.path.abspath(args.build), "site")


class Recording:
    def __init__(self, sink):
        self.path = tempfile.mktemp(prefix="vokar-rec-", suffix=".raw")
        self.file = open(self.path, "wb")
        self.proc = subprocess.Popen(
            ["parec", "--device=null.monitor", "--rate=%d" % RATE, "--channels=1",
             "--format=s16le", "--latency-msec=20"],
            stdout=self.file, stderr=subprocess.DEVNULL, env=sink.env())
        time.sleep(1.0)  # the recording starts a moment after the process

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.file.close()
        samples = array.array("h")
        with open(self.path, "rb") as f:
            samples.frombytes(f.read())
        os.unlink(self.path)
        return samples


def bursts(samples):
    """Stretches of sound: (start, end, hz, peak), split at silences longer than
    two 800 Hz cycles."""
    found, start, quiet, gap = [], -1, 0, RATE // 400
    for i, v in enumerate(samples):
        if abs(v) > 30:
            if start < 0:
                start = i
            quiet = 0
        elif start >= 0:
            quiet += 1
            if quiet > gap:
                found.append((start, i - quiet + 1))
                start = -1
    if start >= 0:
        found.append((start, len(samples)))
    out = []
    for a, b in found:
        seg = samples[a:b]
        ups = sum(1 for x, y in zip(seg, seg[1:]) if x < 0 <= y)
        out.append((a, b, ups * RATE / max(1, b - a), max(abs(x) for x in seg) / 32768))
    return out


def play(browser, tap, page_stats):
    browser.navigate(cdp_server.url)
    browser.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null", timeout=30)
    time.sleep(1.0)
    tap("F1")
    time.sleep(2.0)  # a quiet spell at the menu: the page's audio may go to sleep
    for _ in range(7):
        tap("ArrowUp")
        time.sleep(0.4)
    time.sleep(2.5)
    browser.type("3")
    tap("Enter")
    time.sleep(6.0)
    if page_stats:
        try:
            log = browser.evaluate("window.vokarAudioLog()", await_promise=True)
            tunes = browser.evaluate("window.vokarStats.tunes")
        except RuntimeError:
            return None, None
        delay = None
        if tunes:
            t = tunes[-1]
            framed = t["nextFrameMs"] if t["nextFrameMs"] is not None and \
                t["nextFrameMs"] - t["postedMs"] < 100 else t["lastFrameMs"]
            delay = t["soundMs"] - framed if t["soundMs"] is not None else None
        return log, delay
    return None, None


def summarise(name, runs):
    print("== %s" % name)
    for i, (bs, log, delay) in enumerate(runs):
        beeps = [b for b in bs if abs(b[2] - 800) < 8 and (b[1] - b[0]) < RATE * 0.6]
        rest = [b for b in bs if b not in beeps]
        print("run %d: %d beeps recorded, %s s long, peak %s; tune peak %s%s%s" % (
            i + 1, len(beeps), "/".join("%.3f" % ((b[1] - b[0]) / RATE) for b in beeps),
            "%.4f" % max((b[3] for b in beeps), default=0),
            "%.4f" % max((b[3] for b in rest), default=0),
            "" if not log else "; worklet: %d beeps of %s samples at %d Hz" % (
                len(log.get("beeps", [])),
                "/".join(sorted({str(b["samples"]) for b in log.get("beeps", [])})), log["rate"]),
            "" if delay is None else "; tune heard %.0f ms after its picture" % delay))
    delays = [d for _, _, d in runs if d is not None]
    if delays:
        print("median tune start after its picture: %.0f ms" % statistics.median(delays))


def idle_firefox():
    results = {"sound on (awake)": [], "sound off (asleep)": [], "empty page": []}
    for _ in range(args.runs):
        for name in results:
            sink = pulse.NullSink(RATE)
            b = marionette.Browser(env=sink.env())
            try:
                if name == "empty page":
                    b.navigate("about:blank")
                    time.sleep(3)
                else:
                    b.navigate(cdp_server.url)
                    b.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
                    b.tap("F1")
                    time.sleep(3)  # the first quiet spell has tried a wake
                    if name == "sound off (asleep)":
                        b.evaluate("document.getElementById('sound').click()")
                        time.sleep(1)
                state = b.evaluate("window.vokarStats ? window.vokarStats.audio : 'none'")
                t0, c0 = time.monotonic(), threads_cpu_ns(b.proc.pid)
                time.sleep(10)
                c1, t1 = threads_cpu_ns(b.proc.pid), time.monotonic()
                results[name].append(cpu_between(c0, c1) / 1e9 / (t1 - t0) * 100)
                print("%s (audio %s): %.2f %% of a core" % (name, state, results[name][-1]))
            finally:
                b.close()
                sink.close()
    print("== Firefox idle at the level menu, medians of %d runs" % args.runs)
    for name, v in results.items():
        print("%s: %.2f %% of a core" % (name, statistics.median(v)))


cdp_server = cdp.Server(site)
try:
    if args.idle:
        idle_firefox()
        sys.exit(0)
    browsers = ["chromium", "firefox"] if not args.only else [args.only]
    for which in browsers:
        runs = []
        for _ in range(args.runs):
            sink = pulse.NullSink(RATE)
            rec = Recording(sink)
            try:
                if which == "chromium":
                    b = cdp.Browser(env=sink.env(), muted=False)
                else:
                    b = marionette.Browser(env=sink.env())
                try:
                    has_log = b.evaluate("1") == 1
                    log, delay = play(b, b.tap, has_log)
                finally:
                    b.close()
            finally:
                samples = rec.stop()
                sink.close()
            runs.append((bursts(samples), log, delay))
        summarise(which, runs)

    if args.native:
        vokar = os.path.join(os.path.abspath(args.native), "vokar")
        runs = []
        for _ in range(args.runs):
            sink = pulse.NullSink(RATE)
            rec = Recording(sink)
            sock = "vokar-sound-%d" % os.getpid()
            env = dict(sink.env(), SDL_AUDIODRIVER="pulse")
            try:
                subprocess.run(["tmux", "-L", sock, "new-session", "-d", "-x", "80", "-y", "25",
                                "env SDL_AUDIODRIVER=pulse PULSE_SERVER=%s %s --terminal"
                                % (sink.server, vokar)], check=True, env=env)
                time.sleep(1.5)
                subprocess.run(["tmux", "-L", sock, "send-keys", "F1"], check=True)
                time.sleep(2.0)
                for _ in range(7):
                    subprocess.run(["tmux", "-L", sock, "send-keys", "Up"], check=True)
                    time.sleep(0.4)
                time.sleep(2.5)
                subprocess.run(["tmux", "-L", sock, "send-keys", "3", "Enter"], check=True)
                time.sleep(6.0)
            finally:
                subprocess.run(["tmux", "-L", sock, "kill-server"], check=False)
                samples = rec.stop()
                sink.close()
            runs.append((bursts(samples), None, None))
        summarise("the window's sound (the terminal frontend, default volume)", runs)
finally:
    cdp_server.close()
