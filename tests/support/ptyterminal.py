"""The game on an 80 x 25 pty, for the tests that play the terminal frontend
against a scripted terminal: what the game writes is recorded, its start-up
queries are answered once, and the test reads the text and types keys."""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

CSI = re.compile(rb"\x1b\[[0-9;?<>=]*[ -/]*[@-~]")


def text_of(data):
    """What was written, without the escape sequences between the glyphs."""
    return CSI.sub(b"", data)


class PtyTerminal:
    """`answer(out)` is asked after each read until it gives the bytes the
    terminal answers its queries with (None: not yet); `stderr` is where the
    game's standard error goes (a file, or "pty" for the same pty)."""

    def __init__(self, argv, env=None, stderr=subprocess.DEVNULL, answer=None, poll=0.05):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave,
                                     stderr=slave if stderr == "pty" else stderr,
                                     start_new_session=True, close_fds=True, env=env)
        os.close(slave)
        self.out = b""
        self.answer = answer
        self.answered = answer is None
        self.poll = poll

    def pump(self, seconds):
        end = time.perf_counter() + seconds
        while True:
            left = end - time.perf_counter()
            if left <= 0:
                return
            r, _, _ = select.select([self.master], [], [], min(left, self.poll))
            if not r:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.out += data
            if not self.answered:
                reply = self.answer(self.out)
                if reply is not None:
                    self.answered = True
                    self.send(reply)

    def text(self):
        return text_of(self.out)

    def wait_for(self, needle, seconds):
        end = time.time() + seconds
        while needle not in self.text() and time.time() < end:
            self.pump(self.poll * 2)
        return needle in self.text()

    def send(self, data):
        os.write(self.master, data)

    def end(self, seconds, settle=0.2):
        """The game's exit status, or None if it had to be killed."""
        end = time.time() + seconds
        while self.proc.poll() is None and time.time() < end:
            self.pump(self.poll * 2)
        self.pump(settle)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            return None
        return self.proc.wait()


class Checks:
    """ok/FAIL lines, and the run's status from them."""

    def __init__(self):
        self.failures = 0

    def __call__(self, ok, what):
        print(("ok: " if ok else "FAIL: ") + what)
        if not ok:
            self.failures += 1

    def exit(self):
        """Says how the run went and ends it with its status."""
        print("all passed" if self.failures == 0 else "%d failed" % self.failures)
        sys.exit(1 if self.failures else 0)
