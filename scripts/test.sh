#!/usr/bin/env bash
# Sets up what the tests need, then builds and runs every test: once with
# warnings as errors; once under AddressSanitizer and UndefinedBehaviorSanitizer;
# the tone queue and audio tests under ThreadSanitizer; a short run of every
# fuzz target; and clang-tidy.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
jobs=$(nproc)

configure_build() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DVOKAR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== build and test"
configure_build "$here/build-ci"
(cd "$here/build-ci" && ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure_build "$here/build-ci-asan" -DVOKAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVOKAR_SOAK_DEALS=1000
(cd "$here/build-ci-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$here/tests/lsan.supp" \
  ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== ThreadSanitizer: the tone queue and the audio thread"
cmake -S "$here" -B "$here/build-ci-tsan" -G Ninja -DVOKAR_WERROR=ON -DVOKAR_TSAN=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
tsan_targets=$(cd "$here/build-ci-tsan" && ninja -t targets all 2>/dev/null |
  grep -oE '^test_(sound|audio):' | tr -d ':' | sort -u || true)
cmake --build "$here/build-ci-tsan" -j "$jobs" --target $tsan_targets
(cd "$here/build-ci-tsan" && TSAN_OPTIONS=halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600 -L '^(sound|audio)$')

echo "== fuzzing"
FUZZ_BUILD="$here/build-ci-fuzz" "$here/scripts/fuzz.sh" "${VOKAR_FUZZ_SECONDS:-30}"

echo "== clang-tidy"
"$here/scripts/tidy.sh" "$here/build-ci"

echo "== all tests passed"
