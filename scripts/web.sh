#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game as a web page.
#   scripts/web.sh build           builds the page into build-web/site/
#   scripts/web.sh [--port N]      builds it and serves it on http://127.0.0.1:N/ (8000)
# Installs what it needs with apt-get on Debian, as the other scripts do.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

port=8000
serve=1
while [ $# -gt 0 ]; do
  case $1 in
    build) serve=0 ;;
    --port)
      [ $# -ge 2 ] || { echo "vokar: --port needs a number" >&2; exit 2; }
      port=$2
      shift
      ;;
    --port=*) port=${1#--port=} ;;
    -h | --help)
      sed -n '3,6p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "vokar: unknown argument '$1' (try --help)" >&2
      exit 2
      ;;
  esac
  shift
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "vokar: --port wants a port number from 1 to 65535, not '$port'" >&2
  exit 2
fi

scripts/deps.sh --web
# The toolchain's own scripts find their modules only here on Debian.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=build-web

# Runs a build step quietly; a failing one shows what it said.
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "vokar: the page's build failed: $*" >&2
    exit 1
  fi
  rm -f "$log"
}

# The glyph table comes from the native build of the window's rasterizer.
quiet cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
quiet cmake --build "$out/native" --target vokar_web_glyphs vokar_icon vokar
"$out/native/vokar_web_glyphs" "$out/native/web_glyphs.cpp.new"
if ! cmp -s "$out/native/web_glyphs.cpp.new" "$out/native/web_glyphs.cpp"; then
  mv "$out/native/web_glyphs.cpp.new" "$out/native/web_glyphs.cpp"
else
  rm "$out/native/web_glyphs.cpp.new"
fi

# (emcmake announces the command it runs on standard error; the rest stays.)
emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVOKAR_WEB_GLYPHS="$here/$out/native/web_glyphs.cpp" >/dev/null 2> >(grep -v '^configure: ' >&2)
quiet cmake --build "$out/wasm"

site=$out/site
rm -rf "$site"
mkdir -p "$site"
page=src/frontends/web/page
cp "$page/manifest.webmanifest" "$out/wasm/page/vokar.wasm" "$site/"
# The page without its style sheet's comments and the indentation.
python3 - "$page/index.html" "$site/index.html" <<'EOF'
import re
import sys
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
lines = (line.strip() for line in text.splitlines())
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(line for line in lines if line) + "\n")
EOF
# Every script goes out compressed and with short local names, a third less to
# fetch: the page's own and the toolchain's glue alike (which names what it
# shares with the page as properties, never as variables).
minify() {
  terser "$1" --compress --mangle -o "$2.new" ||
    { echo "vokar: could not minify $1" >&2; exit 1; }
  mv "$2.new" "$2"
}
minify "$out/wasm/page/vokar.js" "$site/vokar.js"
minify "$page/page.js" "$site/page.js"
minify "$page/tone-worklet.js" "$site/tone-worklet.js"
# The viewer of recordings, fetched only when the player opens one.
cp "$out/wasm/page/vokar-watch.wasm" "$site/"
minify "$out/wasm/page/vokar-watch.js" "$site/vokar-watch.js"
minify "$page/watch.js" "$site/watch.js"
# The favicon and the installed app's icon, drawn from the game's glyphs.
"$out/native/vokar_icon" "$site/icon-64.png"
"$out/native/vokar_icon" "$site/icon-192.png" 3
# The font's licence asks that its attribution travel with it.
font_package=$(sed -n 's/^VOKAR_EGA_FONT_PACKAGE:STRING=//p' "$out/native/CMakeCache.txt")
cp "/usr/share/doc/${font_package:-fonts-pc}/copyright" "$site/font-licence.txt"
# The offline worker names its cache after this build's files, so a new
# build replaces the cached one whole.
build_id=$(cd "$site" && sha256sum -- * | sha256sum | cut -c1-16)
sed "s/@BUILD@/$build_id/" "$page/sw.js" >"$site/sw.js.src"
minify "$site/sw.js.src" "$site/sw.js"
rm "$site/sw.js.src"
echo "vokar: the page is in $site/"

[ "$serve" = 1 ] || exit 0
echo "vokar: serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
