#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Soak test: generates simulator scripts that play many deals with random
levels, claims, line edits and F-key presses, runs them, and checks every
deal's numbers, match count and both scores against the model in model.py.

usage: soak.py VOKAR [--deals N] [--per-run N] [--seed S] [--keep DIR]
"""

import argparse
import concurrent.futures
import os
import random
import resource
import subprocess
import sys

import model

HALF_SECOND = model.CLOCKS // 2  # 596591: times on a half-second grid are exact


def ceil_half(t):
    return -(-t // HALF_SECOND) * HALF_SECOND


def secs(t):
    # t is a multiple of half a second
    return "%d.%d" % (t // model.CLOCKS, 5 if t % model.CLOCKS else 0)


def fmt(v):
    """The game's number format for the whole and half values the soak uses."""
    if v == int(v):
        v = int(v)
        return ("-" if v < 0 else " ") + str(abs(v)) + " "
    raise ValueError(v)


def claim_text(rng, ways_hint):
    r = rng.random()
    if r < 0.05:
        return "2.5", 2.5
    if r < 0.10:
        return "-3", -3
    n = rng.randint(0, max(3, ways_hint + 3))
    return str(n), n


def edit_lines(rng, text):
    v = rng.randrange(4)
    if v == 0:
        return ["type " + text]
    if v == 1:
        return ["type " + text + "9", "tap Backspace"]
    if v == 2:
        return ["type 77", "tap Esc", "type " + text]
    return ["type " + text + "x", "tap Left", "tap Del"]


