# SPDX-License-Identifier: MIT
"""Figures of the web page, each beside its reference in one run:
- the gzipped size of what the page loads (and of the whole site), and of
  what the server actually sent on a first visit (offline worker included);
- the time from navigation to the first drawn title frame, headless Chromium;
- the CPU while the menu and the title wait, beside an empty page with one
  canvas: DevTools Performance.getMetrics TaskDuration over 10 s, and the
  browser's processes' CPU from /proc/PID/task/*/schedstat over the same 10 s;
  the menu twice, soon after the load and once the browser has settled.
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
results = {"empty-early": [], "empty-later": [], "empty-settled": []}
for name, _ in pages:
    for k in ("menu", "settled", "title", "first", "served"):
        results[name + "-" + k] = []
try:
    for r in range(runs):
        for name, _ in pages:
            # The page: the title's wait right after the first frame, then the menu's.
            b = cdp.Browser()
            server = servers[name]
            try:
                server.served_gz()
                b.navigate(server.url)
                b.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
                results[name + "-first"].append(b.evaluate("window.vokarStats.firstFrameMs"))
                # The title stands 10 s: measure 7 s of it, from 2 s after its frame.
                results[name + "-title"].append(measure(b, lambda: time.sleep(2), 7.0))

                def to_menu():
                    b.tap("F1")
                    time.sleep(3)  # the sound's context suspends itself after 1 s of silence
                results[name + "-menu"].append(measure(b, to_menu))
                # Still at the menu, once the browser is done with the load's
                # aftermath (its caches, the offline worker's install).
                results[name + "-settled"].append(measure(b, lambda: time.sleep(10)))
                results[name + "-served"].append(server.served_gz())
            finally:
                b.close()
        b = cdp.Browser()
        try:
            b.navigate(ref_server.url)
            b.wait_for("document.readyState === 'complete'")
            # The same windows after loading as the page's two.
            results["empty-early"].append(measure(b, lambda: time.sleep(2), 7.0))
            results["empty-later"].append(measure(b, lambda: time.sleep(3)))
            results["empty-settled"].append(measure(b, lambda: time.sleep(10)))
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
print("%-28s %18s %22s" % ("idle CPU (median of %d)" % runs, "TaskDuration %",
                           "schedstat % of a core"))
rows = [("empty-early", "empty page, 2-9 s"), ("empty-later", "empty page, 12-22 s"),
        ("empty-settled", "empty page, 32-42 s")]
for name, _ in pages:
    rows += [(name + "-title", name + ", title waiting"), (name + "-menu", name + ", menu waiting"),
             (name + "-settled", name + ", menu, 32-42 s")]
for key, label in rows:
    print("%-28s %18.4f %22.3f" % (label, med(results[key], 0), med(results[key], 1)))
for name, _ in pages:
    for key, ref, label in ((name + "-title", "empty-early", "title"),
                            (name + "-menu", "empty-later", "menu"),
                            (name + "-settled", "empty-settled", "menu at 32-42 s")):
        print("ratio %s %s / empty page: TaskDuration %.2f, schedstat %.2f"
              % (name, label, med(results[key], 0) / max(med(results[ref], 0), 1e-9),
                 med(results[key], 1) / max(med(results[ref], 1), 1e-9)))
