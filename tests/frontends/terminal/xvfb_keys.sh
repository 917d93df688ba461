#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game's keys typed into real terminal emulators under Xvfb (xterm,
# rxvt-unicode, kitty and alacritty with software GL, st, mlterm, konsole, lxterminal
# (a VTE terminal), foot in weston, where installed and they start), decoded
# as the game decodes them; then a short game in the same window, ended from
# the menu with the terminal as before, cursor style and cursor position too. Every emulator gets its size in cells
# and its font by name, and a home of its own: nothing the machine's fonts,
# settings or an emulator's remembered window size say decides the size.
# Prints the bytes each terminal sent per key. 77 (skipped) where Xvfb,
# xdotool or every emulator is missing.
#   xvfb_keys.sh PATH-TO-VOKAR PATH-TO-KEY-PROBE
set -euo pipefail
VOKAR=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
PROBE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
for tool in Xvfb xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
WORK=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] && echo "work: $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

# A home, settings and cache of the test's own for every emulator.
mkdir -p "$WORK/home" "$WORK/config" "$WORK/cache" "$WORK/data"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/data
FONT="DejaVu Sans Mono"
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
pids+=("$!")
for ((i = 0; i < 50; i++)); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")

# launch NAME COMMAND...: the emulator running COMMAND in a window titled
# VOKAR-TEST; the window's id in $win, empty when it did not start.
launch() {
  local name=$1
  shift
  case $name in
    xterm) xterm -T VOKAR-TEST -geometry 100x30 -fa "$FONT" -fs 10 -e "$@" >"$WORK/$name.log" 2>&1 & ;;
    urxvt) urxvt -title VOKAR-TEST -geometry 100x30 -fn "xft:$FONT:pixelsize=14" -e "$@" \
      >"$WORK/$name.log" 2>&1 & ;;
    # kitty remembers the size of its last window unless told not to.
    kitty) LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --title VOKAR-TEST \
      -o remember_window_size=no -o initial_window_width=100c -o initial_window_height=30c \
      -o font_family="$FONT" -o font_size=10 "$@" >"$WORK/$name.log" 2>&1 & ;;
    alacritty) LIBGL_ALWAYS_SOFTWARE=1 alacritty --config-file /dev/null --title VOKAR-TEST \
      -o window.dimensions.columns=100 -o window.dimensions.lines=30 \
      -o "font.normal.family=$FONT" -o font.size=10 -e "$@" >"$WORK/$name.log" 2>&1 & ;;
    # A VTE terminal: its font from a settings file of the test's own.
    lxterminal)
      mkdir -p "$XDG_CONFIG_HOME/lxterminal"
      printf '[general]\nfontname=%s 10\nhidemenubar=true\n' "$FONT" >"$XDG_CONFIG_HOME/lxterminal/lxterminal.conf"
      lxterminal --no-remote -t VOKAR-TEST --geometry=100x30 -e "$(printf "%q " "$@")" \
        >"$WORK/$name.log" 2>&1 & ;;
    # konsole: its size, font and title from a profile of the test's own; it
    # names its window "VOKAR-TEST — Konsole".
    konsole)
      mkdir -p "$XDG_DATA_HOME/konsole"
      printf '[General]\nName=vokar\nParent=FALLBACK/\nLocalTabTitleFormat=VOKAR-TEST\nTerminalColumns=100\nTerminalRows=30\n[Appearance]\nFont=%s,10,-1,5,50,0,0,0,0,0\n' \
        "$FONT" >"$XDG_DATA_HOME/konsole/vokar.profile"
      QT_QPA_PLATFORM=xcb konsole --separate --nofork --hide-menubar --hide-tabbar --profile vokar \
        -e "$@" >"$WORK/$name.log" 2>&1 & ;;
    st) st -t VOKAR-TEST -g 100x30 -f "$FONT:pixelsize=14" -e "$@" >"$WORK/$name.log" 2>&1 & ;;
    mlterm) mlterm -T VOKAR-TEST -g 100x30 --deffont "$FONT" -w 14 -e "$@" >"$WORK/$name.log" 2>&1 & ;;
    foot)
      # A Wayland terminal: in weston's window on the X display.
      win=""
      start_weston || return 0
      WAYLAND_DISPLAY=$WESTON foot --config=/dev/null -W 100x30 -f "$FONT:size=10" "$@" \
        >"$WORK/$name.log" 2>&1 &
      pids+=("$!")
      win=$weston_win
      sleep 1.5
      xdotool mousemove 500 350 click 1 2>/dev/null || true
      return 0 ;;
  esac
  pids+=("$!")
  win=""
  for ((i = 0; i < 100; i++)); do
    win=$(xdotool search --name '^VOKAR-TEST( — Konsole)?$' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
}

# Ends the emulator launched last and waits until its window is gone, so
# that the next one's window is not taken for it.
close_window() {
  kill "${pids[-1]}" 2>/dev/null || true
  [ -n "$weston_win" ] && [ "$win" = "$weston_win" ] && { sleep 0.3; return 0; }
  for ((i = 0; i < 50; i++)); do
    xdotool search --name '^VOKAR-TEST( — Konsole)?$' >/dev/null 2>&1 || break
    sleep 0.1
  done
}

