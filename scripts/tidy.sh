#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy over every source file, with the committed configuration.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The files this build compiles: the page's own need the browser toolchain.
files=$(git ls-files 'src/*.cpp' | while read -r f; do
  if grep -qF "\"file\": \"$here/$f\"" "$build/compile_commands.json"; then echo "$f"; fi
done)
echo "$files" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 || true
if grep -qE ': (warning|error):' "$log"; then
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated' "$log" >&2
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "clang-tidy: clean ($(echo "$files" | wc -l) files)"
