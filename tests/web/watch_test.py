# SPDX-License-Identifier: MIT
"""Watches recordings on the page in headless Chromium. A session played in
the terminal frontend on a pty (`vokar --terminal --record`: a level-3 deal
and the claim -1, which leads to the farewell) is opened on the page while a
game runs there: the game stops, the recording plays on the page's screen to
the same last screen as `vokar --script` gives for the file, and the end box
names the recorded status. Watched again at 1x: the viewer's pause holds the
screen across a moment the recording changes it, the screens come that much
later, at 4x a quarter as far apart as recorded, and Stop ends watching. A
malformed file dropped on the page is refused with the reader's own message
and plays nothing. The viewer is fetched only when a recording is opened,
and comes from the offline cache after that. A game saved in its middle and
one played long after the page's load are recorded from their own start and
play to their end; the viewer's buttons are finger-sized on a phone, reached
by F6 and Tab, and a recording opened while one plays replaces it.

    watch_test.py BUILD_WEB_DIR [--shots DIR]
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cdp  # noqa: E402
import pagetest  # noqa: E402
import ptygame  # noqa: E402
import screen  # noqa: E402

run = pagetest.Run()
check, shot, wait_text = run.check, run.shot, run.wait_text
native = os.path.join(run.build, "native", "vokar")

# How far a screen may come from where the recording's clock puts it: the
# page draws at most once a frame, and the test's clicks and reads cross the
# DevTools connection, on a machine other work shares.
TOLERANCE_S = 0.3

work = tempfile.mkdtemp(prefix="vokar-watch-")
recording = os.path.join(work, "terminal.script")
malformed = "at 1\ntap F1\nat soon\ntap Enter\n"


def record_terminal_session():
    """F1, level 3, the deal; then -, 1 and Enter apart, so that each echo is a
    screen change at a known recorded moment; the farewell and the end."""
    game = ptygame.Game(native, ["--record", recording],
                        env=dict(os.environ, TERM="xterm-256color"))
    ok = game.wait_for(b"VOKAR.GAM", 15)
    game.pump(0.5)
    game.send(b"\x1bOP")  # F1
    ok = ok and game.wait_for(b"please choose", 15)
    for key, pause in ((b"3", 0.4), (b"\r", 0.3)):
        game.pump(pause)
        game.send(key)
    ok = ok and game.wait_for(b"if you want to quit it", 30)
    for key, pause in ((b"-", 2.0), (b"1", 3.0), (b"\r", 1.0)):
        game.pump(pause)
        game.send(key)
    status = game.end(30)
    return ok, status


def recorded_presses(text):
    """(time, key) of each press in a script, in order."""
    at, presses = 0.0, []
    for line in text.splitlines():
        m = re.match(r"^at (\d+(?:\.\d+)?)$", line)
        if m:
            at = float(m.group(1))
        m = re.match(r"^press (\S+)$", line)
        if m:
            presses.append((at, m.group(1)))
    return presses


def last_screen_of_script(text):
    """The last screen `vokar --script` shows for the file: a dump every
    quarter second after its last event, and the last one before the end."""
    # (From after the last time the file names: a dump may not go back.)
    start = int(max(float(t) for t in re.findall(r"^at (\d+(?:\.\d+)?)$", text, re.M)) * 4) + 1
    dumps = "".join("at %.2f\nscreen\n" % (t / 4) for t in range(start, start + 240))
    out = subprocess.run([native, "--script", "-"], input=text + dumps, capture_output=True,
                         text=True, timeout=120)
    found = [[r.rstrip() for r in screen.screen_text(d)] for d in screen.parse_dumps(out.stdout)]
    # (The end blanks the screen as it gives it back.)
    shown = [rows for rows in found if any(rows)]
    last = out.stdout.rstrip("\n").rsplit("\n", 1)[-1]
    return shown[-1] if shown else [], last


def rows_of(text):
    rows = text.split("\n")
    return rows + [""] * (screen.ROWS - len(rows))


def click(browser, element_id):
    """A real mouse click on the middle of an element."""
    box = browser.evaluate("(() => { const r = document.getElementById(%r)"
                           ".getBoundingClientRect(); return [r.x + r.width / 2,"
                           " r.y + r.height / 2, r.width, r.height]; })()" % element_id)
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                     clickCount=1)
    return box


def open_file(browser, path):
    """Chooses `path` in the page's Open recording file input."""
    node = browser.call("Runtime.evaluate",
                        expression="document.getElementById('open-file')")["result"]
    browser.call("DOM.setFileInputFiles", files=[path], objectId=node["objectId"])


