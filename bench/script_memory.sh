#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a long `type` costs the simulator in memory: the peak resident size of
# a script that types a million characters beside the same script typing one
# (the reference), each run RUNS times; the medians and the bytes a key.
# With a second simulator (an older build, say) both are measured in one run.
#
# usage: bench/script_memory.sh [VOKAR] [RUNS] [OTHER-VOKAR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vokar=${1:-$here/build/vokar}
runs=${2:-5}
other=${3:-}
[ -x "$vokar" ] || { echo "no simulator at $vokar (build it first)" >&2; exit 1; }
# GNU time reads the peak of the simulator alone (a child of Python would
# carry Python's own pages into its figure).
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }
python3 - "$runs" "$vokar" $other <<'PY'
import os
import statistics
import subprocess
import sys
import tempfile

runs = int(sys.argv[1])
binaries = sys.argv[2:]
keys = 1000000
d = tempfile.mkdtemp()
scripts = {}
for name, text in (("one key", "1"), (f"{keys} keys", "1" * keys)):
    path = os.path.join(d, name.replace(" ", "_") + ".script")
    with open(path, "w") as f:
        # The keys go to the level prompt; the run is left waiting.
        f.write(f"at 0.001\ntap F1\nat 1\ntype {text}\n")
    scripts[name] = path


def peak_kib(binary, script):
    """The peak resident size of one run, in KiB."""
    p = subprocess.run(["/usr/bin/time", "-f", "%M", binary, "--script", script],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    return int(p.stderr.strip().splitlines()[-1])


for binary in binaries:
    print(binary)
    medians = {}
    for name, path in scripts.items():
        samples = [peak_kib(binary, path) for _ in range(runs)]
        medians[name] = statistics.median(samples)
        print(f"  {name:>14}: peak RSS median {medians[name]:>9.0f} KiB  (runs: {samples})")
    extra = (medians[f"{keys} keys"] - medians["one key"]) * 1024 / keys
    print(f"  bytes a typed key: {extra:.1f}")
PY
