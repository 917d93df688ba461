# SPDX-License-Identifier: MIT
"""Figures of the web page, each beside its reference in one run:
- the gzipped size of what the page loads (and of the whole site), and of
  what the server actually sent on a first visit (offline worker included);
- the time from navigation to the first drawn title frame, headless Chromium;
- the CPU while the title and the menu wait, beside an empty page with one
  canvas in the same windows after its load: DevTools Performance.getMetrics
  TaskDuration, and the browser's processes' CPU from
  /proc/PID/task/*/schedstat; on a first visit (the title, the menu soon
  after, at 32-42 s and at rest at 60-90 s) and on a second visit of the same
  browser (the title and the menu again).
Runs alternate page and reference; medians and ratios are printed. With
--before OTHER_BUILD_WEB_DIR another build of the page (an earlier commit's)
runs in the same rounds, and its figures are printed beside.

    web_bench.py BUILD_WEB_DIR [RUNS] [--before OTHER_BUILD_WEB_DIR]
"""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
from proc_cpu import cpu_between, threads_cpu_ns  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("runs", nargs="?", type=int, default=3)
parser.add_argument("--before")
args = parser.parse_args()
build = os.path.abspath(args.build)
runs = args.runs
site = os.path.join(build, "site")
# --- sizes
loaded = ["index.html", "page.js", "vokar.js", "vokar.wasm", "tone-worklet.js",
          "manifest.webmanifest", "icon-64.png", "icon-192.png", "sw.js"]
sizes = {}
for name in sorted(os.listdir(site)):
    data = open(os.path.join(site, name), "rb").read()
    sizes[name] = (len(data), len(gzip.compress(data, 9)))
print("%-18s %10s %10s" % ("file", "bytes", "gzipped"))
for name, (raw, gz) in sizes.items():
    print("%-18s %10d %10d" % (name, raw, gz))
page_gz = sum(sizes[n][1] for n in loaded if n in sizes)
all_gz = sum(gz for _, gz in sizes.values())
print("transfer, gzipped: %.1f KB what the page loads (%.1f KB with the font's licence)"
      % (page_gz / 1024, all_gz / 1024))


# --- CPU
def measure(browser, settle, window=10.0):
    settle()
    browser.call("Performance.enable")
    m0, c0, t0 = browser.metrics(), threads_cpu_ns(browser.proc.pid), time.monotonic()
    time.sleep(window)
    m1, c1, t1 = browser.metrics(), threads_cpu_ns(browser.proc.pid), time.monotonic()
    task = (m1["TaskDuration"] - m0["TaskDuration"]) / (t1 - t0)
    cpu = cpu_between(c0, c1) / 1e9 / (t1 - t0)
    return task * 100, cpu * 100


empty = tempfile.mkdtemp(prefix="vokar-empty-")
with open(os.path.join(empty, "index.html"), "w") as f:
    f.write("<!doctype html><title>empty</title><canvas width=640 height=350></canvas>\n")


class LoggedServer(cdp.Server):
    """The site served as cdp.Server does, keeping the server's request log:
    what a first visit really fetched."""

    def __init__(self, site):
        self.site = site
        self.log = tempfile.NamedTemporaryFile(prefix="vokar-served-", delete=False)
        self.proc = subprocess.Popen(
            ["python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        self.port = int(line.split(" port ")[1].split()[0])
        self.url = "http://127.0.0.1:%d/" % self.port

    def served_gz(self):
        """Gzipped bytes of every file sent whole (status 200) since the last call."""
        self.log.flush()
        with open(self.log.name) as f:
            lines = f.read().splitlines()
        open(self.log.name, "w").close()
        total = 0
        for l in lines:
            m = re.search(r'"GET /(\S*) HTTP/[\d.]+" 200', l)
            if m:
                name = m.group(1).split("?")[0] or "index.html"
                total += len(gzip.compress(open(os.path.join(self.site, name), "rb").read(), 9))
        return total


pages = [("page", site)]
if args.before:
    pages.insert(0, ("before", os.path.join(os.path.abspath(args.before), "site")))
servers = {name: LoggedServer(where) for name, where in pages}
ref_server = cdp.Server(empty)
# The windows of one visit, each measured on the page and on the empty page:
# (key, label, seconds from the last window's end to its start, its length);
# a pause of None reloads the page first and starts 2 s after its first frame.
# The first visit's windows hold the browser's one-time work after a load
# (its caches written out, the offline worker installed and stopped), the
# later ones show the page at rest, and a second visit (the offline worker
# in place, the program's compiled code cached) shows the title and the menu
# as a returning player meets them.
WINDOWS = [("title", "title waiting, 2-9 s", 2, 7.0),
           ("menu", "menu waiting, 12-22 s", 3, 10.0),
           ("settled", "menu, 32-42 s", 10, 10.0),
           ("rest", "menu, 60-90 s", 18, 30.0),
           ("title2", "second visit, title 2-9 s", None, 7.0),
           ("menu2", "second visit, menu 12-22 s", 3, 10.0)]
names = [n for n, _ in pages] + ["empty"]
results = {n + "-" + k: [] for n in names for k in [w[0] for w in WINDOWS] + ["first", "served"]}


def visit(b, url, name, is_page):
    """Loads `url` and measures every window of WINDOWS on it, reloading it
    where a window asks for the second visit."""
    def load():
        b.navigate(url)
        if is_page:
            b.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
        else:
            b.wait_for("document.readyState === 'complete'")
    load()
    if is_page:
        results[name + "-first"].append(b.evaluate("window.vokarStats.firstFrameMs"))
    for key, _, pause, length in WINDOWS:
        if pause is None:
            if is_page:
                results[name + "-served"].append(servers[name].served_gz())
            load()
            pause = 2

        def settle():
            if is_page and key.startswith("menu"):
                b.tap("F1")  # the title's wait ends; the level menu waits
            time.sleep(pause)  # the sound's context suspends itself after 1 s of silence
        results[name + "-" + key].append(measure(b, settle, length))


try:
    for r in range(runs):
        for name, _ in pages:
            b = cdp.Browser()
            try:
                servers[name].served_gz()
                visit(b, servers[name].url, name, True)
            finally:
                b.close()
        b = cdp.Browser()
        try:
            visit(b, ref_server.url, "empty", False)
        finally:
            b.close()
finally:
    for server in servers.values():
        server.close()
    ref_server.close()


def med(xs, i):
    return statistics.median(x[i] for x in xs)


for name, _ in pages:
    print("%s: first drawn title frame: median %.0f ms after navigation (runs: %s)"
          % (name, statistics.median(results[name + "-first"]),
             ", ".join("%.0f" % v for v in results[name + "-first"])))
    print("%s: a first visit fetched %.1f KB gzipped (median; the offline worker's files "
          "included)" % (name, statistics.median(results[name + "-served"]) / 1024))
print("idle CPU, median of %d: TaskDuration %% / schedstat %% of a core, and the ratio of"
      " schedstat to the empty page's" % runs)
print("%-28s" % "window" + "".join("%24s" % n for n in names))
for key, label, *_ in WINDOWS:
    cells = []
    for n in names:
        task, cpu = med(results[n + "-" + key], 0), med(results[n + "-" + key], 1)
        ratio = cpu / max(med(results["empty-" + key], 1), 1e-9)
        cells.append("%.4f / %.3f" % (task, cpu) + ("" if n == "empty" else " (%.2fx)" % ratio))
    print("%-28s" % label + "".join("%24s" % c for c in cells))
