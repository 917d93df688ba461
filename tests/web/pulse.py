# SPDX-License-Identifier: MIT
"""A private PulseAudio server with one null sink, for a browser that plays
sound only where a sound server takes it (headless Firefox keeps its audio
context suspended with no output at all). Nothing is heard; the sink's
monitor can be recorded."""

import os
import shutil
import socket
import subprocess
import tempfile
import time

import pagetest


class NullSink:
    def __init__(self, rate=48000):
        exe = shutil.which("pulseaudio")
        if not exe:
            raise SystemExit("no pulseaudio on PATH (scripts/deps.sh --web-test installs it)")
        self.dir = tempfile.mkdtemp(prefix="vokar-pulse-")
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, HOME=self.dir, PULSE_RUNTIME_PATH=self.dir,
                   XDG_RUNTIME_DIR=self.dir)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.log = open(os.path.join(self.dir, "log"), "w")
        self.proc = subprocess.Popen(
            [exe, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
             "--system=false", "--disallow-exit",
             "-L", "module-null-sink sink_name=null rate=%d" % rate,
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
            stdout=self.log, stderr=subprocess.STDOUT, env=env)
        deadline = time.monotonic() + 20
        while not self._listening():
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("pulseaudio did not start")
            time.sleep(0.05)
        self.server = "unix:" + self.socket

    def _listening(self):
        if not os.path.exists(self.socket):
            return False
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(self.socket)
            return True
        except OSError:
            return False
        finally:
            s.close()

    def env(self):
        """The environment for a client that plays into the sink."""
        return dict(os.environ, PULSE_SERVER=self.server)

    def close(self):
        pagetest.stop_process(self.proc)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
