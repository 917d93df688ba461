#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How much faster than real time the simulator plays a whole game: ten deals
# at level 1 (the whole song after every deal's numbers, half of it after its
# scores), claims typed with a few line edits, a quit, the verdict and the
# farewell. Prints the virtual time of the game, the wall time of each run,
# and the ratio of virtual to wall time from the median run.
#
# usage: bench/sim_bench.sh [VOKAR] [RUNS]   (default build/vokar, 7 runs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vokar=${1:-$here/build/vokar}
runs=${2:-7}
[ -x "$vokar" ] || { echo "no simulator at $vokar (build it first)" >&2; exit 1; }

script=$(mktemp)
out=$(mktemp)
trap 'rm -f "$script" "$out"' EXIT

# A deal at level 1 lasts about 48 s from claim to the next prompt; a claim
# every 50 s always finds its prompt. Claims of 0 and 99 keep the player's
# score at 0, so the game always ends in a loss: the verdict's 5-second wait
# and the farewell's 5 seconds, 182 clock ticks in all from the last claim.
{
  echo "clock 09:30:00.00"
  echo "at 0.5"
  echo "tap F1"
  echo "type 1"
  echo "tap Enter"
  for k in 0 1 2 3 4 5 6 7 8; do
    echo "at $((33 + 50 * k))"
    if [ $((k % 3)) = 1 ]; then
      echo "type 999"
      echo "tap Backspace"
    else
      echo "type 0"
    fi
    echo "tap Enter"
    echo "at +1"
    echo "screen"
  done
  echo "at $((33 + 50 * 9))"
  echo "type -1"
  echo "tap Enter"
  echo "at +1"
  echo "screen"
} >"$script"
last=$((33 + 50 * 9))
# The end: the last claim's tick, plus 91 + 91 clock ticks of 65536 clocks.
virtual=$(python3 -c "c=1193182; print(((${last}*c)//65536 + 182) * 65536 / c)")

times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s.%N)
  "$vokar" --script "$script" >"$out"
  end=$(date +%s.%N)
  tail -n 1 "$out" | grep -qx "exit 0" || { echo "the game did not end: $(tail -n 1 "$out")" >&2; exit 1; }
  [ "$(grep -c '^screen t=' "$out")" = 10 ] || { echo "expected 10 deals" >&2; exit 1; }
  times+=("$(python3 -c "print($end - $start)")")
done
python3 - "$virtual" "${times[@]}" <<'PY'
import statistics, sys
virtual = float(sys.argv[1])
walls = [float(x) for x in sys.argv[2:]]
med = statistics.median(walls)
print("virtual time of the game: %.3f s (10 deals at level 1)" % virtual)
print("wall time per run: " + " ".join("%.4f" % w for w in walls) + " s")
print("median wall time: %.4f s" % med)
print("virtual / wall: %.0f x" % (virtual / med))
PY
