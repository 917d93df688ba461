# SPDX-License-Identifier: MIT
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
import tempfile
import time

# With VOKAR_TEST_RECORD set, every game these tests start records itself
# (--record), and each recording, replayed by the simulator, must end as
# the session did: a recorder must not change the live game.
RECORD = os.environ.get("VOKAR_TEST_RECORD") == "1"
_recordings = []

CSI = re.compile(rb"\x1b\[[0-9;?<>=]*[ -/]*[@-~]")


def text_of(data):
    """What was written, without the escape sequences between the glyphs."""
    return CSI.sub(b"", data)


class PtyTerminal:
    """`answer(out)` is asked after each read until it gives the bytes the
    terminal answers its queries with (None: not yet); `stderr` is where the
    game's standard error goes (a file, or "pty" for the same pty)."""

    recording = None  # the --record file of a recorded run (VOKAR_TEST_RECORD)

    def __init__(self, argv, env=None, stderr=subprocess.DEVNULL, answer=None, poll=0.05):
        self.recording = None
        if RECORD and "--record" not in argv:
            fd, self.recording = tempfile.mkstemp(prefix="vokar-pty-", suffix=".script")
            os.close(fd)
            argv = list(argv) + ["--record", self.recording]
        self.vokar = argv[0]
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
        status = self.proc.wait()
        if self.recording is not None:
            _recordings.append((self.vokar, self.recording, status))
        return status


def replay_status(vokar, path):
    """The status `vokar --script` ends a recording with, and its last line."""
    r = subprocess.run([vokar, "--script", path], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
    lines = r.stdout.decode(errors="replace").splitlines()
    return r.returncode, lines[-1] if lines else r.stderr.decode(errors="replace")


class Checks:
    """ok/FAIL lines, and the run's status from them."""

    def __init__(self):
        self.failures = 0

    def replays(self):
        """Each session recorded so far replays to its own end."""
        while _recordings:
            vokar, path, status = _recordings.pop(0)
            with open(path, "rb") as f:
                text = f.read()
            if text == b"":
                # Refused before a game: the file is made, and nothing in it.
                self(status != 0, "recorded: a refused start leaves the recording empty")
            else:
                got, last = replay_status(vokar, path)
                self(got == status and last == "exit %d" % status,
                     "recorded: the replay of %s ends with %d as the session did (got %d, %r)"
                     % (os.path.basename(path), status, got, last))
            os.unlink(path)

    def __call__(self, ok, what):
        print(("ok: " if ok else "FAIL: ") + what)
        if not ok:
            self.failures += 1

    def exit(self):
        """Says how the run went and ends it with its status."""
        self.replays()
        print("all passed" if self.failures == 0 else "%d failed" % self.failures)
        sys.exit(1 if self.failures else 0)
