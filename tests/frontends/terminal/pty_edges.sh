#!/usr/bin/env bash
# The terminal's edges on a pty read by an independent emulator (pyte): st's
# keys in both keypad modes and its cursor left where it was; the Linux
# console, which has no alternate screen, left blank at the end; a key whose
# bytes come 150 ms apart; SIGPIPE; the notice of a terminal shrunk to
# 49 x 14; and job control under an interactive bash: a start in the
# background, SIGTTOU and SIGTTIN from outside, each given back and taken
# again on fg. 77 (skipped) without Debian's python3 or pyte.
set -euo pipefail
VOKAR=${1:?usage: $0 PATH-TO-VOKAR}
[ -x /usr/bin/python3 ] || { echo "python3 is missing: skipped"; exit 77; }
/usr/bin/python3 -c "import pyte" 2>/dev/null || { echo "python3-pyte is missing: skipped"; exit 77; }
command -v bash >/dev/null || { echo "bash is missing: skipped"; exit 77; }
support=$(cd "$(dirname "$0")/../../support" && pwd)
PYTHONPATH="$support${PYTHONPATH:+:$PYTHONPATH}" exec /usr/bin/python3 - "$VOKAR" <<'PY'
import fcntl, os, signal, struct, sys, termios, time
import pyte
from ptyterminal import Checks, PtyTerminal
from ptygame import DEVICE_ATTRIBUTES as DA

vokar = sys.argv[1]
check = Checks()

class Terminal(PtyTerminal):
    """The game on a pty whose output also goes to a pyte screen; the device
    attributes are answered each time they are asked."""
    def __init__(self, term, argv=None, rows=25, cols=80, env=None, **kw):
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.asked = 0
        base = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TERM": term}
        base.update(env or {})
        super().__init__(argv or [vokar, "--terminal", "--mute"], env=base,
                         answer=self.answer_queries, **kw)

    def answer_queries(self, out):
        asked = out.count(b"\x1b[c")
        if asked > self.asked:
            self.asked = asked
            self.send(DA)
        self.answered = False     # asked again after a stop
        return None

    def pump(self, seconds):
        before = len(self.out)
        super().pump(seconds)
        self.stream.feed(self.out[before:])

    def lines(self):
        return [l.rstrip() for l in self.screen.display]

    def shows(self, needle):
        return any(needle in l for l in self.lines())

    def wait_screen(self, needle, seconds):
        end = time.time() + seconds
        while not self.shows(needle) and time.time() < end:
            self.pump(0.05)
        return self.shows(needle)

    def menu(self):
        ok = self.wait_screen("PRESS F10 TO EXIT!", 10)
        self.send(b"\x1bOP")
        return ok and self.wait_screen("0.quit the game", 5)

    def typed(self):
        """The text after the last prompt on the screen, the cursor's cell
        (a blank or a lower half block) left out."""
        rows = [l for l in self.lines() if l.startswith("? ")]
        return rows[-1][2:].rstrip(" \u2584") if rows else None

    def quit(self):
        self.pump(0.3)
        self.send(b"0\r")
        return self.end(15)

def modes(fd):
    attrs = termios.tcgetattr(fd)
    return attrs[:6]

# --- st: Del, Ins, Home, Ctrl+End and the arrows in both keypad modes, the
# way st sends them; the kitty query only once the user's cursor is saved.
st_keys = {
    "plain": {"left": b"\x1b[D", "right": b"\x1b[C", "home": b"\x1b[H", "del": b"\x1b[P",
              "ins": b"\x1b[4h", "ctrl_end": b"\x1b[J"},
    "keypad transmit": {"left": b"\x1bOD", "right": b"\x1bOC", "home": b"\x1b[1~",
                        "del": b"\x1b[3~", "ins": b"\x1b[2~", "ctrl_end": b"\x1b[1;5F"},
}
for mode, k in st_keys.items():
    t = Terminal("st-256color")
    check(t.menu(), "st %s: the menu" % mode)
    edits = [
        ("123, Left, Left, Del", [b"123", k["left"], k["left"], k["del"]], "13"),
        ("123, Home, Right, Ctrl+End", [b"123", k["home"], k["right"], k["ctrl_end"]], "1"),
        ("13, Left, Ins, 2", [b"13", k["left"], k["ins"], b"2"], "123"),
    ]
    for what, keys, want in edits:
        for b in keys:
            t.send(b)
            t.pump(0.05)
        t.pump(0.4)
        got = t.typed()
        check(got == want, "st %s: %s leaves %r (got %r)" % (mode, what, want, got))
        t.send(b"\x1b")                      # Esc clears the line
        t.pump(0.5)
    check(t.quit() == 0, "st %s: quits with status 0" % mode)
    enter, query = t.out.find(b"\x1b[?1049h"), t.out.find(b"\x1b[?u")
    check(0 <= enter < query, "st %s: the kitty query comes after the alternate screen" % mode)

# --- the Linux console: no alternate screen, so the end leaves it blank
t = Terminal("linux")
t.stream.feed(b"$ vokar --terminal\r\n")
check(t.menu(), "TERM=linux: the menu")
status = t.quit()
check(status == 0, "TERM=linux: quits with status 0 (got %s)" % status)
left = [l for l in t.lines() if l]
check(not left, "TERM=linux: nothing of the game stays (got %r)" % left[:3])
check((t.screen.cursor.y, t.screen.cursor.x) == (0, 0),
      "TERM=linux: the cursor at the top left (got %d,%d)" % (t.screen.cursor.y, t.screen.cursor.x))

