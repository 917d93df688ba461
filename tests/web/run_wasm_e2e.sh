#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Replays every end-to-end script through the simulator built for the browser
# and run by node; each must give the native simulator's expected output,
# standard error and exit status, byte for byte.
#   run_wasm_e2e.sh WASM_BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: run_wasm_e2e.sh WASM_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$build/vokar.js" ] || { echo "no $build/vokar.js: build the page first"; exit 2; }
runner=$(mktemp)
trap 'rm -f "$runner"' EXIT
# node 20's own fetch stands in the way of the toolchain's loader.
printf '#!/bin/sh\nexec node --no-experimental-fetch "%s/vokar.js" "$@"\n' "$build" >"$runner"
chmod +x "$runner"
failed=0
count=0
for script in "$here"/tests/e2e/*.script; do
  count=$((count + 1))
  if ! out=$("$here/tests/e2e/run_e2e.sh" "$runner" "$script" 2>&1); then
    echo "FAIL $(basename "$script") under node:"
    echo "$out" | head -40
    failed=1
  fi
done
[ "$count" -gt 0 ] || { echo "no end-to-end scripts found"; exit 2; }
[ $failed -eq 0 ] && echo "wasm simulator: every end-to-end script gives the expected output"
exit $failed
