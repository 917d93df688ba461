# SPDX-License-Identifier: MIT
"""What the page's play tests share: the build they test, the tally of
checks, the screen read back as text, and stopping the helpers they start."""

import argparse
import os
import re
import subprocess
import sys
import time

import screen


def stop_process(proc, patience=10):
    """Asks `proc` to end, and ends it where it does not within `patience` s."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(patience)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_for(browser, expression, timeout=20, interval=0.05):
    """The value of `expression` in the page once it is true."""
    deadline = time.monotonic() + timeout
    while True:
        v = browser.evaluate(expression)
        if v:
            return v
        if time.monotonic() > deadline:
            raise TimeoutError("waited %gs for: %s" % (timeout, expression))
        time.sleep(interval)


class Run:
    """One run of a play test: `BUILD_WEB_DIR [--shots DIR]` from the command
    line, and every check's outcome."""

    def __init__(self):
        parser = argparse.ArgumentParser()
        parser.add_argument("build")
        parser.add_argument("--shots", help="where to write screenshots")
        self.args = parser.parse_args()
        self.build = os.path.abspath(self.args.build)
        self.site = os.path.join(self.build, "site")
        self.glyphs = screen.load_glyphs(os.path.join(self.build, "native", "web_glyphs.cpp"))
        self.sim = ["node", "--no-experimental-fetch", os.path.join(self.build, "wasm", "vokar.js")]
        self.failures = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)
        return ok

    def shot(self, browser, name):
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            browser.screenshot(os.path.join(self.args.shots, name + ".png"))

    def frame_settles(self, browser, timeout=20):
        """The canvas once two reads 100 ms apart agree."""
        deadline = time.monotonic() + timeout
        last = screen.read_canvas(browser)
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = screen.read_canvas(browser)
            if now is not None and now == last:
                return now
            last = now
        raise TimeoutError("the picture never settled")

    def wait_text(self, browser, pattern, timeout=30):
        """Decodes the canvas until a row matches `pattern`; returns the rows."""
        deadline = time.monotonic() + timeout
        while True:
            frame = screen.read_canvas(browser)
            rows = screen.decode(frame, self.glyphs) if frame else []
            if any(re.search(pattern, r) for r in rows):
                return rows
            if time.monotonic() > deadline:
                raise TimeoutError("no row matches %r; the screen:\n%s"
                                   % (pattern, "\n".join(rows)))
            time.sleep(0.1)

    def finish(self, name, extra=""):
        print("%s: %s%s" % (name, "passed" if not self.failures else
                            "%d failed" % len(self.failures), extra))
        sys.exit(1 if self.failures else 0)
