#!/usr/bin/env bash
# The layer rule, checked on the sources: every #include of every file under
# SRC is one its folder may use. The build's include paths already refuse a
# header of a layer a library may not see; this also catches system headers
# (SDL, termios, unistd.h, sys/ioctl.h) and paths that climb out with "..".
#   check_layers.sh SRC
set -uo pipefail
src=${1:?usage: check_layers.sh SRC}
cd "$src" || exit 2

# The project folders each layer may include from, as extended regexes.
allowed_for() {
  case $1 in
    platform/*) echo 'platform/' ;;
    console/*) echo '(platform|console)/' ;;
    sound/*) echo '(platform|console|sound)/' ;;
    game/*) echo '(platform|console|sound|game)/' ;;
    frontends/audio/*) echo '(platform|frontends/audio)/' ;;
    frontends/host/*) echo '(platform|frontends/(host|audio))/' ;;
    frontends/*)
      local own=${1#frontends/}
      own=${own%%/*}
      echo "(platform|frontends/($own|host|audio))/"
      ;;
    app/*) echo '(platform|console|sound|game|frontends/[a-z]+)/' ;;
    # Build-time tools wire frontends together (the page's glyphs come from
    # the window's rasterizer) but never see the game.
    tools/*) echo '(platform|frontends/[a-z]+)/' ;;
    *) echo 'NOTHING' ;;
  esac
}

# System headers that only a frontend may use.
core_forbidden='^(SDL|SDL2/|termios\.h|unistd\.h|sys/ioctl\.h|emscripten)'

status=0
while IFS= read -r file; do
  allowed=$(allowed_for "$file")
  while IFS= read -r line; do
    lineno=${line%%:*}
    text=${line#*:}
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      inc=${BASH_REMATCH[1]}
      if [[ $inc == *..* ]] || ! [[ $inc =~ ^$allowed ]]; then
        echo "$file:$lineno: may not include \"$inc\""
        status=1
      fi
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      inc=${BASH_REMATCH[1]}
      case $file in
        platform/* | console/* | sound/* | game/*)
          if [[ $inc =~ $core_forbidden ]]; then
            echo "$file:$lineno: the game's layers may not include <$inc>"
            status=1
          fi
          ;;
      esac
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | sed 's#^\./##' | sort)

if [ $status -eq 0 ]; then
  echo "layers: every include keeps to its layer"
fi
exit $status
