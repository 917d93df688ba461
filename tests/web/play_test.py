"""Plays the page in headless Chromium over the DevTools protocol: the title
on its blue background, pixel for pixel as the simulator has it drawn from
the glyph table; F1 to the menu; a level-3 deal; a claim; the results; F10
to the farewell and the page's end; another game from a key, stopped by the
Ctrl+Break button; a fatal stop; every key's release seen; a song that keeps its time in a
background tab; and the audio worklet's item timeline, item for item the
simulator's and each item on its exact sample. What a screen reader gets
(the accessibility tree) as the title, the deal and the results show. The
keys: F6 to the buttons, Help keeping the keys, the browser's own left to it.
Every screen size: the picture inside the viewport and every cell the same
block of device pixels in screenshots from 1920 x 1080 to a phone, upright
and sideways; a level-1 game by taps alone on the keypad. Then installable,
a load that logs no error, the line a file:// page shows, and a reload from
the offline cache with the server gone.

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
        if now is not None and now == last:
            return now
        last = now
    raise TimeoutError("the picture never settled")


def wait_text(browser, pattern, timeout=30):
    """Decodes the canvas until a row matches `pattern`; returns the rows."""
    deadline = time.monotonic() + timeout
    while True:
        frame = screen.read_canvas(browser)
        rows = screen.decode(frame, glyphs) if frame else []
        if any(re.search(pattern, r) for r in rows):
            return rows
        if time.monotonic() > deadline:
            raise TimeoutError("no row matches %r; the screen:\n%s" % (pattern, "\n".join(rows)))
        time.sleep(0.1)


def ax_text(browser):
    """What a screen reader gets: every name in the accessibility tree."""
    nodes = browser.call("Accessibility.getFullAXTree")["nodes"]
    return "\n".join(str(n.get("name", {}).get("value", "")) for n in nodes)


title_dumps = screen.simulate(sim, "at 1\nscreen\ncolors\n")
menu_dumps = screen.simulate(sim, "at 0.001\ntap F1\nat 1\nscreen\ncolors\n")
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
    title_rows = screen.decode(got, glyphs)
    title_line = next(r.strip() for r in title_rows if "VOKAR.GAM" in r)
    heard = [title_line in ax_text(browser)]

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
    dealt_lines = [m.group(0).strip() for m in dealt if m]
    tree = ax_text(browser)
    heard.append(len(dealt_lines) == 4 and all(d in tree for d in dealt_lines))
    shot(browser, "deal")

    # The claim and the results: each line a way that makes 24 from the dealt
    # numbers, the count, and the scores that follow from them.
    time.sleep(0.3)
    browser.type("1")
    browser.tap("Enter")
    rows = wait_text(browser, r"ways to get it!", timeout=40)
    result_line = next(r.strip() for r in rows if "ways to get it!" in r)
    heard.append(result_line in ax_text(browser))
    check(all(heard), "the accessibility tree holds the title (%r), the dealt numbers (%s) "
          "and the results line (%r) while they show (%s)"
          % (title_line, ", ".join(dealt_lines), result_line, heard))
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

    # --- Every screen size, with the keys of a keyboard and by touch.
    browser.navigate(server.url)
    wait_text(browser, r"VOKAR\.GAM")
    browser.tap("F1")
    wait_text(browser, r"please choose")

    # Help takes the keys while open: a digit types nothing, Esc closes it
    # and the game has the keys again. F6 leads from the game to the buttons.
    browser.tap("F6")
    on_button = browser.evaluate("document.activeElement.tagName")
    while browser.evaluate("document.activeElement.id") not in ("help-button", "screen"):
        browser.tap("Tab")
    browser.tap("Enter")
    opened = browser.evaluate("!document.getElementById('help').hidden")
    browser.type("7")
    time.sleep(0.3)
    typed_in_help = "7" in wait_text(browser, r"please choose")[-1] or any(
        re.search(r"\?\s*7", r) for r in wait_text(browser, r"please choose"))
    browser.tap("Escape")
    closed = browser.evaluate("document.getElementById('help').hidden && "
                              "document.activeElement.id === 'screen'")
    browser.type("7")
    rows = wait_text(browser, r"\?\s*7", timeout=5) if closed else []
    check(on_button == "BUTTON" and opened and not typed_in_help and closed and rows,
          "F6 reaches the buttons, Help opens from them and keeps the keys, Esc closes it "
          "and the game types again")
    browser.tap("Backspace")

    # Keys the game has no use for are left to the browser; the game's are not.
    browser.evaluate("window.addEventListener('keydown', (e) => { window.lastKey = "
                     "[e.code, e.defaultPrevented]; })")
    kept = {}
    for code, mods in (("Equal", 2), ("F12", 0), ("ArrowLeft", 1), ("KeyL", 2), ("F5", 0),
                       ("Tab", 0)):
        browser.tap(code, mods)
        kept[code] = browser.evaluate("window.lastKey")[1]
    check(kept == {"Equal": False, "F12": False, "ArrowLeft": False, "KeyL": False,
                   "F5": True, "Tab": True},
          "zoom, F12, Alt+Left and Ctrl+L go to the browser, F5 and Tab to the game (%s)" % kept)
    browser.tap("Escape")  # the game's Tab typed blanks: an empty line again

    menu_text = screen.screen_text(menu_dumps[0])
    menu_colors, menu_palette = screen.colors_of(menu_dumps[1])
    menu_frame = screen.render(menu_text, menu_colors, menu_palette, glyphs)
    menu_cursor = screen.cursor_of(menu_dumps[0])

    def fits(label, shot_name, frame=menu_frame, cursor=menu_cursor):
        """The picture lies inside the viewport, and in the screenshot every
        cell is the same block of device pixels, the glyphs' dots in one
        pattern."""
        view = browser.wait_for("(v => v.w > 0 && v)(window.vokarView)")
        # Where the canvas is, plus where the picture is in it.
        at = browser.evaluate("(r => [r.left, r.top])(document.getElementById('screen')"
                              ".getBoundingClientRect())")
        view["left"] += at[0]
        view["top"] += at[1]
        inner = browser.evaluate("[innerWidth, innerHeight]")
        inside = (view["left"] >= 0 and view["top"] >= 0 and
                  view["left"] + view["w"] / view["dpr"] <= inner[0] + 0.01 and
                  view["top"] + view["h"] / view["dpr"] <= inner[1] + 0.01)
        # The buttons and the keypad stay on screen and off the picture.
        rects = browser.evaluate("""[...document.querySelectorAll('#bar button, #keypad button, #credit')]
            .filter((b) => b.offsetParent).map((b) => { const r = b.getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom]; })""")
        pic = (view["left"], view["top"], view["left"] + view["w"] / view["dpr"],
               view["top"] + view["h"] / view["dpr"])
        clear = all(r[0] >= 0 and r[1] >= 0 and r[2] <= inner[0] + 0.01 and
                    r[3] <= inner[1] + 0.01 and
                    (r[2] <= pic[0] or r[0] >= pic[2] or r[3] <= pic[1] or r[1] >= pic[3])
                    for r in rects)
        png = browser.screenshot_png()
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            with open(os.path.join(args.shots, shot_name + ".png"), "wb") as f:
                f.write(png)
        differ, first = screen.picture_differences(png, view, frame, cursor)
        check(inside and clear and not differ and view["w"] == 80 * view["cellW"] and
              view["h"] == 25 * view["cellH"],
              "%s: the picture (%d x %d device pixels, cells %d x %d) lies inside the viewport "
              "beside %d buttons, every cell alike in the screenshot (%d pixels differ%s)"
              % (label, view["w"], view["h"], view["cellW"], view["cellH"], len(rects), differ,
                 "" if not first else ", the first at %d,%d" % first))

    # (Chromium's emulation tells the page of a new pixel ratio only with a new
    # size: each step changes both.)
    for width, height, scale, phone in ((1280, 800, 1, False), (1920, 1080, 1, False),
                                        (1280, 800, 2, False), (844, 390, 3, True)):
        before = browser.evaluate("window.vokarView.w")
        browser.emulate(width, height, scale, mobile=phone, touch=phone)
        area = browser.wait_for("(v => v.w !== %d && v.dpr === %d && v)(window.vokarView)"
                                % (before, scale))
        frame_settles(browser)
        fits("%d x %d at pixel ratio %d%s" % (width, height, scale, ", touch" if phone else ""),
             "size-%dx%d-%d" % (width, height, scale))

    # A phone held upright: a level-1 game by taps alone, title to farewell;
    # what is on screen is in the accessibility tree as it shows.
    browser.emulate(390, 844, 3, mobile=True, touch=True)
    browser.navigate(server.url)

    def tap_key(label):
        box = browser.evaluate("""(() => { const b = [...document.querySelectorAll('#keypad button')]
            .find((b) => b.textContent === %r); if (!b) return null;
            const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];
            })()""" % label)
        if box is None:
            raise AssertionError("no key %r on the keypad" % label)
        browser.touch(box[0], box[1])

    wait_text(browser, r"VOKAR\.GAM")
    frame_settles(browser)
    fits("390 x 844 at pixel ratio 3, touch", "size-390x844-3", want, None)
    tap_key("F1")
    wait_text(browser, r"please choose")
    tap_key("1")
    tap_key("Enter")
    # (Level 1 plays its whole tune before the claim: half a minute.)
    wait_text(browser, r"^if you want to quit it", timeout=60)
    for label in ("\u2212", "1", "Enter"):
        tap_key(label)
    wait_text(browser, r"GOODBYE")
    browser.wait_for("window.vokarStats.ended !== null", timeout=30)
    stats = browser.evaluate("window.vokarStats")
    check(stats["ended"] == 0 and stats["keysSeen"] > 0 and
          stats["releasesSeen"] == stats["keysSeen"],
          "by taps alone a level-1 game goes from the title to the farewell (the claim -1), "
          "every key released (%d presses)" % stats["keysSeen"])
    said = browser.evaluate("document.getElementById('said').textContent")
    check("GOODBYE" in said, "the live region said the farewell (%r)" % said[-80:])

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
        said = browser.wait_for("(n => n && !n.hidden && n.textContent)"
                                "(document.getElementById('notice'))", timeout=10)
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
