"""Plays the page in headless Chromium over the DevTools protocol: the title
on its blue background, pixel for pixel as the simulator has it drawn from
the glyph table; F1 to the menu; a level-3 deal; a claim; the results; F10
to the farewell and the page's end; another game from a key, stopped by the
Ctrl+Break button; a fatal stop; every key's release seen; a song that keeps its time in a
background tab; and the audio worklet's item timeline, item for item the
simulator's and each item on its exact sample.

    play_test.py BUILD_WEB_DIR [--shots DIR]
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import screen  # noqa: E402

CLOCKS = 1193182
TICK = 2048

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("--shots", help="where to write screenshots")
args = parser.parse_args()
build = os.path.abspath(args.build)
site = os.path.join(build, "site")
glyphs = screen.load_glyphs(os.path.join(build, "native", "web_glyphs.cpp"))
sim = ["node", "--no-experimental-fetch", os.path.join(build, "wasm", "vokar.js")]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


def shot(browser, name):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        browser.screenshot(os.path.join(args.shots, name + ".png"))


def frame_settles(browser, timeout=20):
    """The canvas once two reads 100 ms apart agree."""
    deadline = time.monotonic() + timeout
    last = screen.read_canvas(browser)
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = screen.read_canvas(browser)
        if now == last:
            return now
        last = now
    raise TimeoutError("the picture never settled")


def wait_text(browser, pattern, timeout=30):
    """Decodes the canvas until a row matches `pattern`; returns the rows."""
    deadline = time.monotonic() + timeout
    while True:
        rows = screen.decode(screen.read_canvas(browser), glyphs)
        if any(re.search(pattern, r) for r in rows):
            return rows
        if time.monotonic() > deadline:
            raise TimeoutError("no row matches %r; the screen:\n%s" % (pattern, "\n".join(rows)))
        time.sleep(0.1)


title_dumps = screen.simulate(sim, "at 1\nscreen\ncolors\n")
menu_dumps = screen.simulate(sim, "at 0.001\ntap F1\nat 1\nscreen\n")
tune_dumps = screen.simulate(sim, "clock 12:00:00.50\nat 0.001\ntap F1\ntype 3\ntap Enter\n"
                             "at 20\ntones\n")
farewell_dumps = screen.simulate(sim, "clock 12:00:00.50\nat 0.001\ntap F1\ntype 3\ntap Enter\n"
                                 "at 4\ntype 0\ntap F10\ntap Enter\nat 5\nscreen\n")


def runs_of(lines):
    """The simulator's tone items, (ticks, hz), grouped into tunes: a tune ends
    where the next item does not start as the one before it ends."""
    runs, end = [], None
    for l in lines:
        if not l.startswith("tone "):
            continue
        _, t, ticks, hz, _ = l.split()
        start = round(float(t[2:]) * CLOCKS)
        if end is None or abs(start - end) > 2:
            runs.append([])
        runs[-1].append((int(ticks), int(hz)))
        end = start + int(ticks) * TICK
    return runs


tunes = runs_of(tune_dumps[0]["lines"])

server = cdp.Server(site)
browser = cdp.Browser()
try:
    browser.call("Log.enable")
    browser.navigate(server.url)
    browser.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")

    # The title, exactly as the simulator's cells drawn from the glyph table.
    text = screen.screen_text(title_dumps[0])
    colors, palette = screen.colors_of(title_dumps[1])
    want = screen.render(text, colors, palette, glyphs)
    got = frame_settles(browser)
    check(palette[0] == 1 and got[0:3] == bytes(screen.rgb64(1)),
          "the title stands on its blue background")
    diff = [i for i in range(0, len(want), 3) if want[i:i + 3] != got[i:i + 3]]
    check(not diff, "the title's cells are the glyph table's, pixel for pixel (%d pixels differ%s)"
          % (len(diff), "" if not diff else ", the first at x=%d y=%d" %
             (diff[0] // 3 % screen.W, diff[0] // 3 // screen.W)))
    shot(browser, "title")

    # F1: the level menu, as the simulator has it.
    browser.tap("F1")
    rows = wait_text(browser, r"please choose")
    menu = screen.screen_text(menu_dumps[0])
    if not check(screen.same_text(rows, menu, screen.cursor_of(menu_dumps[0])),
                 "F1 shows the level menu, as the simulator has it"):
        print("\n".join(rows))
    shot(browser, "menu")

    # Nothing sounds at the menu: the audio context sleeps, and the deal's
    # tune must wake it.
    try:
        browser.wait_for("window.vokarStats.audio === 'suspended'", timeout=5)
        check(True, "the audio context sleeps while the menu waits")
    except TimeoutError:
        check(False, "the audio context sleeps while the menu waits (it is %s)"
              % browser.evaluate("window.vokarStats.audio"))

    # A level-3 deal: four numbers, the prompt for the claim.
    browser.type("3")
    browser.tap("Enter")
    rows = wait_text(browser, r"^if you want to quit it")
    dealt = [re.match(r"^([ABCD])= (\d+) *$", r) for r in rows[10:14]]
    check(all(dealt) and [m.group(1) for m in dealt] == list("ABCD"),
          "a level-3 deal shows A= B= C= D=")
    numbers = sorted(int(m.group(2)) for m in dealt if m)
    shot(browser, "deal")

    # The claim and the results: each line a way that makes 24 from the dealt
    # numbers, the count, and the scores that follow from them.
    time.sleep(0.3)
    browser.type("1")
    browser.tap("Enter")
    rows = wait_text(browser, r"ways to get it!", timeout=40)
    ways = [r for r in rows if r.startswith("p=")]
    ok_ways = True
    for w in ways:
        m = re.match(r"^p=(\S+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$", w)
        if not m or sorted(int(m.group(i)) for i in range(2, 6)) != numbers:
            ok_ways = False
            continue
        expr = m.group(1)
        for name, v in zip("abcd", (m.group(i) for i in range(2, 6))):
            expr = expr.replace(name, "(%s)" % v)
        ok_ways = ok_ways and abs(eval(expr, {"__builtins__": {}}) - 24) < 1e-6
    check(ok_ways, "every result line makes 24 from the dealt numbers (%d lines)" % len(ways))
    count_row = rows.index(next(r for r in rows if r.startswith("I have")))
    found = int(rows[count_row + 1].strip())
    # The screen holds the last lines of a long search; the count is all of it.
    check(found >= len(ways), "the count (%d) covers the lines shown" % found)
    mine = 0 if 1 > found else 20
    check(any(r.strip() == "your score is %d" % mine for r in rows) and
          any(r.strip() == "my   score is %d" % (15 * found) for r in rows),
          "the scores follow from the claim and the count")
    shot(browser, "results")

    # F10 at the next prompt: the farewell, then the page shows the end.
    rows = wait_text(browser, r"^if you want to quit it", timeout=60)
    browser.type("0")
    browser.tap("F10")
    browser.tap("Enter")
    rows = wait_text(browser, r"GOODBYE")
    check(screen.same_text(rows, screen.screen_text(farewell_dumps[0]),
                           screen.cursor_of(farewell_dumps[0])),
          "F10 leads to the farewell, as the simulator has it")
    shot(browser, "farewell")
    browser.wait_for("window.vokarStats.ended !== null", timeout=30)
    check(browser.evaluate("!document.getElementById('ended').hidden") and
          browser.evaluate("window.vokarStats.ended") == 0,
          "the program's end leaves the page saying so, status 0")
    shot(browser, "ended")

    stats = browser.evaluate("window.vokarStats")  # before the key that plays again
    check(stats["keysSeen"] > 0 and stats["releasesSeen"] == stats["keysSeen"],
          "every key press came with its release (%d presses, %d releases)"
          % (stats["keysSeen"], stats["releasesSeen"]))

    # A key after the end starts another game at its title.
    browser.tap("Enter")
    wait_text(browser, r"VOKAR\.GAM")
    check(browser.evaluate("document.getElementById('ended').hidden"),
          "a key after the end plays again, from the title")

    # The Ctrl+Break button, for keyboards and browsers without the key: at
    # the level prompt it stops the program as the break does.
    browser.tap("F1")
    wait_text(browser, r"please choose")
    box = browser.evaluate("(() => { const r = document.getElementById('break')"
                           ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];"
                           " })()")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                     clickCount=1)
    wait_text(browser, r"\*Break\*", timeout=10)
    wait_text(browser, r"^Hit any key to return to system", timeout=10)
    shot(browser, "break")
    # Keys during the stop's short pause are dropped: press until one counts.
    deadline = time.monotonic() + 15
    while browser.evaluate("window.vokarStats.ended") is None and time.monotonic() < deadline:
        browser.tap("Enter")
        time.sleep(0.5)
    check(browser.evaluate("window.vokarStats.ended") == 130 and
          "Ctrl+Break" in browser.evaluate("document.getElementById('ended-text').textContent"),
          "the Ctrl+Break button stops the program at a prompt, status 130")

    # A fatal stop: the page has no printer, so the printer echo
    # (Ctrl+Print Screen) stops the game with the unready printer's error.
    browser.tap("Enter")
    wait_text(browser, r"VOKAR\.GAM")
    browser.tap("F1")
    wait_text(browser, r"please choose")
    browser.key("ControlLeft", True, 2)
    browser.tap("PrintScreen", 2)
    browser.key("ControlLeft", False, 0)
    browser.type("3")
    browser.tap("Enter")
    rows = wait_text(browser, r"^Device timeout in module")
    shot(browser, "fatal")
    deadline = time.monotonic() + 15
    while browser.evaluate("window.vokarStats.ended") is None and time.monotonic() < deadline:
        browser.tap("Enter")
        time.sleep(0.5)
    check(browser.evaluate("window.vokarStats.ended") == 1 and
          "error" in browser.evaluate("document.getElementById('ended-text').textContent"),
          "a fatal stop (no printer) ends the program with status 1, and the page says so")

    # A tab in the background keeps time: a level-1 deal's whole song goes on
    # with the page hidden, and every item still reaches the worklet before
    # its sample.
    browser.tap("Enter")
    wait_text(browser, r"VOKAR\.GAM")
    browser.tap("F1")
    wait_text(browser, r"please choose")
    browser.type("1")
    browser.tap("Enter")
    wait_text(browser, r"^if you want to quit it|^A= ")
    before = len(browser.evaluate("window.vokarAudioLog()", await_promise=True)["items"])
    other = browser.call("Target.createTarget", url="about:blank")["targetId"]
    browser.call("Target.activateTarget", targetId=other)
    hidden = browser.evaluate("document.visibilityState") == "hidden"
    time.sleep(12)
    after = browser.evaluate("window.vokarAudioLog()", await_promise=True)["items"][before:]
    check(hidden and len(after) > 10 and not any(i["late"] for i in after),
          "in a background tab the song's %d items all came before their samples" % len(after))
    browser.call("Target.closeTarget", targetId=other)

    # The worklet's timeline of the deal's tune.
    log = browser.evaluate("window.vokarAudioLog()", await_promise=True)
    if check(log is not None and log["items"], "the audio worklet played items"):
        rate = log["rate"]
        runs = {}
        for i in log["items"]:
            runs.setdefault(i["run"], []).append(i)
        played = [runs[s] for s in sorted(runs)]
        # The deal's tune opens what the worklet played (later tunes may follow
        # it with the player still running).
        check(len(tunes) == 1 and played and len(played[0]) >= len(tunes[0]) and all(
            len(p) >= len(t) and all(
                i["ticks"] == ticks and (i["divisor"] == 0) == (hz == 0) and
                (hz == 0 or abs(CLOCKS / i["divisor"] - hz) < 1)
                for i, (ticks, hz) in zip(p, t))
            for p, t in zip(played, tunes)),
            "the worklet's tunes are the simulator's (%s items)"
            % " and ".join(str(len(t)) for t in tunes)) or print(
                "simulator:", tunes, "\nworklet:",
                [[(i["ticks"], i["divisor"]) for i in p] for p in played])
        exact, count = True, 0
        for p in played:
            k = 1
            for i in p:
                want_frame = i["run"] + (k * TICK * rate) // CLOCKS
                exact = exact and i["frame"] == want_frame and not i["late"]
                k += i["ticks"]
                count += 1
        check(exact and count > 0,
              "each of the %d items starts on its exact sample at %d Hz" % (count, rate))

    # Installable, and quiet: the first visit's worker controls the page, and
    # the load logged no error (a missing favicon would).
    try:
        browser.wait_for("navigator.serviceWorker.controller !== null", timeout=20)
        controlled = True
    except TimeoutError:
        controlled = False
    errors = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
    check(controlled and not errors,
          "the offline worker controls the page and Chromium finds it installable (%s)"
          % ([e["errorId"] for e in errors] or "no errors"))
    logged = [e["params"]["entry"]["text"] for e in browser.events
              if e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error"]
    logged += [e["params"]["exceptionDetails"]["text"] for e in browser.events
               if e.get("method") == "Runtime.exceptionThrown"]
    check(not logged, "no error logged since the load (%s)" % (logged or "none"))

    # Opened as a file, where Chromium cannot run it: one line says how to serve it.
    browser.navigate("file://" + os.path.join(site, "index.html"))
    try:
        said = browser.wait_for("!document.getElementById('notice').hidden && "
                                "document.getElementById('notice').textContent", timeout=10)
    except TimeoutError:
        said = ""
    check("scripts/web.sh" in said, "opened as a file, the page says to serve it: %r" % said)

    # With the server gone, the site comes from the worker's cache and plays.
    server.close()
    browser.navigate(server.url)
    try:
        wait_text(browser, r"VOKAR\.GAM", timeout=20)
        check(True, "with the server gone, the page loads from its cache and plays the title")
    except (TimeoutError, RuntimeError) as e:
        check(False, "with the server gone, the page loads from its cache and plays the title (%s)"
              % e)
finally:
    browser.close()
    server.close()

print("web play test: %s" % ("passed" if not failures else "%d failed" % len(failures)))
sys.exit(1 if failures else 0)
