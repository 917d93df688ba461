#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up what the game needs, builds it, and starts it: in a window where a
# display is reachable, else in this terminal. Options go to the game.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" --play
cd "$here"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec "$here/build/vokar" "$@"
