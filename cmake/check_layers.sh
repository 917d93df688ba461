#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layer rule, checked on the sources: every #include of every file under
# SRC is one its folder may use, by the table the build writes from its
# vokar_rule() calls (lines "FOLDER core|- SEEN...", and "refused HEADER..."
# for the system headers no core folder may include). The include paths of the
# libraries already refuse a header of a layer they may not see; this names
# the rule, and also catches system headers and paths that climb out with "..".
#   check_layers.sh SRC TABLE
set -uo pipefail
src=${1:?usage: check_layers.sh SRC TABLE}
table=${2:?usage: check_layers.sh SRC TABLE}

declare -A sees core
folders=()
refused=()
while read -r folder kind rest; do
  case $folder in
    '#'* | '') continue ;;
    refused) read -r -a refused <<<"$kind $rest" ;;
    *)
      sees[$folder]=$rest
      core[$folder]=$kind
      folders+=("$folder")
      ;;
  esac
done <"$table"

# The rule of the longest folder that holds FILE, or nothing.
folder_of() {
  local best='' f
  for f in "${folders[@]}"; do
    if [[ $1 == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  echo "$best"
}

is_refused() {
  local pattern
  for pattern in "${refused[@]}"; do
    # shellcheck disable=SC2053 # the table's entries are globs (SDL2/*)
    if [[ $1 == $pattern ]]; then return 0; fi
  done
  return 1
}

cd "$src" || exit 2
status=0
while IFS= read -r file; do
  folder=$(folder_of "$file")
  if [ -z "$folder" ]; then
    echo "$file: no layer rule holds this folder (add a vokar_rule)"
    status=1
    continue
  fi
  while IFS= read -r line; do
    lineno=${line%%:*}
    text=${line#*:}
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      inc=${BASH_REMATCH[1]}
      ok=0
      if [[ $inc != *..* ]]; then
        for seen in ${sees[$folder]}; do
          if [[ $inc == "$seen"/* ]]; then ok=1; fi
        done
      fi
      if [ $ok -eq 0 ]; then
        echo "$file:$lineno: may not include \"$inc\": the layer rule lets $folder/ see only ${sees[$folder]}"
        status=1
      fi
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      inc=${BASH_REMATCH[1]}
      if [ "${core[$folder]}" = core ] && is_refused "$inc"; then
        echo "$file:$lineno: may not include <$inc>: the layer rule keeps time, chance, threads," \
          "files, the environment and every frontend out of the game's layers"
        status=1
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | sed 's#^\./##' | sort)

if [ $status -eq 0 ]; then
  echo "layers: every include keeps to its layer"
fi
exit $status