# --- a slow link: Del's bytes 150 ms apart, F1's 15 ms apart
t = Terminal("xterm-256color")
check(t.wait_screen("PRESS F10 TO EXIT!", 10), "slow: the title")
for b in b"\x1bOP":
    t.send(bytes([b]))
    t.pump(0.015)
check(t.wait_screen("0.quit the game", 5), "slow: F1 with its bytes 15 ms apart")
t.send(b"123\x1b[D\x1b[D")
t.pump(0.2)
for b in b"\x1b[3~":
    t.send(bytes([b]))
    t.pump(0.15)
t.pump(0.4)
check(t.typed() == "13", "slow: Del with its bytes 150 ms apart deletes (got %r)" % t.typed())
t.send(b"\x1b")
t.pump(0.5)
check(t.quit() == 0, "slow: quits with status 0")

# --- SIGPIPE from outside: the terminal given back, status 141
t = Terminal("xterm-256color")
before = modes(t.master)
check(t.menu(), "SIGPIPE: the menu")
os.kill(t.proc.pid, signal.SIGPIPE)
status = t.end(10)
check(status == 141, "SIGPIPE: exit status 141 (got %s)" % status)
check(t.out.rfind(b"\x1b[?1049l") > t.out.rfind(b"\x1b[?1049h"), "SIGPIPE: the alternate screen left")
check(modes(t.master) == before, "SIGPIPE: the terminal's modes as before")

# --- shrunk to 49 x 14: the whole notice, with the size it needs
t = Terminal("xterm-256color")
check(t.menu(), "49 x 14: the menu")
fcntl.ioctl(t.master, termios.TIOCSWINSZ, struct.pack("HHHH", 14, 49, 0, 0))
t.screen.resize(14, 49)
os.kill(t.proc.pid, signal.SIGWINCH)   # no controlling terminal to send it
t.pump(0.5)
notice = " ".join(l for l in t.lines() if l)
check(notice == "vokar: the terminal is 49 x 14; make it at least 80 x 25",
      "49 x 14: the whole notice (got %r)" % notice)
check(all(len(l) <= 49 for l in t.lines()), "49 x 14: within the width")
fcntl.ioctl(t.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
t.screen.resize(25, 80)
os.kill(t.proc.pid, signal.SIGWINCH)
check(t.wait_screen("0.quit the game", 5), "80 x 25 again: the menu is back")
check(t.quit() == 0, "49 x 14: quits with status 0")

# --- job control: an interactive bash on the pty as its controlling terminal
def controlling_tty():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)

class Shell(Terminal):
    def __init__(self):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        import subprocess
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.asked = 0
        env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TERM": "xterm-256color", "PS1": "$ "}
        self.proc = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], stdin=slave,
                                     stdout=slave, stderr=slave, preexec_fn=controlling_tty,
                                     close_fds=True, env=env)
        os.close(slave)
        self.out = b""
        self.answer = self.answer_queries
        self.answered = False
        self.poll = 0.02

    def run(self, line, seconds=1.0):
        self.send(line.encode() + b"\r")
        self.pump(seconds)

def state(pid):
    try:
        return open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "gone"

def game_pid(sh):
    sh.run("cat /tmp/vokar-edges-$$.pid", 0.5)
    for line in reversed(sh.lines()):
        if line.isdigit():
            return int(line)
    return None

sh = Shell()
sh.pump(1.0)
sh.run("sh -c 'echo $$ > /tmp/vokar-edges-'$$'.pid; exec %s --terminal --mute' &" % vokar, 1.5)
pid = game_pid(sh)
check(pid is not None and state(pid) == "T", "background: the game waits stopped (state %s)"
      % (state(pid) if pid else "none"))
check(b"\x1b[?1049h" not in sh.out and b"\x1b[?25l" not in sh.out,
      "background: nothing written to the terminal")
sh.run("fg", 0.5)
check(sh.wait_screen("PRESS F10 TO EXIT!", 10), "background: fg brings the game up")

for sig, name in ((signal.SIGTTOU, "SIGTTOU"), (signal.SIGTTIN, "SIGTTIN")):
    mark = len(sh.out)
    os.kill(pid, sig)
    sh.pump(1.0)
    check(state(pid) == "T", "%s: the game stops" % name)
    check(b"\x1b[?1049l" in sh.out[mark:] and b"\x1b[?25h" in sh.out[mark:],
          "%s: the alternate screen left and the cursor shown while stopped" % name)
    mark = len(sh.out)
    sh.run("fg", 1.0)
    check(b"\x1b[?1049h" in sh.out[mark:] and sh.wait_screen("VOKAR", 5),
          "%s: fg takes the screen again and redraws it" % name)

sh.send(b"\x1bOP")
check(sh.wait_screen("0.quit the game", 5), "job control: the menu")
sh.pump(0.3)
sh.send(b"0\r")
sh.pump(1.5)
sh.run("echo status=$?", 0.5)
check(sh.shows("status=0"), "job control: the game ends with status 0")
sh.run("rm -f /tmp/vokar-edges-$$.pid; exit", 0.5)
sh.end(5)

check.exit()
PY
