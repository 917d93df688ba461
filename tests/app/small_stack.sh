#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stack limit too small for the game is refused with one line and status 1
# before the game starts, instead of a fault at some step; help still works.
set -uo pipefail
VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
failures=0
check() {
  if [ "$1" = "$2" ]; then echo "ok: $3"; else echo "FAIL: $3: got '$1', want '$2'"; failures=$((failures + 1)); fi
}
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for mode in "--script /dev/null" "--terminal"; do
  # shellcheck disable=SC2086
  (ulimit -s 64 && exec "$VOKAR" $mode </dev/null >/dev/null 2>"$err")
  check "$?" 1 "64 KiB, $mode: status 1"
  check "$(cat "$err")" "vokar: the stack limit is 64 KiB; the game needs at least 1024 KiB (ulimit -s 1024)" \
    "64 KiB, $mode: the one line"
done
(ulimit -s 64 && exec "$VOKAR" --help >/dev/null 2>"$err")
check "$?" 0 "64 KiB: --help still answers"
(ulimit -s 8192 && exec "$VOKAR" --script /dev/null </dev/null >/dev/null 2>"$err")
check "$?" 0 "8192 KiB (the usual): the game runs"
[ "$failures" -eq 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