# weston on the X display, once, for foot: its window in $weston_win.
weston_win=""
WESTON=vokar-test-$$
start_weston() {
  [ -n "$weston_win" ] && return 0
  command -v weston >/dev/null 2>&1 || return 1
  mkdir -p "$WORK/run" && chmod 700 "$WORK/run"
  XDG_RUNTIME_DIR=$WORK/run weston --backend=x11-backend.so --socket="$WESTON" --width=1000 \
    --height=700 >"$WORK/weston.log" 2>&1 &
  pids+=("$!")
  for ((i = 0; i < 150; i++)); do
    weston_win=$(sed -n 's/.*x11 output .*, window id \([0-9]*\).*/\1/p' "$WORK/weston.log" | head -1)
    [ -n "$weston_win" ] && break
    sleep 0.1
  done
  export XDG_RUNTIME_DIR=$WORK/run
  [ -n "$weston_win" ]
}

# The keys, as xdotool names them with held modifiers, and what the game is
# to see.
keys=(
  "F1|F1" "F10|F10" "shift F10|Shift+F10" "ctrl F10|Ctrl+F10" "F11|F11" "F12|F12"
  "Up|Up" "Down|Down" "Left|Left" "Right|Right" "ctrl Left|Ctrl+Left" "ctrl Right|Ctrl+Right"
  "Home|Home" "End|End" "ctrl Home|Ctrl+Home" "ctrl End|Ctrl+End" "Insert|Ins" "Delete|Del"
  "Prior|PgUp" "Next|PgDn" "ctrl Next|Ctrl+PgDn" "BackSpace|Backspace" "Tab|Tab"
  "shift Tab|Shift+Tab" "Return|Enter" "Escape|Esc" "ctrl c|Ctrl+Char3" "5|Char53"
  "minus|Char45" "e|Char101" "alt x|Alt+Key120" "alt F10|Alt+F10"
)

type_key() {
  local win=$1 spec=$2
  if [[ $spec == *" "* ]]; then
    xdotool keydown "${spec%% *}" key "${spec#* }" keyup "${spec%% *}"
  else
    xdotool key "$spec"
  fi
}

failures=0
started=()
# xterm, rxvt-unicode, kitty, st and mlterm decide the test; the others
# (alacritty and foot, whose start under Xvfb and weston is slower and less
# steady on a loaded machine, lxterminal and konsole) are reported only.
strict=" xterm urxvt kitty st mlterm "
count_failure() {
  if [[ $strict == *" $1 "* ]]; then
    failures=$((failures + 1))
  else
    echo "note: $1 is reported only; not counted"
  fi
}
# After the keys, a short game in the same window: the title, F1, level 0,
# status 0, the modes as before, the cursor style the user had set (a
# blinking bar) still in force where the terminal can be asked for it, and
# the shell's cursor on the row where it was (st once took the game's kitty
# query for "restore cursor" and sent it to the top).
cat >"$WORK/style.py" <<'PY'
import os, re, select, sys, termios, tty
old = termios.tcgetattr(0)
tty.setraw(0)
os.write(1, b"\x1bP$q q\x1b\\\x1b[6n\x1b[c")
buf = b""
while select.select([0], [], [], 1)[0]:
    buf += os.read(0, 256)
    if buf.endswith(b"c"):
        break
termios.tcsetattr(0, termios.TCSANOW, old)
position = re.search(rb"\x1b\[([0-9]+);([0-9]+)R", buf)
answer = re.sub(rb"\x1b\[[0-9]+;[0-9]+R", b"", buf).split(b"\x1b[?")[0]
open(sys.argv[1], "wb").write(answer)
open(sys.argv[1] + ".row", "w").write(position.group(1).decode() if position else "none")
PY
table=$WORK/table
: >"$table"
for emu in ${VOKAR_EMULATORS:-xterm urxvt kitty st mlterm alacritty foot lxterminal konsole}; do
  command -v "$emu" >/dev/null 2>&1 || { echo "$emu: not installed"; continue; }
  out=$WORK/$emu.keys
  rm -f "$out" "$WORK/status" "$WORK/stty.after" "$WORK"/style.*.row "$WORK/style.before" "$WORK/style.after"
  launch "$emu" sh -c "$PROBE $out; printf 'one\ntwo\nthree\n\033[5 q'; stty -a > $WORK/stty.before; /usr/bin/python3 $WORK/style.py $WORK/style.before; $VOKAR --terminal --mute 2>$WORK/err; echo \$? > $WORK/status; /usr/bin/python3 $WORK/style.py $WORK/style.after; stty -a > $WORK/stty.after; sleep 30"
  for ((i = 0; i < 100; i++)); do [ -e "$out" ] && break; sleep 0.1; done
  if [ -z "$win" ] || [ ! -e "$out" ]; then
    echo "$emu: did not start under Xvfb"
    close_window
    continue
  fi
  started+=("$emu")
  # The keys an emulator keeps for itself (lxterminal's Ctrl+PgDn goes to
  # its next tab, konsole sends nothing for F11) are not typed.
  typed=()
  for k in "${keys[@]}"; do
    [ "$emu" = lxterminal ] && [ "${k#*|}" = Ctrl+PgDn ] && continue
    [ "$emu" = konsole ] && [ "${k#*|}" = F11 ] && continue
    typed+=("$k")
  done
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 1.5
  for k in "${typed[@]}"; do
    type_key "$win" "${k%%|*}"
    # Keys that share a read are told apart below; the pause keeps most apart.
    sleep 0.06
    # A lone Esc is taken only after its delay of silence.
    [ "${k#*|}" = Esc ] && sleep 0.4
  done
  xdotool keydown ctrl key d keyup ctrl
  for ((i = 0; i < 50; i++)); do grep -q '^04' "$out" 2>/dev/null && break; sleep 0.1; done
  sleep 0.3
  /usr/bin/python3 - "$emu" "$out" "$table" "${typed[@]}" <<'PY' || count_failure "$emu"
