# SPDX-License-Identifier: MIT
# Shared by the tmux tests of the terminal frontend: a private tmux server,
# a pane of a given size running a shell, and helpers to drive the game in
# it and compare the terminal before and after. Sourced, not run.
set -euo pipefail

VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
VOKAR=$(cd "$(dirname "$VOKAR")" && pwd)/$(basename "$VOKAR")
command -v tmux >/dev/null 2>&1 || { echo "tmux is missing: skipped"; exit 77; }

WORK=$(mktemp -d)
SOCKET="vokar-test-$$"
panes=0
T() { tmux -L "$SOCKET-$panes" -f /dev/null "$@"; }
cleanup() {
  T kill-server 2>/dev/null || true
  sleep 0.2
  rm -rf "$WORK" 2>/dev/null || true
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# start_pane COLS ROWS: a fresh session whose pane runs a plain shell.
start_pane() {
  # A server of its own each time: a new session on a server that is still
  # exiting would go with it.
  T kill-server 2>/dev/null || true
  panes=$((panes + 1))
  T new-session -d -s t -x "$1" -y "$2" "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=screen-256color PS1='$ ' bash --norc --noprofile"
  T set -sg escape-time 0
  T set -g status off
  wait_for '^\$' 5
}

screen() { T capture-pane -p -t t; }

# wait_for REGEX SECONDS: until the pane shows it; false on timeout.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if screen | grep -Eq -- "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

expect_screen() {
  if wait_for "$1" "$2"; then
    pass "$3"
  else
    fail "$3: '$1' not shown; the screen:"
    screen | sed 's/^/  | /'
  fi
}

keys() { T send-keys -t t "$@"; }

# The pane's modes tmux knows: alternate screen, cursor shown, wrap, keypad,
# insert, origin, mouse.
modes() {
  T display -p -t t 'alt=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag} keypad=#{keypad_flag},#{keypad_cursor_flag} insert=#{insert_flag} origin=#{origin_flag} mouse=#{mouse_any_flag}'
}

# run_game ARGS...: (with GAME_ENV="env NAME=VALUE..." for its environment) records the terminal's state, starts the game in the
# pane with its pid in $WORK/pid, its stderr in $WORK/err and, once it has
# ended, its status in $WORK/status and the state after in $WORK/*.after.
run_game() {
  rm -f "$WORK/status" "$WORK/pid"
  local record=
  if [ "${VOKAR_TEST_RECORD:-}" = 1 ]; then
    recordings=$((${recordings:-0} + 1))
    RECORDING=$WORK/recording.$recordings.script
    record="--record $RECORDING"
  fi
  keys "clear; echo BEFORE-THE-GAME; stty -a > $WORK/stty.before" Enter
  wait_for 'BEFORE-THE-GAME' 5
  sleep 0.3
  screen > "$WORK/screen.before"
  modes > "$WORK/modes.before"
  keys "sh -c 'echo \$\$ > $WORK/pid; exec ${GAME_ENV:-} $VOKAR $* $record 2>$WORK/err'; echo \$? > $WORK/status; stty -a > $WORK/stty.after" Enter
  local i
  for ((i = 0; i < 50; i++)); do [ -s "$WORK/pid" ] && break; sleep 0.1; done
}

# wait_end SECONDS: until the game has ended; false on timeout.
wait_end() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    if [ -s "$WORK/status" ] && [ -s "$WORK/stty.after" ]; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# check_end WHAT STATUS: the game ended with STATUS and left the terminal as
# it found it: the same termios, the same modes, the screen from before
# back (the lines before the command unchanged, no game text left).
check_end() {
  local what=$1 want=$2
  if ! wait_end 20; then
    fail "$what: the game did not end"
    screen | sed 's/^/  | /'
    return
  fi
  local status
  status=$(cat "$WORK/status")
  [ "$status" = "$want" ] && pass "$what: exit status $status" || fail "$what: exit status $status, want $want"
  if diff -u "$WORK/stty.before" "$WORK/stty.after" >"$WORK/stty.diff"; then
    pass "$what: stty -a as before"
  else
    fail "$what: stty -a differs"
    sed 's/^/  | /' "$WORK/stty.diff"
  fi
  modes > "$WORK/modes.after"
  if diff -u "$WORK/modes.before" "$WORK/modes.after" >"$WORK/modes.diff"; then
    pass "$what: terminal modes as before ($(cat "$WORK/modes.after"))"
  else
    fail "$what: terminal modes differ"
    sed 's/^/  | /' "$WORK/modes.diff"
  fi
  [ "${VOKAR_TEST_RECORD:-}" = 1 ] && check_replay "$what" "$status"
  screen > "$WORK/screen.after"
  local head
  head=$(grep -v '^$' "$WORK/screen.before" | head -1)
  if [ "$(grep -v '^$' "$WORK/screen.after" | head -1)" = "$head" ] &&
    ! grep -Eq 'VOKAR|score|choose|Hit any key|GOODBYE' "$WORK/screen.after"; then
    pass "$what: the screen from before is back"
  else
    fail "$what: the screen after the end:"
    sed 's/^/  | /' "$WORK/screen.after"
  fi
}

# check_replay WHAT STATUS: with VOKAR_TEST_RECORD=1 every game records
# itself; its recording, replayed by the simulator, ends as the session did
# (a session that died leaves a recording cut where it died, which plays
# to that point and waits).
check_replay() {
  local got=0 last
  "$VOKAR" --script "$RECORDING" >"$WORK/replay.out" 2>"$WORK/replay.err" || got=$?
  last=$(tail -n 1 "$WORK/replay.out")
  if grep -q '^# The program ended with exit status ' "$RECORDING"; then
    [ "$got" = "$2" ] && [ "$last" = "exit $2" ] &&
      pass "$1: the recording replays to the same end, exit $2" ||
      fail "$1: the recording replays to status $got ('$last' $(cat "$WORK/replay.err")), the session ended $2"
  else
    [ "$got" = 0 ] && [[ "$last" == "waiting t="* ]] &&
      pass "$1: the recording cut by the death replays to its cut" ||
      fail "$1: the cut recording replays to status $got ('$last' $(cat "$WORK/replay.err"))"
  fi
}

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all passed"
    exit 0
  fi
  echo "$failures failed"
  exit 1
}
