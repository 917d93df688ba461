#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 30) from its committed corpus under tests/fuzz/corpus/NAME. New inputs go to
# a scratch copy, so the tree stays clean. Any crash, and any undefined
# behaviour (the targets are built to halt on it), fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=$here/build-fuzz
(cd "$here" && cmake --preset fuzz >/dev/null)
targets=$(cd "$here/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$(nproc)" --target $targets
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
pids=()
for t in $targets; do
  name=${t#fuzz_}
  mkdir -p "$scratch/$name"
  if [ -d "$here/tests/fuzz/corpus/$name" ]; then cp -r "$here/tests/fuzz/corpus/$name/." "$scratch/$name/"; fi
  ( cd "$scratch" && "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$scratch/$name" >"$scratch/$name.log" 2>&1 ) &
  pids+=("$!:$t")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  t=${entry#*:}
  if wait "$pid"; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/${t#fuzz_}.log" | grep -o '[0-9]*$' || echo "?")
    echo "$t: ok, $execs executions"
  else
    echo "$t: FAILED"
    tail -40 "$scratch/${t#fuzz_}.log"
    status=1
  fi
done
exit $status
