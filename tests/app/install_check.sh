#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install BUILD --prefix P` puts in a scratch prefix: exactly the
# files of installed.files, a program that plays an e2e script exactly, a
# desktop entry that starts it by its full path, metainfo that AppStream
# accepts, and the manual page that `man 6 vokar` finds there.
#   install_check.sh BUILD SOURCE APP_ID
set -uo pipefail
build=$1
source=$2
app_id=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

failures=0
check() { # WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
  echo "FAIL: cmake --install"
  echo "$log"
  exit 1
fi
want=$(sed "s/@APP_ID@/$app_id/" "$here/installed.files" | sort)
have=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$want" = "$have" ]; then
  echo "ok: the installed files are the expected ones"
else
  echo "FAIL: the installed files differ from installed.files (< expected, > installed):"
  diff <(echo "$want") <(echo "$have") | grep '^[<>]'
  failures=$((failures + 1))
fi

check "the installed program plays full_game.script exactly" \
  "$source/tests/e2e/run_e2e.sh" "$prefix/games/vokar" "$source/tests/e2e/full_game.script"
check "the desktop entry starts the installed program" \
  grep -qxF "Exec=$prefix/games/vokar --window" "$prefix/share/applications/vokar.desktop"
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate --no-net passes the metainfo" \
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml"
else
  echo "FAIL: no appstreamcli (Debian package appstream) to check the metainfo"
  failures=$((failures + 1))
fi
page=$(MANPATH="$prefix/share/man" MANPAGER=cat MANWIDTH=80 man 6 vokar 2>&1)
check "man 6 vokar shows the installed page" grep -q "vokar - find in how many ways" <<<"$page"
check "the page names the version" grep -q "vokar $("$prefix/games/vokar" --version | head -n 1 | cut -d' ' -f2)" <<<"$page"

[ "$failures" -eq 0 ] && exit 0
echo "$failures install checks failed"
exit 1