def save_recording(browser):
    """Clicks Save recording; the text of the file it downloads (None: none)."""
    browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=work)
    before = set(os.listdir(work))
    click(browser, "save")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        new = [n for n in set(os.listdir(work)) - before if n.endswith(".script")]
        if new:
            path = os.path.join(work, new[0])
            with open(path, encoding="utf-8") as f:
                text = f.read()
            os.unlink(path)
            return text
        time.sleep(0.1)
    return None


def watch_fetched(browser):
    return browser.evaluate("performance.getEntriesByType('resource')"
                            ".some((e) => /watch/.test(e.name))")


def screens_log(browser):
    return browser.evaluate("window.vokarStats.watch.screens")


def watch_ms(browser):
    return browser.evaluate("performance.now() - window.vokarStats.watch.startedAt")


ok, status = record_terminal_session()
check(ok and status == 0, "a terminal session recorded on a pty: deal, claim -1, farewell, "
      "status %s" % status)
with open(recording, encoding="utf-8") as f:
    recorded = f.read()
presses = recorded_presses(recorded)
minus_at = next(t for t, k in presses if k == "-")
one_at = next(t for t, k in presses if k == "1" and t > minus_at)
want_rows, want_end = last_screen_of_script(recorded)
check(want_end == "exit 0" and any("GOODBYE" in r for r in want_rows),
      "the simulator plays the recording to the farewell and exit 0 (%r)" % want_end)

