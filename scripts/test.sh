#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up what the tests need, then builds and runs every test: once with
# warnings as errors; once under AddressSanitizer and UndefinedBehaviorSanitizer;
# the tone queue and audio tests under ThreadSanitizer; a short run of every
# fuzz target; the Debian package, built and linted; the web page (its
# simulator under node, the page in headless Chromium and Firefox); and
# clang-tidy. Each native stage is a preset of CMakePresets.json.
#
# Each stage prints one line, its name and how long it took; its whole output
# goes to build-logs/<stage>.log, and is printed in full when the stage fails,
# which ends the run with the failing command's status. A stage whose compiler
# or CMake warned fails too: the ci preset's -Werror does not see what only the
# optimiser of the release and package builds finds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
jobs=$(nproc)
logs="$here/build-logs"
mkdir -p "$logs"

# What a compiler (file:line[:column]: warning:, or the driver's own), the
# linker or CMake prints when it warns.
warning='^[^ ]+:[0-9]+(:[0-9]+)?: warning:|^(emcc|em\+\+|clang(\+\+)?|gcc|g\+\+|c\+\+|[^ ]*ld): warning:|^CMake Warning'

# stage NAME COMMAND [ARG...]: runs COMMAND (a program or a function below)
# with errexit on, so a stage stops at its first failing command.
stage() {
  local name=$1
  shift
  local log="$logs/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '-' | tr -s '-' | sed 's/-$//').log"
  local start=$SECONDS status
  set +e
  (
    set -e
    "$@"
  ) >"$log" 2>&1 </dev/null
  status=$?
  set -e
  local took=$((SECONDS - start)) why
  why="exit status $status"
  if [ "$status" -eq 0 ] && grep -Eq "$warning" "$log"; then
    status=1
    why="$(grep -Ec "$warning" "$log") lines of compiler or CMake warnings"
  fi
  if [ "$status" -ne 0 ]; then
    printf 'FAIL %-60s %3dm%02ds (%s)\n' "$name" $((took / 60)) $((took % 60)) "$why"
    echo "---- output of '$name' ($log):"
    cat "$log"
    echo "---- end of '$name'"
    exit "$status"
  fi
  printf 'ok   %-60s %3dm%02ds\n' "$name" $((took / 60)) $((took % 60))
}

preset_build_and_test() {
  local preset=$1
  shift
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs" "$@"
  ctest --preset "$preset" -j "$jobs"
}

web_page() {
  scripts/deps.sh --web-test
  scripts/web.sh build
  tests/web/run_wasm_e2e.sh build-web/wasm
  node tests/web/worklet_test.js src/frontends/web/page/tone-worklet.js
  /usr/bin/python3 tests/web/play_test.py build-web
  /usr/bin/python3 tests/web/watch_test.py build-web
  /usr/bin/python3 tests/web/firefox_test.py build-web
}

begin=$SECONDS
stage "dependencies" scripts/deps.sh
stage "build and test (warnings as errors)" preset_build_and_test ci
stage "AddressSanitizer and UndefinedBehaviorSanitizer" preset_build_and_test asan
stage "ThreadSanitizer: the tone queue and the audio thread" \
  preset_build_and_test tsan --target test_common test_sound test_audio
stage "fuzzing" scripts/fuzz.sh "${VOKAR_FUZZ_SECONDS:-30}"
stage "the Debian package" scripts/package.sh
stage "the web page: node, headless Chromium and Firefox" web_page
stage "clang-tidy" scripts/tidy.sh "$here/build-ci"
took=$((SECONDS - begin))
printf 'all stages passed in %dm%02ds (logs in build-logs/)\n' $((took / 60)) $((took % 60))
