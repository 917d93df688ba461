# SPDX-License-Identifier: MIT
"""Plays the page in headless Firefox ESR over its remote protocol, sounding
into a private PulseAudio null sink: the title and the level menu as the
simulator has them; seven refused keys at the level prompt, each beep once
and whole; a level-3 deal whose tune is heard soon after its picture, item
for item the simulator's and each item on its exact sample; and the
window's loudness at the default volume; and a recording dropped on the
page, watched to its end.

    firefox_test.py BUILD_WEB_DIR [--shots DIR]
"""

import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402  (its static server)
import marionette  # noqa: E402
import pagetest  # noqa: E402
import pulse  # noqa: E402
import screen  # noqa: E402
import sound_checks  # noqa: E402

run = pagetest.Run()
check, glyphs, sim, wait_text = run.check, run.glyphs, run.sim, run.wait_text

title_dumps = screen.simulate(sim, "at 1\nscreen\n")
menu_dumps = screen.simulate(sim, "at 0.001\ntap F1\nat 1\nscreen\n")
tunes = sound_checks.runs_of(screen.simulate(sim, sound_checks.TUNE_SCRIPT)[0]["lines"])
tune_seconds = sum(t for t, _ in tunes[0]) * sound_checks.TICK / sound_checks.CLOCKS
# F1, then F10 and Enter at the level menu: the farewell and the end.
WATCHED = "at 0.3\ntap F1\nat 0.6\ntap F10\nat 0.8\ntap Enter\n"

def play():
    sink = pulse.NullSink()
    server = cdp.Server(run.site)
    browser = None
    try:
        browser = marionette.Browser(env=sink.env())
        print("firefox %s" % browser.version)
        browser.navigate(server.url)
        browser.wait_for("window.vokarStats && window.vokarStats.firstFrameMs !== null")
        rows = wait_text(browser, r"VOKAR\.GAM")
        check(screen.same_text(rows, screen.screen_text(title_dumps[0])),
              "the title, as the simulator has it")

        browser.tap("F1")
        rows = wait_text(browser, r"please choose")
        check(screen.same_text(rows, screen.screen_text(menu_dumps[0]),
                               screen.cursor_of(menu_dumps[0])),
              "F1 shows the level menu, as the simulator has it")
        # The first key started the sound; let it settle as a player would
        # read the menu.
        time.sleep(1.5)
        sound_checks.check_beeps(check, browser)

        browser.type("3")
        browser.tap("Enter")
        rows = wait_text(browser, r"^if you want to quit it")
        check(all(re.match(r"^[ABCD]= \d+ *$", r) for r in rows[10:14]),
              "a level-3 deal shows A= B= C= D=")
        sound_checks.check_tune_start(check, browser, "the level-3 deal")
        run.shot(browser, "firefox-deal")
        time.sleep(tune_seconds + 0.5)
        log = sound_checks.audio_log(browser)
        sound_checks.check_items(check, log, tunes)
        sound_checks.check_loudness(check, log)
        print("wakes of the audio context (ms): %s" % browser.evaluate("window.vokarStats.wakes"))

        # A recording dropped on the page plays there: the viewer, an ES
        # module imported on demand, and its own program, in Firefox too.
        browser.evaluate("""(() => { const dt = new DataTransfer();
            dt.items.add(new File([%s], 'short.script', {type: 'text/plain'}));
            window.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true,
                                                        cancelable: true})); })()"""
                         % json.dumps(WATCHED))
        browser.wait_for("(w => w && w.state === 'watching')(window.vokarStats.watch)",
                         timeout=30)
        browser.wait_for("window.vokarStats.watch.state !== 'watching'", timeout=30)
        watch = browser.evaluate("window.vokarStats.watch")
        said = [s["text"] for s in watch["screens"] if "GOODBYE" in s["text"]]
        check(watch["state"] == "ended" and watch["status"] == 0 and said,
              "a dropped recording plays on the page to its farewell and status 0 (%s, %s)"
              % (watch["state"], watch["status"]))
    except marionette.ProtocolError:
        if browser:
            print("firefox's processes, not answering:")
            subprocess.run(["ps", "-o", "pid,pcpu,stat,etime,comm", "--ppid", str(browser.proc.pid),
                            "-p", str(browser.proc.pid)], check=False)
        raise
    finally:
        if browser:
            browser.close()
        server.close()
        sink.close()


started = time.monotonic()
try:
    play()
except marionette.ProtocolError as e:
    # Seen a few times in twenty runs on a loaded machine: the remote
    # protocol stops answering. Once is tried again from the start; twice fails.
    print("retry: %s; playing once more" % e)
    del run.failures[:]
    play()
run.finish("firefox play test", " in %.0f s" % (time.monotonic() - started))
