#!/usr/bin/env bash
# Sets up what the tests need, then builds and runs every test: once with
# warnings as errors; once under AddressSanitizer and UndefinedBehaviorSanitizer;
# the tone queue and audio tests under ThreadSanitizer; a short run of every
# fuzz target; the Debian package, built and linted; the web page (its
# simulator under node, the page in headless Chromium); and clang-tidy. Each
# native stage is a preset of CMakePresets.json.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/deps.sh
jobs=$(nproc)

echo "== build and test"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== ThreadSanitizer: the tone queue and the audio thread"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target test_common test_sound test_audio
ctest --preset tsan -j "$jobs"

echo "== fuzzing"
scripts/fuzz.sh "${VOKAR_FUZZ_SECONDS:-30}"

echo "== the Debian package"
scripts/package.sh

echo "== the web page: built, the simulator's scripts under node, played in headless Chromium"
scripts/deps.sh --web-test
scripts/web.sh build
tests/web/run_wasm_e2e.sh build-web/wasm
node tests/web/worklet_test.js src/frontends/web/page/tone-worklet.js
/usr/bin/python3 tests/web/play_test.py build-web

echo "== clang-tidy"
scripts/tidy.sh "$here/build-ci"

echo "== all tests passed"
