#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layer check against forbidden includes planted in a scratch copy of the
# sources: the real tree passes, and each plant fails with the rule it breaks.
#   plants.sh CHECK SRC TABLE
set -uo pipefail
check=${1:?usage: plants.sh CHECK SRC TABLE}
src=${2:?}
table=${3:?}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
if ! out=$("$check" "$src" "$table"); then
  echo "the real tree fails the layer check:"
  echo "$out"
  status=1
fi

# file | the planted line | what the check must say
plants=(
  'game/Deal.cpp|#include "frontends/common/RealClock.h"|game/Deal.cpp:1: may not include "frontends/common/RealClock.h": the layer rule lets game/ see only platform console sound game'
  'game/Deal.cpp|#include <chrono>|game/Deal.cpp:1: may not include <chrono>: the layer rule keeps time'
  'console/KeyTrap.cpp|#include <cstdlib>|console/KeyTrap.cpp:1: may not include <cstdlib>'
  'sound/ToneQueue.cpp|#include <thread>|sound/ToneQueue.cpp:1: may not include <thread>'
  'platform/Machine.h|#include <SDL2/SDL.h>|platform/Machine.h:1: may not include <SDL2/SDL.h>'
  'frontends/sim/Script.cpp|#include "frontends/host/FilePrinter.h"|may not include "frontends/host/FilePrinter.h": the layer rule lets frontends/sim/ see only'
  'frontends/window/Icon.cpp|#include "frontends/terminal/KeyDecoder.h"|may not include "frontends/terminal/KeyDecoder.h"'
  'frontends/common/Utf8.cpp|#include "game/Game.h"|may not include "game/Game.h"'
  'game/Search.cpp|#include "../frontends/common/Cp437.h"|may not include "../frontends/common/Cp437.h"'
)
for plant in "${plants[@]}"; do
  IFS='|' read -r file line want <<<"$plant"
  rm -rf "$scratch/src"
  cp -r "$src" "$scratch/src"
  { echo "$line"; cat "$src/$file"; } >"$scratch/src/$file"
  if out=$("$check" "$scratch/src" "$table"); then
    echo "planted in $file, passed: $line"
    status=1
  elif [[ $out != *"$want"* ]]; then
    echo "planted in $file: $line"
    echo "  wanted: $want"
    echo "  got:    $out"
    status=1
  fi
done
# A system header the game may use stays allowed.
rm -rf "$scratch/src"
cp -r "$src" "$scratch/src"
{ echo '#include <array>'; cat "$src/game/Deal.cpp"; } >"$scratch/src/game/Deal.cpp"
if ! out=$("$check" "$scratch/src" "$table"); then
  echo "an allowed <array> was refused: $out"
  status=1
fi
[ $status -eq 0 ] && echo "layers: ${#plants[@]} plants refused, the real tree passes"
exit $status
