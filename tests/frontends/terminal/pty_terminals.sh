#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the terminal is decides what the game writes, against scripted
# terminals on a pty: terminals that cannot show the game refused with one
# line before a byte is written; the colours by terminfo's depth; the
# locale's charset; the cursor style asked and set back; a flood of keys
# typed in full with the bell rung at most every 100 ms.
set -euo pipefail
VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
[ -x /usr/bin/python3 ] || { echo "python3 is missing: skipped"; exit 77; }
support=$(cd "$(dirname "$0")/../../support" && pwd)
PYTHONPATH="$support${PYTHONPATH:+:$PYTHONPATH}" exec /usr/bin/python3 - "$VOKAR" <<'PY'
import fcntl, os, re, sys, tempfile, time
from ptyterminal import Checks, text_of
from ptygame import Game

vokar = sys.argv[1]
check = Checks()

class Terminal(Game):
    """A pty of 80 x 25 that records what the game writes and answers its
    queries: the device attributes always, the cursor style when asked to."""
    def __init__(self, env, cursor_answer=None, extra=()):
        base = {"PATH": "/usr/bin:/bin", "HOME": "/tmp"}
        base.update(env)
        self.err = tempfile.TemporaryFile()
        self.stderr = b""
        super().__init__(vokar, args=extra, cursor_style=cursor_answer, stderr=self.err,
                         env={k: v for k, v in base.items() if v is not None}, poll=0.02)

    def end(self, seconds):
        status = super().end(seconds)
        self.err.seek(0)
        self.stderr = self.err.read()
        self.err.close()
        os.close(self.master)
        return status

    def menu(self):
        """Title, then F1 to the level menu."""
        ok = self.wait_for(b"PRESS F10 TO EXIT!", 10)
        self.send(b"\x1bOP")
        return ok and self.wait_for(b"0.quit the game", 5)

    def quit(self):
        self.pump(0.2)
        self.send(b"0\r")
        return self.end(15)

# --- terminals that cannot show the game: one line, status 1, nothing written
for term in ("dumb", None, "vt100"):
    t = Terminal({"TERM": term})
    status = t.end(5)
    name = "TERM=%s" % term if term is not None else "TERM unset"
    want = b"vokar: this terminal (%s) cannot show the game; use a window or a colour terminal\n" % name.encode()
    check(status == 1, "%s: exit status 1 (got %d)" % (name, status))
    check(t.stderr == want, "%s: the one line (got %r)" % (name, t.stderr))
    check(t.out == b"", "%s: nothing written to the terminal (got %r)" % (name, t.out[:40]))

# --- a recording that can never be written: refused before a byte is written
for target in ("/nonexistent/dir/x.script", "/"):
    t = Terminal({"TERM": "xterm-256color"}, extra=["--record", target])
    status = t.end(5)
    want = b"vokar: cannot write the recording '%s': " % target.encode()
    check(status == 2, "--record %s: exit status 2 (got %r)" % (target, status))
    check(t.stderr.startswith(want) and t.stderr.count(b"\n") == 1,
          "--record %s: one line naming it and why (got %r)" % (target, t.stderr))
    check(t.out == b"", "--record %s: nothing written to the terminal (got %r)" % (target, t.out[:40]))

# --- colour depth by terminfo: 16 ANSI colours for rxvt-unicode's 88, by hue
t = Terminal({"TERM": "rxvt-unicode", "LANG": "C.UTF-8"})
check(t.menu(), "rxvt-unicode: the menu")
sgr = re.findall(rb"\x1b\[([0-9;]*)m", t.out)
check(not any(b"38;5" in s or b"38;2" in s for s in sgr), "rxvt-unicode: no 256 or 24-bit colours")
# The title: light red (ANSI bright red 91) on dark blue (ANSI 44).
check(any(s.endswith(b"91;44") for s in sgr), "rxvt-unicode: light red on blue as 91;44")
check(t.quit() == 0, "rxvt-unicode: quits with status 0")

# --- the locale's charset: ASCII in the C locale, UTF-8 where the locale says so
for lang, utf8 in (("C", False), ("C.UTF-8", True)):
    t = Terminal({"TERM": "xterm-256color", "LC_ALL": lang})
    check(t.menu(), "LC_ALL=%s: the menu" % lang)
    t.pump(0.2)
    n = len(t.out)
    t.send("\u00e9\u00c7".encode())        # typed at the prompt, echoed as glyphs 130 and 128
    t.pump(0.5)
    # The glyphs echoed, without the input cursor's blank behind each.
    echo = text_of(t.out[n:]).replace(b" ", b"")
    want = "\u00e9\u00c7".encode() if utf8 else b"eC"
    check(echo == want, "LC_ALL=%s: the glyphs as %r (got %r)" % (lang, want, echo))
    t.send(b"\x1b")                           # Esc clears the line
    t.pump(0.3)
    high = [b for b in t.out if b >= 0x80]
    if not utf8:
        check(not high, "LC_ALL=%s: no byte above 127 (got %d)" % (lang, len(high)))
    check(t.quit() == 0, "LC_ALL=%s: quits with status 0" % lang)

# --- the cursor style: asked, and set back exactly; left alone when unanswered
t = Terminal({"TERM": "xterm-256color"}, cursor_answer=b"\x1bP1$r6 q\x1b\\")
check(t.menu(), "cursor answered: the menu")
check(t.quit() == 0, "cursor answered: quits with status 0")
leave = t.out.rfind(b"\x1b[?1049l")
check(b"\x1bP$q q\x1b\\" in t.out, "cursor answered: the style is asked")
check(t.out[leave:].count(b" q") == 1 and t.out[leave:].endswith(b"\x1b[6 q"),
      "cursor answered: steady bar (6) set back at the end (got %r)" % t.out[leave:])
t = Terminal({"TERM": "xterm-256color"})
check(t.menu(), "cursor unanswered: the menu")
check(t.quit() == 0, "cursor unanswered: quits with status 0")
check(re.search(rb"\x1b\[[0-9]* q", t.out) is None, "cursor unanswered: its shape is not touched")
leave = t.out.rfind(b"\x1b[?1049l")
check(t.out[leave:].startswith(b"\x1b[?1049l\x1b[?25h"), "the cursor is shown on the main screen")

# --- a flood: 5,000 digits and Enter, written as fast as the terminal takes them
t = Terminal({"TERM": "xterm-256color"})
check(t.menu(), "flood: the menu")
t.pump(0.3)
flood = b"0" * 5000 + b"\r"
start = time.time()
fcntl.fcntl(t.master, fcntl.F_SETFL, fcntl.fcntl(t.master, fcntl.F_GETFL) | os.O_NONBLOCK)
sent = 0
bells_before = t.out.count(b"\x07")
while sent < len(flood) and time.time() - start < 30:
    try:
        sent += os.write(t.master, flood[sent:])
    except BlockingIOError:
        pass
    t.pump(0.01)
status = t.end(30)
elapsed = time.time() - start
bells = t.out.count(b"\x07") - bells_before
check(sent == len(flood), "flood: the terminal took all %d bytes" % len(flood))
check(status == 0, "flood: the Enter behind 5,000 digits is typed: level 0 quits (status %d)" % status)
check(0 < bells <= int(elapsed * 10) + 1,
      "flood: the line-full beeps ring at most every 100 ms (%d bells in %.1f s)" % (bells, elapsed))

check.exit()
PY
