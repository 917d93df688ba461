#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark suite: sets up what it needs, builds a release tree, and runs
# every benchmark side by side with its reference in one go, then prints one
# table of the headline figures (the full tables of each bench come first).
#   bench/run.sh [RUNS]     (default 5 runs of each, medians reported)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
"$here/scripts/deps.sh" --bench
build=$here/build-bench
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

section() {
  echo
  echo "=== $1"
}

section "simulator: a game of ten deals at level 1"
bash "$here/bench/sim_bench.sh" "$build/vokar" "$runs" | tee "$out/sim"
section "simulator: memory of a typed million characters"
bash "$here/bench/script_memory.sh" "$build/vokar" "$runs" | tee "$out/simmem"
section "audio: the half song through the disk driver"
sh "$here/bench/audio_capture.sh" "$build" "$out/audio" | tee "$out/audio.txt"
section "window: vokar beside a bare SDL2 window (Xvfb)"
bash "$here/bench/window_bench.sh" "$build" "$runs" 2>/dev/null | tee "$out/window"
section "window: SIGTERM to the end, the tune through PulseAudio beside muted (Xvfb)"
bash "$here/bench/window_signal_bench.sh" "$build/vokar" "$runs" | tee "$out/signal"
section "terminal: vokar beside tput clear (pty)"
bash "$here/bench/terminal_bench.sh" "$build/vokar" "$runs" | tee "$out/terminal"
section "replay: its echoes against the recording and the live session, a level-1 game (pty)"
/usr/bin/python3 "$here/bench/replay_timing.py" "$build/vokar" 1 | tee "$out/replay"
section "web page: size, first frame, idle CPU beside an empty page (headless Chromium)"
if command -v chromium >/dev/null 2>&1; then
  "$here/scripts/web.sh" build >/dev/null
  /usr/bin/python3 "$here/bench/web_bench.py" "$here/build-web" "$runs" | tee "$out/web"
else
  echo "no chromium (scripts/deps.sh --web-test installs it): skipped"
fi
section "web page: a level-1 recording watched on the page, its echoes against the recording (headless Chromium)"
if command -v chromium >/dev/null 2>&1; then
  /usr/bin/python3 "$here/bench/web_watch_timing.py" "$here/build-web" 1 | tee "$out/web-watch"
else
  echo "no chromium (scripts/deps.sh --web-test installs it): skipped"
fi
section "web page: its sound recorded from a PulseAudio null sink, beside the window's"
if command -v chromium >/dev/null 2>&1 && command -v firefox-esr >/dev/null 2>&1 &&
  command -v parec >/dev/null 2>&1; then
  /usr/bin/python3 "$here/bench/web_sound.py" "$here/build-web" --runs "$runs" --native "$build" |
    tee "$out/web-sound"
else
  echo "no chromium, firefox-esr or parec (scripts/deps.sh --web-test and --bench): skipped"
fi

section "summary"
python3 - "$out" <<'PY'
import os
import re
import sys

d = sys.argv[1]


def read(name):
    p = os.path.join(d, name)
    return open(p).read() if os.path.exists(p) else ""


rows = []


def find(text, pattern):
    m = re.search(pattern, text, re.M)
    return m.group(1).strip() if m else "-"


sim, audio, window, term = read("sim"), read("audio.txt"), read("window"), read("terminal")
rows.append(("simulator: virtual / wall time (median)", find(sim, r"virtual / wall: *(.+)$")))
rows.append(("simulator: memory a typed key (median)", find(read("simmem"), r"bytes a typed key: *(.+)$")))
rows.append(("audio: worst item start error", find(audio, r"worst start error ([\d.]+ samples)")))
rows.append(("audio: worst pitch error", find(audio, r"worst pitch error ([\d.]+ %)")))
rows.append(("audio: length error over the half song", find(audio, r"length error ([\d.]+ samples)")))
rows.append(("audio: CPU while a tune plays, 48 kHz", find(audio, r"^wall .*?process [\d.]+ s \(([\d.]+ % of a core)")))
rows.append(("audio: CPU while a tune plays, muted", find(audio, r"muted[\s\S]*?process [\d.]+ s \(([\d.]+ % of a core)")))
for label in ("window mapped (ms from start)", "title shown (ms from start)",
              "CPU while the title waits", "CPU while the menu waits", "CPU while a tune plays",
              "peak RSS (kB)", "threads"):
    m = re.search(r"^" + re.escape(label) + r"[ \t]+(\S+)[ \t]+(\S+)(?:[ \t]+(\S+))?", window, re.M)
    value = "-" if not m else "bare %s, vokar %s%s" % (m.group(1), m.group(2),
                                                      ", ratio " + m.group(3) if m.group(3) else "")
    rows.append(("window: " + label, value))
sig = re.search(r"^\S*vokar +([\d.]+) +([\d.]+) +([\d.]+)", read("signal"), re.M)
rows.append(("window: SIGTERM to the end, tune (PulseAudio) / muted (ms)",
             "%s / %s" % (sig.group(1), sig.group(2)) if sig else "-"))
rows.append(("window: deal 2,4,4,4 search to count (ms)", find(window, r"search to count \(ms\)\s+(\S+)")))
for mode, block in re.findall(r"colours: (\S+)[^\n]*\n((?:    .*\n)+)", term):
    rows.append(("terminal %s: start to the full title (ms)" % mode, find(block, r"full title screen \(ms\) +([\d.]+)")))
    rows.append(("terminal %s: bytes for the title screen" % mode, find(block, r"bytes for the title screen +(\d+)")))
    rows.append(("terminal %s: bytes for one typed key" % mode, find(block, r"one typed key +(\d+)")))
    rows.append(("terminal %s: CPU while the title waits" % mode, find(block, r"title waits \(% of a core\) +([\d.]+)")))
    rows.append(("terminal %s: CPU while the menu waits" % mode, find(block, r"menu waits \(% of a core\) +([\d.]+)")))
rows.append(("terminal reference: tput clear", find(term, r"tput clear: (.+)$")))
rows.append(("web page: watched recording, echo less recorded time (1x)",
             find(read("web-watch"), r"recorded time: *(median .+?ms, worst .+?ms)")))
w = max(len(r[0]) for r in rows)
for label, value in rows:
    print(label.ljust(w), " ", value)
PY
