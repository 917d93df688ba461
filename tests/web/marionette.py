# SPDX-License-Identifier: MIT
"""A small client of Firefox's remote protocol (Marionette): JSON over TCP,
each message its length in decimal, a colon, then the JSON. Starts headless
Firefox ESR in a fresh profile and drives it as cdp.Browser drives Chromium
(script, trusted keys, screenshots), so the same page helpers work with both.
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

import pagetest


def find_firefox():
    for name in (os.environ.get("VOKAR_FIREFOX"), "firefox-esr", "firefox"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no firefox-esr on PATH (set VOKAR_FIREFOX)")


# The key values of the WebDriver protocol for the keys the tests press; a
# character stands for itself.
KEYS = {
    "F1": "\ue031", "F10": "\ue03a", "Enter": "\ue007", "Escape": "\ue00c",
    "Backspace": "\ue003", "ArrowUp": "\ue013", "ArrowDown": "\ue015",
    "ControlLeft": "\ue009", "ShiftLeft": "\ue008",
}
for d in "0123456789":
    KEYS["Digit" + d] = d
KEYS["Minus"] = "-"

# A fresh profile that starts quietly and lets the page play sound without a
# click: a key sent by the protocol counts as the user's, but the page's first
# sound must not depend on how a given release weighs that.
PREFS = {
    "marionette.port": 0,
    "media.autoplay.default": 0,
    "media.autoplay.block-webaudio": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.tabs.warnOnClose": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
}


class ProtocolError(RuntimeError):
    pass


class Browser:
    def __init__(self, url=None, firefox=None, width=1024, height=768, env=None, headless=True):
        self.profile = tempfile.mkdtemp(prefix="vokar-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in PREFS.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
        args = [firefox or find_firefox(), "--marionette", "--no-remote", "-profile", self.profile,
                "--width", str(width), "--height", str(height)]
        if headless:
            args.insert(1, "--headless")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=env)
        self.sock = None
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("firefox did not start its remote protocol")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read().strip())
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.buf = b""
        self.next_id = 0
        self._read()  # the greeting
        session = self.call("WebDriver:NewSession", capabilities={"alwaysMatch": {
            "acceptInsecureCerts": True, "timeouts": {"script": 60000}}})
        self.version = session.get("capabilities", {}).get("browserVersion", "?")
        if url:
            self.navigate(url)

    def _read(self):
        while b":" not in self.buf:
            self._fill()
        head, _, rest = self.buf.partition(b":")
        size = int(head)
        self.buf = rest
        while len(self.buf) < size:
            self._fill()
        body, self.buf = self.buf[:size], self.buf[size:]
        return json.loads(body)

    def _fill(self):
        try:
            chunk = self.sock.recv(65536)
        except socket.timeout:
            raise ProtocolError("firefox did not answer for %g s" % self.sock.gettimeout())
        if not chunk:
            raise ProtocolError("firefox closed the connection")
        self.buf += chunk

    def call(self, command, **params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, command, params]).encode()
        self.sock.sendall(str(len(body)).encode() + b":" + body)
        while True:
            msg = self._read()
            if msg[0] == 1 and msg[1] == self.next_id:
                if msg[2]:
                    raise ProtocolError("%s: %s: %s" % (command, msg[2].get("error"),
                                                        msg[2].get("message")))
                return msg[3]

    def navigate(self, url):
        self.call("WebDriver:Navigate", url=url)

    def evaluate(self, expression, await_promise=False):
        # A promise returned from the script is awaited either way.
        r = self.call("WebDriver:ExecuteScript", script="return (%s);" % expression, args=[])
        return r.get("value")

    def wait_for(self, expression, timeout=20, interval=0.05):
        return pagetest.wait_for(self, expression, timeout, interval)

    def _keys(self, steps):
        self.call("WebDriver:PerformActions", actions=[
            {"type": "key", "id": "keyboard", "actions": steps}])

    def key(self, code, press=True, modifiers=0):
        self._keys([{"type": "keyDown" if press else "keyUp", "value": KEYS[code]}])

    def tap(self, code, modifiers=0):
        value = KEYS[code]
        self._keys([{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}])

    def type(self, text):
        steps = []
        for ch in text:
            steps += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self._keys(steps)

    def screenshot(self, path):
        r = self.call("WebDriver:TakeScreenshot", full=False, hash=False)
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["value"]))

    def close(self):
        try:
            if self.sock:
                try:
                    self.call("WebDriver:DeleteSession")
                except (OSError, ProtocolError):
                    pass
                self.sock.close()
        finally:
            pagetest.stop_process(self.proc, 15)
            shutil.rmtree(self.profile, ignore_errors=True)
