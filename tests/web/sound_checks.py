# SPDX-License-Identifier: MIT
"""What the page's sound must do in every browser, checked from the audio
worklet's own log and the page's timings: the tunes item for item the
simulator's, each item on its exact sample; every refused key's beep once,
whole and apart; the tune heard soon after the picture it follows; and the
window's loudness. Used by the Chromium and the Firefox play tests."""

import time

CLOCKS = 1193182
TICK = 2048
# The window's loudness at its default volume (60): the peak of one square
# wave on its curve, 40 dB over the settings 1 to 100 and a quarter of full
# scale at 100.
WINDOW_DEFAULT_PEAK = 0.25 * 10 ** (-40.0 * (100 - 60) / 99 / 20)
# A tune is heard this soon after the picture it follows.
TUNE_START_LIMIT_MS = 150
TUNE_SCRIPT = "clock 12:00:00.50\nat 0.001\ntap F1\ntype 3\ntap Enter\nat 20\ntones\n"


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


def audio_log(browser):
    return browser.evaluate("window.vokarAudioLog()", await_promise=True)


def wait_beeps(browser, count, timeout=10):
    """The worklet's log once it has `count` beeps (or the timeout has passed)."""
    deadline = time.monotonic() + timeout
    while True:
        log = audio_log(browser)
        if (log and len(log["beeps"]) >= count) or time.monotonic() > deadline:
            return log
        time.sleep(0.2)


def check_items(check, log, tunes):
    """The worklet's tunes are the simulator's `tunes`, each item on its sample."""
    if not check(log is not None and log["items"], "the audio worklet played items"):
        return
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
    off, count = [], 0
    for p in played:
        k = 1
        for i in p:
            want_frame = i["run"] + (k * TICK * rate) // CLOCKS
            if i["frame"] != want_frame or i["late"]:
                off.append("tick %d: sample %d for %d%s" % (k, i["frame"], want_frame,
                                                            ", late" if i["late"] else ""))
            k += i["ticks"]
            count += 1
    check(not off and count > 0,
          "each of the %d items starts on its exact sample at %d Hz%s"
          % (count, rate, "" if not off else " (%d not: %s)" % (len(off), "; ".join(off[:3]))))


def check_beeps(check, browser, count=7, apart=0.4):
    """At a prompt: `count` refused keys (Up) a player's pace apart; each beep
    sounds once for a quarter second, none merged with another or lost."""
    before = audio_log(browser)
    seen = len(before["beeps"]) if before else 0
    asked = browser.evaluate("window.vokarStats.beeps")
    for _ in range(count):
        browser.tap("ArrowUp")
        time.sleep(apart)
    log = wait_beeps(browser, seen + count)
    beeps = log["beeps"][seen:] if log else []
    asked = browser.evaluate("window.vokarStats.beeps") - asked
    # What follows is heard alone: the last beep has ended.
    deadline = time.monotonic() + 5
    while beeps and time.monotonic() < deadline and \
            audio_log(browser)["frame"] < beeps[-1]["start"] + beeps[-1]["samples"]:
        time.sleep(0.1)
    rate = log["rate"] if log else 0
    quarter = rate // 4
    gaps = [b["start"] - a["start"] for a, b in zip(beeps, beeps[1:])]
    check(asked == count and len(beeps) == count and
          all(b["samples"] == quarter for b in beeps) and all(g >= quarter for g in gaps),
          "%d refused keys: %d beeps asked for, %d sounded, %s samples each (a quarter second "
          "is %d), %s apart" % (count, asked, len(beeps),
                                "/".join(sorted({str(b["samples"]) for b in beeps})) or "none",
                                quarter, ", ".join(str(g) for g in gaps)))
    return beeps


def tune_delays(browser):
    """For each tune the page heard: ms from the picture it follows to its
    first sample leaving the output; None where it was never placed."""
    out = []
    for t in browser.evaluate("window.vokarStats.tunes"):
        framed = t["nextFrameMs"] if t["nextFrameMs"] is not None and \
            t["nextFrameMs"] - t["postedMs"] < 100 else t["lastFrameMs"]
        out.append(None if t["soundMs"] is None or framed is None else t["soundMs"] - framed)
    return out


def check_tune_start(check, browser, what):
    deadline = time.monotonic() + 5
    while True:
        delays = tune_delays(browser)
        if (delays and delays[-1] is not None) or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    last = delays[-1] if delays else None
    check(last is not None and 0 <= last <= TUNE_START_LIMIT_MS,
          "%s: the tune is heard %s ms after the picture it follows (at most %d)"
          % (what, "never" if last is None else "%.0f" % last, TUNE_START_LIMIT_MS))
    return last


def check_loudness(check, log, want=WINDOW_DEFAULT_PEAK, what="at the default volume"):
    peak = log["peak"] if log else 0
    check(abs(peak - want) <= want * 0.02,
          "%s the page's peak is %.4f, the window's %.4f" % (what, peak, want))
    return peak
