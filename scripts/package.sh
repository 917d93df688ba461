#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package (the `package` preset) and checks it: lintian
# reports no error and no warning; the files are where Debian puts them; the
# dependencies are declared; the program unpacked from the package runs and
# plays a simulator script exactly. With --install it is also installed with
# apt-get, tried in place, and removed again.
#
# usage: scripts/package.sh [--install]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
install=0
[ "${1:-}" = "--install" ] && install=1

cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build-package/vokar_*.deb
cpack --preset deb >/dev/null
deb=$(ls build-package/vokar_*.deb)
echo "package: $deb"

failures=0
check() { # WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# Root is what CI runs as; lintian only warns about it.
check "lintian: no error, no warning" lintian --fail-on error,warning "$deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $1, $6}')
app_id=$(sed -n 's/^VOKAR_APP_ID:STRING=//p' build-package/CMakeCache.txt)
for want in '-rwxr-xr-x ./usr/games/vokar' \
  '-rw-r--r-- ./usr/share/man/man6/vokar.6.gz' \
  '-rw-r--r-- ./usr/share/applications/vokar.desktop' \
  '-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/vokar.png' \
  '-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/vokar.png' \
  "-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml" \
  '-rw-r--r-- ./usr/share/doc/vokar/copyright' \
  '-rw-r--r-- ./usr/share/doc/vokar/changelog.gz'; do
  check "holds ${want#* }" grep -qxF -- "$want" <<<"$contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
for want in fonts-pc libsdl2-2.0-0 libfreetype6; do
  check "depends on $want" grep -qE "(^|, )$want( |,|$)" <<<"$depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
version=$("$unpacked/usr/games/vokar" --version | head -n 1)
check "the program says its version ($version)" [ "$version" = "vokar $(dpkg-deb -f "$deb" Version)" ]
check "the manual page has the same version" \
  grep -qE "^\.TH VOKAR 6 \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" \"$version\"" <(zcat "$unpacked/usr/share/man/man6/vokar.6.gz")
check "appstreamcli validate --no-net passes the metainfo" \
  appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/$app_id.metainfo.xml"
check "the desktop entry starts /usr/games/vokar" \
  grep -qx 'Exec=/usr/games/vokar --window' "$unpacked/usr/share/applications/vokar.desktop"
check "the unpacked program plays tests/e2e/first_deal.script exactly" \
  tests/e2e/run_e2e.sh "$unpacked/usr/games/vokar" tests/e2e/first_deal.script

if [ "$install" = 1 ]; then
  if dpkg-query -W vokar >/dev/null 2>&1; then
    echo "FAIL: a vokar package is installed already; not replacing it"
    failures=$((failures + 1))
  else
    apt-get install -y -qq "$(realpath "$deb")" >/dev/null
    check "installed: vokar --version" [ "$(/usr/games/vokar --version | head -n 1)" = "$version" ]
    check "installed: man -w vokar" [ "$(man -w vokar)" = /usr/share/man/man6/vokar.6.gz ]
    for script in tests/e2e/*.script; do
      check "installed: $(basename "$script")" tests/e2e/run_e2e.sh /usr/games/vokar "$script"
    done
    apt-get remove -y -qq vokar >/dev/null
    check "removed again" bash -c '! dpkg-query -W -f="\${Status}" vokar 2>/dev/null | grep -q "ok installed"'
  fi
fi

if [ "$failures" -eq 0 ]; then
  echo "package checks passed"
  exit 0
fi
echo "$failures package checks failed"
exit 1