class Run:
    """One game: the script, and what the model expects of each deal."""

    def __init__(self, rng, deals):
        self.level = rng.randint(1, 3)
        self.start = rng.randrange(8640000)
        self.lines = ["clock %02d:%02d:%02d.%02d" % (
            self.start // 360000, self.start // 6000 % 60, self.start // 100 % 60,
            self.start % 100)]
        self.expect = []  # per deal: dict
        self.ends_by_f10 = rng.random() < 0.2
        player = model.Player()
        seed = 0x050000
        t = HALF_SECOND
        self.lines.append("at " + secs(t))
        if rng.random() < 0.3:
            self.lines.append("tap F1")
        self.lines += ["type %d" % self.level, "tap Enter"]
        your = 0.0
        mine = 0.0
        for k in range(deals):
            last = k == deals - 1
            centis = (self.start + t * 100 // model.CLOCKS) % 8640000
            seed, numbers = model.deal(seed, centis)
            found = model.matches(*numbers)
            ways = len(found)
            tune = {1: model.WHOLE, 2: model.HALF, 3: model.OPENING}[self.level]
            t_prompt = player.tune(t, tune)
            d = ceil_half(t_prompt + 1) + HALF_SECOND * rng.randrange(3)
            self.lines += ["at " + secs(d), "screen"]
            if last and not self.ends_by_f10:
                text, claim = "-1", -1
            else:
                text, claim = claim_text(rng, ways)
            self.lines += edit_lines(rng, text) + ["tap Enter"]
            your = model.single(claim * 20 + your)
            mine = model.single(ways * 5 * self.level + mine)
            e = {"numbers": numbers, "ways": ways, "found": found, "claim": claim}
            if claim == -1:
                e["your"] = your + 20
                e["mine"] = mine
                e["verdict"] = "win" if your + 20 > mine else "loss"
            else:
                e["bad"] = claim > ways
                if claim > ways:
                    your = 0.0
                e["your"] = your
                e["mine"] = mine
            self.expect.append(e)
            self.lines += ["at " + secs(d + HALF_SECOND), "screen"]
            if last and self.ends_by_f10:
                self.lines.append("tap F10")
            t = player.tune(d, model.HALF)

    def script(self):
        return "\n".join(self.lines) + "\n"


def parse_screens(out):
    screens = []
    lines = out.split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("screen t="):
            screens.append([l.rstrip() for l in lines[i + 1:i + 26]])
            i += 27
        else:
            i += 1
    return screens, lines


def check(run, out, rc):
    errors = []
    screens, lines = parse_screens(out)
    if rc != 0 or not out.rstrip().endswith("exit 0"):
        errors.append("status %d, last line %r" % (rc, out.rstrip().split("\n")[-1]))
    if len(screens) != 2 * len(run.expect):
        errors.append("%d screens for %d deals" % (len(screens), len(run.expect)))
        return errors
    for k, e in enumerate(run.expect):
        prompt, result = screens[2 * k], screens[2 * k + 1]
        got = {}
        for row in prompt:
            for name in "ABCD":
                if row.startswith(name + "="):
                    got[name] = row[2:]
        want = {n: fmt(v).rstrip() for n, v in zip("ABCD", e["numbers"])}
        if got != want:
            errors.append("deal %d: numbers %r, model %r" % (k + 1, got, want))
            break
        try:
            i = max(j for j, r in enumerate(result) if r == "I have")
        except ValueError:
            errors.append("deal %d: no 'I have' line" % (k + 1))
            break
        if result[i + 1] != fmt(e["ways"]).rstrip() or result[i + 2] != "  ways to get it!":
            errors.append("deal %d: count %r, model %d" % (k + 1, result[i + 1], e["ways"]))
        shown = [r for r in result[:i] if r.startswith("p=")]
        tail = [(lab + "".join(fmt(v) for v in o)).rstrip() for lab, o in e["found"]]
        if shown != tail[len(tail) - len(shown):] or (e["ways"] and not shown):
            errors.append("deal %d: match lines differ" % (k + 1))
        j = i + 3
        if e["claim"] != -1 and e["bad"]:
            if result[j] != "You are a bad fellow!":
                errors.append("deal %d: no bad-fellow line" % (k + 1))
            j += 1
        if result[j] != ("your score is" + fmt(e["your"])).rstrip():
            errors.append("deal %d: %r, model your score %s" % (k + 1, result[j], e["your"]))
        if result[j + 1] != ("my   score is" + fmt(e["mine"])).rstrip():
            errors.append("deal %d: %r, model my score %s" % (k + 1, result[j + 1], e["mine"]))
        if e["claim"] == -1:
            want = ["YOU WIN!", "GOOD BYE!"] if e["verdict"] == "win" else ["YOU", " LOSE!", "GOOD BYE!"]
            if result[j + 2:j + 2 + len(want)] != want:
                errors.append("deal %d: verdict %r" % (k + 1, result[j + 2:j + 5]))
        if errors:
            break
    return errors


def play(args):
    vokar, seed, deals, keep = args
    rng = random.Random(seed)
    run = Run(rng, deals)
    script = run.script()
    if keep:
        with open(os.path.join(keep, "run%d.script" % seed), "w") as f:
            f.write(script)
    p = subprocess.run([vokar, "--script", "-"], input=script, capture_output=True, text=True)
    return seed, len(run.expect), check(run, p.stdout, p.returncode)


def peak_rss_kb(vokar, deals, events):
    """Peak memory of one run of `deals` deals whose script is padded to
    `events` commands, so that only what the game does can differ."""
    rng = random.Random(12345)
    run = Run(rng, deals)
    script = run.script() + "step-cost 0\n" * max(0, events - len(run.lines))
    code = ("import resource,subprocess,sys;"
            "subprocess.run([sys.argv[1],'--script','-'],input=sys.stdin.read(),"
            "capture_output=True,text=True);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    p = subprocess.run([sys.executable, "-c", code, vokar], input=script,
                       capture_output=True, text=True)
    return int(p.stdout.strip())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vokar")
    ap.add_argument("--deals", type=int, default=10000)
    ap.add_argument("--per-run", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--memory", action="store_true", help="also check that memory stays flat")
    a = ap.parse_args()
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    jobs = []
    left = a.deals
    n = 0
    while left > 0:
        d = min(a.per_run, left)
        jobs.append((a.vokar, a.seed * 100000 + n, d, a.keep))
        left -= d
        n += 1
    failed = 0
    total = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as ex:
        for seed, deals, errors in ex.map(play, jobs):
            total += deals
            if errors:
                failed += 1
                print("run %d: %s" % (seed, "; ".join(errors[:3])))
    print("soak: %d deals in %d runs, %d runs failed" % (total, len(jobs), failed))
    if a.memory:
        events = len(Run(random.Random(12345), 2000).lines)
        small = peak_rss_kb(a.vokar, 20, events)
        large = peak_rss_kb(a.vokar, 2000, events)
        print("soak: peak memory %d KB for 20 deals, %d KB for 2000 deals" % (small, large))
        if large > small + 512:
            print("soak: memory grows with the number of deals")
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
