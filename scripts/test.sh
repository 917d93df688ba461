#!/usr/bin/env bash
# Sets up what the tests need, then builds and runs every test twice: once
# with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
jobs=$(nproc)

run_suite() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DVOKAR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

echo "== build and test"
run_suite "$here/build-ci"
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$here/build-ci-asan" -DVOKAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "== all tests passed"
