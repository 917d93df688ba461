"""A small client of the DevTools protocol: starts headless Chromium on a page
and drives it (keys, script, screenshots, metrics)."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


def find_chromium():
    for name in (os.environ.get("VOKAR_CHROMIUM"), "chromium", "chromium-browser",
                 "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no chromium on PATH (set VOKAR_CHROMIUM)")


# Virtual key codes for the keys the tests press; text for those that type.
KEYS = {
    "F1": ("F1", 112, None), "F10": ("F10", 121, None), "Enter": ("Enter", 13, "\r"),
    "Escape": ("Escape", 27, None), "ShiftLeft": ("Shift", 16, None),
    "ControlLeft": ("Control", 17, None), "Backspace": ("Backspace", 8, None),
    "PrintScreen": ("PrintScreen", 44, None), "F5": ("F5", 116, None), "F6": ("F6", 117, None),
    "F12": ("F12", 123, None), "Tab": ("Tab", 9, None), "Equal": ("=", 187, None),
    "ArrowLeft": ("ArrowLeft", 37, None), "KeyL": ("l", 76, None),
}
for d in "0123456789":
    KEYS["Digit" + d] = (d, 48 + int(d), d)
KEYS["Minus"] = ("-", 189, "-")


class Browser:
    def __init__(self, url=None, chromium=None, width=1024, height=768):
        self.profile = tempfile.mkdtemp(prefix="vokar-chromium-")
        args = [chromium or find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height)]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root without it
        args.append("about:blank")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.readline())
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        if url:
            self.navigate(url)

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self.events.append(msg)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def evaluate(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError("script failed: %s" % r["exceptionDetails"])
        return r["result"].get("value")

    def wait_for(self, expression, timeout=20, interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            v = self.evaluate(expression)
            if v:
                return v
            if time.monotonic() > deadline:
                raise TimeoutError("waited %gs for: %s" % (timeout, expression))
            time.sleep(interval)

    def key(self, code, press=True, modifiers=0):
        key, vk, text = KEYS[code]
        p = {"type": ("keyDown" if text else "rawKeyDown") if press else "keyUp",
             "code": code, "key": key, "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if press and text:
            p["text"] = text
            p["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **p)

    def tap(self, code, modifiers=0):
        self.key(code, True, modifiers)
        self.key(code, False, modifiers)

    def type(self, text):
        for ch in text:
            self.tap("Minus" if ch == "-" else ("Digit" + ch))

    def touch(self, x, y):
        """A finger's tap at (x, y) CSS pixels (touch emulation on)."""
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "id": 1}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def emulate(self, width, height, scale=1, mobile=False, touch=False):
        """The page's viewport as a device of this size and pixel ratio."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

    def screenshot_png(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def screenshot(self, path):
        r = self.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))

    def metrics(self):
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


class Server:
    """The site served on a free loopback port."""

    def __init__(self, site):
        self.proc = subprocess.Popen(
            ["python3", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N ..."
        self.port = int(line.split(" port ")[1].split()[0])
        self.url = "http://127.0.0.1:%d/" % self.port

    def close(self):
        self.proc.terminate()
        self.proc.wait()
