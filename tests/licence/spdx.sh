#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the tree names its licence on an SPDX line at its top
# (after a #! line). With --fix, the line is added where it is missing.
#   spdx.sh [--fix] ROOT
set -uo pipefail
fix=0
if [ "${1:-}" = --fix ]; then
  fix=1
  shift
fi
root=${1:?usage: spdx.sh [--fix] ROOT}
cd "$root" || exit 2
tag='SPDX-License-Identifier: MIT'

# The comment that carries the line in each kind of file, or nothing for the
# files that are data rather than source.
comment_for() {
  case $1 in
    *.h | *.cpp | *.h.in | *.js) echo "// $tag" ;;
    *.cmake | */CMakeLists.txt | CMakeLists.txt | *.sh | *.bash | *.py | .ci/run) echo "# $tag" ;;
    *.html) echo "<!-- $tag -->" ;;
    *) ;;
  esac
}

status=0
while IFS= read -r file; do
  line=$(comment_for "$file")
  [ -n "$line" ] || continue
  if head -n 3 "$file" | grep -qF "$tag"; then continue; fi
  if [ $fix -eq 0 ]; then
    echo "$file: no '$tag' line at its top"
    status=1
    continue
  fi
  first=$(head -n 1 "$file")
  tmp=$(mktemp)
  if [[ $first == '#!'* || $first == '<!DOCTYPE'* || $first == '<!doctype'* ]]; then
    { echo "$first"; echo "$line"; tail -n +2 "$file"; } >"$tmp"
  else
    { echo "$line"; cat "$file"; } >"$tmp"
  fi
  cat "$tmp" >"$file"
  rm -f "$tmp"
done < <(git ls-files --cached --others --exclude-standard -- src tests bench scripts cmake CMakeLists.txt .ci)
exit $status
