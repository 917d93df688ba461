"""Figures of the web page, each beside its reference in one run:
- the gzipped size of what the page loads (and of the whole site);
- the time from navigation to the first drawn title frame, headless Chromium;
- the CPU while the menu and the title wait, beside an empty page with one
  canvas: DevTools Performance.getMetrics TaskDuration over 10 s, and the
  browser's processes' CPU from /proc/PID/task/*/schedstat over the same 10 s.
Runs alternate page and reference; medians and ratios are printed.

    web_bench.py BUILD_WEB_DIR [RUNS]
"""

import gzip
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
site = os.path.join(build, "site")
# --- sizes
loaded = ["index.html", "page.js", "vokar.js", "vokar.wasm", "tone-worklet.js"]
sizes = {}
for name in sorted(os.listdir(site)):
    data = open(os.path.join(site, name), "rb").read()
    sizes[name] = (len(data), len(gzip.compress(data, 9)))
print("%-18s %10s %10s" % ("file", "bytes", "gzipped"))
for name, (raw, gz) in sizes.items():
    print("%-18s %10d %10d" % (name, raw, gz))
page_gz = sum(sizes[n][1] for n in loaded)
all_gz = sum(gz for _, gz in sizes.values())
print("transfer, gzipped: %.1f KB what the page loads (%.1f KB with the font's licence)"
      % (page_gz / 1024, all_gz / 1024))


# --- CPU
def proc_cpu_ns(root_pid):
    """CPU nanoseconds of a process and all its descendants, every thread."""
    children = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                ppid = int(open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(ppid, []).append(int(pid))
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            for tid in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def measure(browser, settle, window=10.0):
    settle()
    browser.call("Performance.enable")
    m0, c0, t0 = browser.metrics(), proc_cpu_ns(browser.proc.pid), time.monotonic()
    time.sleep(window)
    m1, c1, t1 = browser.metrics(), proc_cpu_ns(browser.proc.pid), time.monotonic()
    task = (m1["TaskDuration"] - m0["TaskDuration"]) / (t1 - t0)
    cpu = (c1 - c0) / 1e9 / (t1 - t0)
    return task * 100, cpu * 100


empty = tempfile.mkdtemp(prefix="vokar-empty-")
with open(os.path.join(empty, "index.html"), "w") as f:
    f.write("<!doctype html><title>empty</title><canvas width=640 height=350></canvas>\n")

server = cdp.Server(site)
ref_server = cdp.Server(empty)
results = {"page-menu": [], "page-title": [], "empty-early": [], "empty-later": [],
           "first": []}
try:
    for r in range(runs):
        # The page: the title's wait right after the first frame, then the menu's.
        b = cdp.Browser()
        try:
            b.navigate(server.url)
            b.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
            results["first"].append(b.evaluate("window.vokarStats.firstFrameMs"))
            # The title stands 10 s: measure 7 s of it, from 2 s after its frame.
            results["page-title"].append(measure(b, lambda: time.sleep(2), 7.0))

            def to_menu():
                b.tap("F1")
                time.sleep(3)  # the sound's context suspends itself after 1 s of silence
            results["page-menu"].append(measure(b, to_menu))
        finally:
            b.close()
        b = cdp.Browser()
        try:
            b.navigate(ref_server.url)
            b.wait_for("document.readyState === 'complete'")
            # The same windows after loading as the page's two.
            results["empty-early"].append(measure(b, lambda: time.sleep(2), 7.0))
            results["empty-later"].append(measure(b, lambda: time.sleep(3)))
        finally:
            b.close()
finally:
    server.close()
    ref_server.close()


def med(xs, i):
    return statistics.median(x[i] for x in xs)


print("first drawn title frame: median %.0f ms after navigation (runs: %s)"
      % (statistics.median(results["first"]),
         ", ".join("%.0f" % v for v in results["first"])))
print("%-28s %18s %22s" % ("idle CPU (median of %d)" % runs, "TaskDuration %", "schedstat % of a core"))
for key, label in (("empty-early", "empty page, 2-9 s"), ("page-title", "page, title waiting"),
                   ("empty-later", "empty page, 12-22 s"), ("page-menu", "page, menu waiting")):
    print("%-28s %18.4f %22.3f" % (label, med(results[key], 0), med(results[key], 1)))
for key, ref, label in (("page-title", "empty-early", "title"),
                        ("page-menu", "empty-later", "menu")):
    print("ratio %s / empty page: TaskDuration %.2f, schedstat %.2f"
          % (label, med(results[key], 0) / max(med(results[ref], 0), 1e-9),
             med(results[key], 1) / max(med(results[ref], 1), 1e-9)))
