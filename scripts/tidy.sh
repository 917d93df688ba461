#!/usr/bin/env bash
# clang-tidy over every source file, with the committed configuration.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
files=$(cd "$here" && git ls-files 'src/*.cpp')
cd "$here"
printf '%s\n' $files | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated' | tee /tmp/vokar-tidy.$$ >&2
if grep -qE ': (warning|error):' /tmp/vokar-tidy.$$; then
  rm -f /tmp/vokar-tidy.$$
  echo "clang-tidy found problems" >&2
  exit 1
fi
rm -f /tmp/vokar-tidy.$$