import sys
emu, path, table, specs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
# What an emulator cannot tell apart: st sends Home's bytes for Ctrl+Home.
same_as = {"st": {"Ctrl+Home": "Home"}}.get(emu, {})
lines = []
for line in open(path).read().splitlines():
    hexes, _, keys = line.partition("\t")
    if keys.startswith("(late) ") and lines:
        lines[-1][1] = (lines[-1][1] + " " + keys[7:]).strip()
    else:
        lines.append([hexes, keys])
lines = [l for l in lines if l[0] != "04"]
# One key per entry, even where two came in one read.
lines = [[h, k] for h, keys in lines for k in (keys.split(" ") if keys else [""])]
bad = 0
rows = []
for i, spec in enumerate(specs):
    xkey, want = spec.split("|")
    got_hex, got = lines[i] if i < len(lines) else ("", "(nothing)")
    ok = got == same_as.get(want, want)
    bad += not ok
    shown = "".join("ESC " if got_hex[j:j+2] == "1b" else (chr(int(got_hex[j:j+2], 16)) if 0x20 < int(got_hex[j:j+2], 16) < 0x7f else "\\x" + got_hex[j:j+2]) for j in range(0, len(got_hex), 2))
    rows.append("%s\t%s\t%s\t%s" % (emu, want, shown.strip(), "ok" if ok else "decoded as " + got))
    print(("ok: " if ok else "FAIL: ") + "%s %s: %s -> %s" % (emu, xkey, shown.strip(), got))
with open(table, "a") as f:
    f.write("\n".join(rows) + "\n")
sys.exit(1 if bad else 0)
PY
  # The probe has ended: the same window goes on with the game.
  for ((i = 0; i < 50; i++)); do [ -s "$WORK/style.before.row" ] && break; sleep 0.1; done
  sleep 1
  xdotool key F1
  sleep 1
  xdotool key 0 Return
  for ((i = 0; i < 100; i++)); do [ -s "$WORK/stty.after" ] && break; sleep 0.1; done
  status=$(cat "$WORK/status" 2>/dev/null || echo none)
  # The modes, not the size: a window may still settle its size at the start.
  if [ "$status" = 0 ] && diff -q <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.before") \
    <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.after") >/dev/null; then
    echo "ok: $emu: a game ended from the menu with status 0, stty -a as before"
  else
    echo "FAIL: $emu: status $status; stderr: $(cat "$WORK/err" 2>/dev/null)"
    count_failure "$emu"
  fi
  before=$(od -An -c "$WORK/style.before" 2>/dev/null | tr -s ' ' || true)
  after=$(od -An -c "$WORK/style.after" 2>/dev/null | tr -s ' ' || true)
  if [ "$before" = "$after" ]; then
    echo "ok: $emu: the cursor style as before (answer: ${before:-none})"
  else
    echo "FAIL: $emu: the cursor style was '$before', is '$after'"
    count_failure "$emu"
  fi
  before=$(cat "$WORK/style.before.row" 2>/dev/null || echo none)
  after=$(cat "$WORK/style.after.row" 2>/dev/null || echo none)
  if [ "$before" = "$after" ] && [ "$before" != none ] && [ "$before" != 1 ]; then
    echo "ok: $emu: the shell's cursor on row $after, as before the game"
  else
    echo "FAIL: $emu: the shell's cursor was on row $before, is on row $after"
    count_failure "$emu"
  fi
  close_window
done

echo "the bytes each terminal sent:"
column -t -s $'\t' "$table" 2>/dev/null || cat "$table"
[ ${#started[@]} -gt 0 ] || { echo "no emulator started: skipped"; exit 77; }
echo "started: ${started[*]}"
if [ "$failures" -eq 0 ]; then
  echo "all passed"
  exit 0
fi
echo "$failures failed"
exit 1
