#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one simulator script and compares what it gives with what it should.
#
# usage: run_e2e.sh VOKAR DIR/NAME.script
#
# - standard output must equal DIR/NAME.expected, byte for byte;
# - the exit status must be the one a line "# expect-exit N" of the script
#   gives (0 without one);
# - standard error must equal DIR/NAME.stderr when that file exists, and be
#   empty otherwise.
# With VOKAR_E2E_WRITE=1 the files are written from the run instead (read them
# against the game's rules before committing them).
set -u
vokar=$1
script=$2
base=${script%.script}
want_status=$(sed -n 's/^# expect-exit \([0-9][0-9]*\)[[:space:]]*$/\1/p' "$script" | head -n 1)
want_status=${want_status:-0}

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$vokar" --script "$script" >"$out" 2>"$err"
status=$?
# The script's own path varies with the checkout; name it by its file name.
sed -i "s|$script|$(basename "$script")|g" "$err"

if [ "${VOKAR_E2E_WRITE:-0}" = 1 ]; then
  cp "$out" "$base.expected"
  if [ -s "$err" ]; then cp "$err" "$base.stderr"; else rm -f "$base.stderr"; fi
  echo "written: $base.expected (exit status $status)"
  exit 0
fi

failed=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  failed=1
fi
if ! diff -u "$base.expected" "$out"; then
  echo "standard output differs from $(basename "$base").expected"
  failed=1
fi
if [ -f "$base.stderr" ]; then
  if ! diff -u "$base.stderr" "$err"; then
    echo "standard error differs from $(basename "$base").stderr"
    failed=1
  fi
elif [ -s "$err" ]; then
  echo "unexpected standard error:"
  cat "$err"
  failed=1
fi
exit $failed
