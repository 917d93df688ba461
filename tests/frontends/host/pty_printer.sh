#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The printer echo through the real game in a terminal on a pty (the kitty
# keyboard protocol, so that Ctrl+Print Screen can be typed): a FIFO with a
# reader gets the menu, a FIFO without one stops the game with "Device
# timeout" and a folder with "Device I/O error", each reason told once on
# standard error after the terminal is given back. The game never hangs on
# its printer: every case must end within its time.
set -euo pipefail
VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing: skipped"; exit 77; }
support=$(cd "$(dirname "$0")/../../support" && pwd)
PYTHONPATH="$support${PYTHONPATH:+:$PYTHONPATH}" exec python3 - "$VOKAR" <<'PY'
import os, sys, tempfile, time
from ptyterminal import Checks, text_of
from ptygame import Game

vokar = sys.argv[1]
check = Checks()
work = tempfile.mkdtemp(prefix="vokar-pty-printer-")

LEAVE = b"\x1b[?1049l"   # the main screen back: the terminal is given back

class PrinterGame(Game):
    """The game with a printer on a pty that speaks the kitty protocol;
    standard error goes to the same pty, so the order of the two shows."""
    def __init__(self, printer):
        super().__init__(vokar, ["--printer", printer], kitty=True, stderr="pty")

    def printer_echo(self):
        self.key(57361, 5)               # Ctrl+Print Screen

    def end(self, seconds):
        return super().end(seconds, settle=0.3)

    def after_the_screen(self):
        """What reached the pty once the main screen was back, and before."""
        cut = self.out.rfind(LEAVE)
        if cut < 0:
            return b"", self.out
        return text_of(self.out[cut + len(LEAVE):]), self.out[:cut]

# --- a FIFO with a reader: the echo arrives and the game goes on
fifo = os.path.join(work, "lp")
os.mkfifo(fifo)
reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
g = PrinterGame(fifo)
check(g.wait_for(b"VOKAR.GAM  V2.0", 5), "reader: the title")
g.printer_echo()
check(g.wait_for(b"0.quit the game", 5), "reader: Ctrl+Print Screen ends the title's wait")
echoed = b""
end = time.time() + 3
while b"0.quit the game" not in echoed and time.time() < end:
    g.pump(0.1)
    try:
        echoed += os.read(reader, 65536)
    except BlockingIOError:
        pass
check(b"0.quit the game\r\n" in echoed, "reader: the menu reaches the FIFO, lines ending CR LF")
g.key(48)                              # 0 and Enter: quit
g.key(13)
status = g.end(15)
check(status == 0, "reader: the game ends normally (status %s)" % status)
tail, _ = g.after_the_screen()
check(b"vokar:" not in tail, "reader: nothing on standard error (%r)" % tail.strip())
os.close(reader)

# --- the failures: the game's own stop, and the reason once the terminal is back
cases = [
    ("a FIFO with no reader", os.path.join(work, "noreader"), b"Device timeout", "no reader"),
    ("a folder", work, b"Device I/O error", "cannot open: Is a directory"),
    ("a missing folder", os.path.join(work, "missing", "lp"), b"Device I/O error",
     "cannot open: No such file or directory"),
]
os.mkfifo(cases[0][1])
for what, path, error, reason in cases:
    g = PrinterGame(path)
    check(g.wait_for(b"VOKAR.GAM  V2.0", 5), what + ": the title")
    g.printer_echo()
    report = error + b" in module VOKAR    at address "
    check(g.wait_for(report, 5), what + ": the stop reports " + error.decode())
    check(g.wait_for(b"Hit any key to return to system", 3), what + ": the stop waits for a key")
    g.pump(0.6)
    g.key(120)                         # x
    status = g.end(10)
    check(status == 1, "%s: exit status %s, want 1" % (what, status))
    tail, before = g.after_the_screen()
    notice = ("vokar: printer '%s': %s" % (path, reason)).encode()
    lines = [l for l in tail.replace(b"\r", b"").split(b"\n") if l.strip()]
    check(lines == [notice], "%s: standard error says %r once (got %r)" % (what, notice.decode(), lines))
    check(b"vokar: printer" not in before, what + ": nothing on standard error while the game has the terminal")

os.system("rm -rf '%s'" % work)
check.exit()
PY
