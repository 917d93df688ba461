# SPDX-License-Identifier: MIT
"""How closely the page keeps a recording's time while it is watched, over a
whole level-1 game, in headless Chromium.

The recording is a script of a level-1 game (F1, level 1 typed as 01, two
deals with their whole song, a claim of 0 typed as 0000, then -1 typed as
-001, the verdict and the farewell), each key half a second after the last,
the first of each claim half a second after its prompt came in the native
simulator. The page opens it with Open recording and plays it at 1x. Every
key typed at a prompt changes the screen (its echo), and the page logs each
change of the screen's text with its time since watching began: for each
key, that time less the key's recorded time. Medians and worst cases of the
errors, in milliseconds, over RUNS runs.

    web_watch_timing.py BUILD_WEB_DIR [RUNS]
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
native = os.path.join(build, "native", "vokar")
PROMPT = "input'-1'"


def prompt_after(script, since):
    """When the next claim prompt, waiting with nothing typed, came in the
    simulator after `since` seconds, looking in quarter seconds."""
    start = int(since * 4) + 1
    dumps = "".join("at %.2f\nscreen\n" % (t / 4) for t in range(start, start + 600))
    out = subprocess.run([native, "--script", "-"], input=script + dumps, capture_output=True,
                         text=True, timeout=120).stdout
    gone = False
    for m in re.finditer(r"^screen t=([0-9.]+)\n((?:.*\n){25})", out, re.M):
        lines = [line.strip() for line in m.group(2).split("\n") if line.strip()]
        waiting = PROMPT in m.group(2) and lines[-1] == "?"
        if waiting and gone:
            return float(m.group(1))
        gone = gone or not waiting
    raise SystemExit("the simulator never showed the next claim prompt after %.2f s" % since)


def make_recording():
    """The script, and the recorded time of each typed key."""
    script = "clock 12:00:00.50\nat 0.5\ntap F1\n"
    typed, t = [], 0.5

    def type_from(text, at):
        nonlocal script, t
        t = at
        for ch in text:
            t += 0.5
            script += "at %.3f\ntap %s\n" % (t, ch)
            typed.append(t)
        t += 0.5
        script += "at %.3f\ntap Enter\n" % t

    type_from("01", 0.5)
    for claim in ("0000", "-001"):
        type_from(claim, prompt_after(script, t))
    return script, typed


def watch(browser, path):
    """The screen's text changes while `path` is watched at 1x, as (ms, text)."""
    node = browser.call("Runtime.evaluate",
                        expression="document.getElementById('open-file')")["result"]
    browser.call("DOM.setFileInputFiles", files=[path], objectId=node["objectId"])
    browser.wait_for("window.vokarStats.watch && window.vokarStats.watch.state === 'watching'",
                     timeout=30)
    browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=300, interval=0.5)
    return [(s["ms"], s["text"]) for s in browser.evaluate("window.vokarStats.watch.screens")]


def summary(errors):
    ms = sorted(abs(e) for e in errors)
    return "median %6.1f ms, worst %6.1f ms (%d keys; signed median %+.1f ms)" % (
        statistics.median(ms), ms[-1], len(ms), statistics.median(errors))


script, typed = make_recording()
errors = []
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "level1.script")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    server = cdp.Server(os.path.join(build, "site"))
    browser = cdp.Browser()
    try:
        for run in range(runs):
            browser.navigate(server.url)
            browser.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
            time.sleep(0.5)
            changes = watch(browser, path)
            for r in typed:
                # The screen stood still for half a second before each key.
                after = [ms for ms, _ in changes if ms >= (r - 0.25) * 1000]
                if not after:
                    raise SystemExit("no screen change after the key at %.2f s" % r)
                errors.append(after[0] - r * 1000)
            print("run %d: %d keys over %.0f s of recording" % (run + 1, len(typed), typed[-1]))
    finally:
        browser.close()
        server.close()
print("1x, the echo on the page less the recorded time: %s" % summary(errors))