server = cdp.Server(run.site)
browser = cdp.Browser()
try:
    browser.call("Log.enable")
    browser.navigate(server.url)
    wait_text(browser, r"VOKAR\.GAM")
    check(not watch_fetched(browser), "a first visit fetches nothing of the viewer")

    # A malformed file, dropped on the page: the reader's own refusal, as the
    # native reader words it, and nothing played; the game goes on.
    native_refusal = subprocess.run([native, "--script", "-"], input=malformed,
                                    capture_output=True, text=True).stderr.strip()
    why = re.sub(r"^vokar: <stdin>: ", "", native_refusal)
    browser.evaluate("""(() => { const dt = new DataTransfer();
        dt.items.add(new File([%r], 'bad.script', {type: 'text/plain'}));
        window.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true,
                                                    cancelable: true})); })()""" % malformed)
    said = browser.wait_for("(n => !n.hidden && n.textContent)(document.getElementById('notice'))",
                            timeout=20)
    time.sleep(0.5)
    watch = browser.evaluate("window.vokarStats.watch")
    rows = wait_text(browser, r"VOKAR\.GAM", timeout=2)
    check(why.startswith("line 3: ") and said == "Cannot watch bad.script: " + why and
          watch["state"] == "refused" and watch["screens"] == [] and
          browser.evaluate("window.vokarStats.ended") is None and
          browser.evaluate("document.getElementById('ended').hidden") and rows,
          "a malformed file dropped on the page is refused with the reader's message (%r), "
          "nothing plays, and the game's title stays" % said)
    shot(browser, "watch-refused")

    # The terminal's recording, opened while the title plays: the game stops,
    # the recording plays (at 8x: its timing is not the point here) to the
    # simulator's last screen, and the end box gives the recorded status.
    open_file(browser, recording)
    browser.wait_for("window.vokarStats.watch.state === 'watching'", timeout=20)
    for _ in range(3):
        browser.tap("ArrowRight")
    check(browser.wait_for("window.vokarStats.watch.speed === 8", timeout=5) and
          browser.evaluate("document.getElementById('notice').hidden"),
          "the game stops, the recording plays, and Right three times makes it 8x")
    browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=30)
    watch = browser.evaluate("window.vokarStats.watch")
    texts = [s["text"] for s in watch["screens"] if s["text"].strip()]
    got_rows = [r.rstrip() for r in rows_of(texts[-1])] if texts else []
    ended_text = browser.evaluate("document.getElementById('ended-text').textContent")
    check(watch["state"] == "ended" and watch["status"] == 0 and got_rows == want_rows and
          "ended with status 0" in ended_text and
          browser.evaluate("!document.getElementById('ended').hidden"),
          "the terminal's recording plays on the page to the simulator's last screen, and the "
          "end box says %r" % ended_text)
    if got_rows != want_rows:
        print("\n".join(got_rows))
    said = browser.evaluate("document.getElementById('said').textContent")
    check("GOODBYE" in said, "the live region spoke while watching (%r)" % said[-60:])
    shot(browser, "watch-ended")
    # The game the recording stopped ended as a closed window ends one: its
    # recording, saved now, ends with quit 0 and replays to that end.
    stopped = save_recording(browser) or ""
    replayed = subprocess.run([native, "--script", "-"], input=stopped, capture_output=True,
                              text=True, timeout=60)
    check(re.search(r"^quit 0$", stopped, re.M) is not None and replayed.returncode == 0 and
          replayed.stdout.endswith("exit 0\n"),
          "the game that opening the file stopped was recorded to a quit 0, and replays to it")

    # Again at 1x, for the viewer's keys and buttons.
    open_file(browser, recording)
    browser.wait_for("window.vokarStats.watch.state === 'watching'", timeout=20)
    # Paused half a second before the recorded "-": the screen holds.
    while watch_ms(browser) < (minus_at - 0.5) * 1000:
        time.sleep(0.02)
    before = len(screens_log(browser))
    click(browser, "watch-pause")
    paused_at = watch_ms(browser)
    browser.wait_for("window.vokarStats.watch.paused", timeout=5)
    label = browser.evaluate("document.getElementById('watch-pause').textContent")
    frame = screen.read_canvas(browser)
    time.sleep(1.5)
    still = len(screens_log(browser)) == before and screen.read_canvas(browser) == frame
    shot(browser, "watch-paused")
    browser.tap("Space")
    resumed_at = watch_ms(browser)
    browser.wait_for("window.vokarStats.watch.screens.length > %d" % before, timeout=10)
    minus_seen = screens_log(browser)[before]["ms"]
    minus_want = minus_at * 1000 + (resumed_at - paused_at)
    check(label == "Resume" and still and abs(minus_seen - minus_want) <= TOLERANCE_S * 1000,
          "the Pause button holds the screen for 1.5 s across the recorded '-' at %.2f s; after "
          "Space it comes at %.2f s, the pause later (%.2f s)"
          % (minus_at, minus_seen / 1000, minus_want / 1000))

    # Right, then the Faster button: 4x; the "1" comes a quarter as far from
    # there as recorded.
    browser.tap("ArrowRight")
    click(browser, "watch-faster")
    fast_at = watch_ms(browser)
    browser.wait_for("window.vokarStats.watch.speed === 4", timeout=5)
    speed_label = browser.evaluate("document.getElementById('watch-speed').textContent")
    count = len(screens_log(browser))
    browser.wait_for("window.vokarStats.watch.screens.length > %d" % count, timeout=10)
    one_seen = screens_log(browser)[count]["ms"]
    # Where the recording was at the change, at 1x since the "-".
    at_change = minus_at * 1000 + (fast_at - minus_seen)
    one_want = fast_at + (one_at * 1000 - at_change) / 4
    check(speed_label == "4x" and abs(one_seen - one_want) <= TOLERANCE_S * 1000,
          "Right and the Faster button make it 4x (shown %r): the '1' recorded %.2f s after "
          "the '-' comes %.2f s after it (want %.2f s)"
          % (speed_label, one_at - minus_at, (one_seen - minus_seen) / 1000,
             (one_want - minus_seen) / 1000))
    shot(browser, "watch-faster")

    # Stop: watching ends at once, and says the viewer stopped it.
    click(browser, "watch-stop")
    browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=10)
    watch = browser.evaluate("window.vokarStats.watch")
    ended_text = browser.evaluate("document.getElementById('ended-text').textContent")
    check(watch["state"] == "stopped" and "stopped watching" in ended_text and
          browser.evaluate("document.getElementById('viewer').hidden"),
          "the Stop button ends watching (%r)" % ended_text)

    # A key after it plays a new game, from the title, long after the page's
    # load: F10 and Enter at the level menu lead to the farewell and the end.
    browser.tap("Enter")
    wait_text(browser, r"VOKAR\.GAM")
    check(watch_fetched(browser) and browser.evaluate("document.getElementById('ended').hidden"),
          "after watching a key plays a game again, from the title")
    time.sleep(0.5)
    browser.tap("F1")
    wait_text(browser, r"please choose")
    # Saved in the middle of the game: the game so far, and the game goes on
    # to its end.
    so_far = save_recording(browser) or ""
    browser.tap("F10")
    browser.tap("Enter")
    try:
        browser.wait_for("window.vokarStats.ended !== null", timeout=30)
        went_on = True
    except TimeoutError:
        went_on = False
    check(so_far.startswith("# A session of vokar") and "\npress F1\n" in so_far and went_on and
          browser.evaluate("!document.getElementById('ended').hidden"),
          "Save recording in the middle of a game saves the game so far (%r...), and the game "
          "still ends" % so_far[:30])

    # Its recording counts from its own start, not the page's: the F1 comes
    # about a second in, and both the simulator and the page play it to its
    # end as the game went.
    page_text = save_recording(browser) or ""
    page_recording = os.path.join(work, "page.script") if page_text else None
    if page_recording:
        with open(page_recording, "w", encoding="utf-8") as f:
            f.write(page_text)
    page_presses = recorded_presses(page_text)
    page_rows, page_end = last_screen_of_script(page_text) if page_presses else ([], "")
    first = page_presses[0] if page_presses else None
    check(first is not None and first[1] == "F1" and first[0] < 5 and page_end == "exit 0",
          "the page's second game is recorded from its own start (F1 at %s s, the page "
          "loaded %.0f s before) and the simulator plays it to %r"
          % (first and first[0], browser.evaluate("performance.now()") / 1000, page_end))
    if page_recording:
        open_file(browser, page_recording)
        browser.wait_for("window.vokarStats.watch.state === 'watching'", timeout=20)
        for _ in range(3):
            browser.tap("ArrowRight")
        browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=30)
        watch = browser.evaluate("window.vokarStats.watch")
        texts = [s["text"] for s in watch["screens"] if s["text"].strip()]
        got_rows = [r.rstrip() for r in rows_of(texts[-1])] if texts else []
        check(watch["state"] == "ended" and watch["status"] == 0 and got_rows == page_rows,
              "the page's own recording plays on the page to the simulator's last screen, "
              "status %s" % watch["status"])
        if got_rows != page_rows:
            print("\n".join(got_rows) + "\n--- the simulator's:\n" + "\n".join(page_rows))

    # The recording saved in the middle of that game ends with its game
    # waiting: its last screen stays, the strip says the recording is over,
    # and Stop leaves it.
    cut = os.path.join(work, "cut.script")
    with open(cut, "w", encoding="utf-8") as f:
        f.write(so_far)
    open_file(browser, cut)
    browser.wait_for("window.vokarStats.watch.state === 'watching'", timeout=20)
    try:
        browser.wait_for("window.vokarStats.watch.over", timeout=15)
        over = True
    except TimeoutError:
        over = False
    time.sleep(0.5)
    label = browser.evaluate("document.getElementById('watch-speed').textContent")
    rows = wait_text(browser, r"please choose", timeout=5)
    still = browser.evaluate("window.vokarStats.watch.state") == "watching"
    click(browser, "watch-stop")
    browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=10)
    check(over and label == "end" and still and rows and
          browser.evaluate("window.vokarStats.watch.state") == "stopped",
          "a recording cut in the middle of a game keeps its last screen (the menu) with 'end' "
          "shown, until Stop")

    # On a phone held sideways the viewer's buttons are finger-sized, on
    # screen and off the picture, the strip having made room for them.
    browser.emulate(844, 390, 3, mobile=True, touch=True)
    browser.navigate(server.url)
    wait_text(browser, r"VOKAR\.GAM")
    open_file(browser, recording)
    browser.wait_for("(w => w && w.state === 'watching')(window.vokarStats.watch)", timeout=20)
    time.sleep(0.5)
    laid = browser.evaluate("""(() => {
        const r = (e) => { const b = e.getBoundingClientRect();
                           return [b.left, b.top, b.right, b.bottom]; };
        const v = window.vokarView, c = r(document.getElementById('screen'));
        return {buttons: [...document.querySelectorAll('#viewer button')].map(r),
                others: [...document.querySelectorAll('#bar > button, #credit')]
                    .filter((b) => b.offsetParent).map(r),
                picture: [c[0] + v.left, c[1] + v.top, c[0] + v.left + v.w / v.dpr,
                          c[1] + v.top + v.h / v.dpr], size: [innerWidth, innerHeight]}; })()""")

    def apart(a, b):
        return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]

    w, h = laid["size"]
    fine = len(laid["buttons"]) == 4 and all(
        b[2] - b[0] >= 44 and b[3] - b[1] >= 44 and b[0] >= 0 and b[1] >= 0 and
        b[2] <= w + 0.01 and b[3] <= h + 0.01 and apart(b, laid["picture"]) and
        all(apart(b, o) for o in laid["others"]) for b in laid["buttons"])
    check(fine, "at 844 x 390 with touch the viewer's four buttons are at least 44 x 44, on "
          "screen, clear of the picture and the other buttons (%s)"
          % [[round(v) for v in b] for b in laid["buttons"]])
    shot(browser, "watch-phone")

    # The buttons are reached by keyboard as the others are: F6, then Tab to
    # Pause, Enter presses it, and the keys are the viewer's again.
    browser.tap("F6")
    for _ in range(12):
        if browser.evaluate("document.activeElement.id") == "watch-pause":
            break
        browser.tap("Tab")
    browser.tap("Enter")
    paused = browser.wait_for("window.vokarStats.watch.paused", timeout=5)
    back = browser.evaluate("document.activeElement.id") == "screen"
    browser.tap("Space")
    resumed = browser.wait_for("!window.vokarStats.watch.paused", timeout=5)
    check(paused and back and resumed, "F6 and Tab reach the viewer's Pause, Enter pauses and "
          "gives the keys back to the picture, where Space resumes")

    # A recording opened while one plays ends that one, silently, and plays.
    first = browser.evaluate("window.vokarStats.watch.startedAt")
    open_file(browser, recording)
    browser.wait_for("window.vokarStats.watch.state === 'watching' && "
                     "window.vokarStats.watch.startedAt > %r" % first, timeout=20)
    time.sleep(0.5)
    check(browser.evaluate("document.getElementById('ended').hidden && "
                           "window.vokarStats.watch.screens.length > 0"),
          "a recording opened while another plays replaces it, with no end box between")
    click(browser, "watch-stop")

    # Offline, the viewer comes from the worker's cache, which kept it when
    # it was first fetched.
    browser.emulate(1024, 768)
    browser.wait_for("navigator.serviceWorker.controller !== null", timeout=20)
    server.close()
    browser.navigate(server.url)
    try:
        wait_text(browser, r"VOKAR\.GAM", timeout=20)
        open_file(browser, recording)
        browser.wait_for("(w => w && w.state === 'watching')(window.vokarStats.watch)",
                         timeout=20)
        offline = True
    except (TimeoutError, RuntimeError):
        offline = False
    check(offline, "with the server gone, a recording opened plays from the offline cache")

    logged = [e["params"]["entry"]["text"] for e in browser.events
              if e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error"]
    logged += [e["params"]["exceptionDetails"]["text"] for e in browser.events
               if e.get("method") == "Runtime.exceptionThrown"]
    check(not logged, "no error logged (%s)" % (logged or "none"))
finally:
    browser.close()
    server.close()
    for name in os.listdir(work):
        os.unlink(os.path.join(work, name))
    os.rmdir(work)

run.finish("web watch test")
