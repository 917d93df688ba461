#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as man shows it: groff has no warning about it, and every
# section the page promises is there.
#   manual_roff.sh GROFF PAGE
set -uo pipefail
groff=$1
page=$2
warnings=$("$groff" -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
text=$("$groff" -man -Tutf8 -P-c -P-b -P-u "$page" 2>/dev/null)
status=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES 'EXIT STATUS' 'SEE ALSO' AUTHORS; do
  if ! grep -qx "$section" <<<"$text"; then
    echo "$page: no section $section"
    status=1
  fi
done
exit $status
