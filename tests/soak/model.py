# SPDX-License-Identifier: MIT
"""An independent model of the game for the soak test: the deal from the
clock, the computer's count, both scores, and the timing of the tunes. Written
from the game's rules, sharing no code with the program."""

from fractions import Fraction
import functools
import struct

CLOCKS = 1193182
TICK = 2048

# --- the deal ---------------------------------------------------------------


def single(x):
    """Nearest single-precision value of a Python float."""
    return struct.unpack("f", struct.pack("f", x))[0]


def clock_value(centis):
    return single(centis / 100.0)


def reseed(seed, value):
    hi = struct.unpack("<Q", struct.pack("<d", value))[0] >> 32
    x = (hi & 0xFFFF) ^ (hi >> 16)
    return (x << 8) | (seed & 0xFF)


def draw(seed):
    seed = (seed * 0xFD43FD + 0xC39EC3) % (1 << 24)
    return seed, seed


def deal(seed, centis):
    """Returns (new seed, (a, b, c, d)) for a deal at `centis` hundredths."""
    seed = reseed(seed, clock_value(centis))
    out = []
    for k, off in ((2, 2), (4, 3), (5, 1), (7, 2)):
        seed, s = draw(seed)
        out.append(s * k // (1 << 24) + off)
    return seed, tuple(out)


# --- the search ---------------------------------------------------------------

# Each label's own formula, in exact rational arithmetic.
LABELS = [
    "p=a+b+c+d ", "p=a+b+c-d ", "p=a*b*c*d ", "p=a*b*c+d ", "p=a*(b*c+d)",
    "p=a*b*(c+d)", "p=a*b+c+d  ", "p=a*(b+c)+d", "p=a*(b+c+d)", "p=a*b+c*d  ",
    "p=a*b*c-d  ", "p=a*b*(c-d)", "p=a*(b*c-d)", "p=a*(b-c*d)", "p=a*b-c*d   ",
    "p=a*b-c-d   ", "p=a*(b-c-d) ", "p=a*(b-c)-d ", "p=a*b*c/d   ", "p=a*b/c/d   ",
    "p=a+b+c/d   ", "p=(a+b+c)/d ", "p=a+(b+c)/d ", "p=a+b*c/d   ", "p=(a+b)*c/d ",
    "p=(a+b*c)/d ", "p=(a+b/c)*d ", "p=a*b/c-d   ", "p=a*(b-c)/d ", "p=a*(b/c-d) ",
    "p=a*(b-c/d) ", "p=a*b+c-d   ", "p=a*(b+c)-d ", "p=a*(b+c-d) ", "p=a*(b-c)+d ",
    "p=a*b/(c-d) ",
]


def orderings(a, b, c, d):
    """The 24 orderings in the order the game visits them."""
    out = []
    for _ in range(4):
        for _ in range(3):
            c, d = d, c
            out.append((a, b, c, d))
            b, c = c, b
            out.append((a, b, c, d))
        a, b, c, d = b, c, d, a
    return out


@functools.lru_cache(maxsize=None)
def matches(a, b, c, d):
    found = []
    for o in orderings(a, b, c, d):
        env = {k: Fraction(v) for k, v in zip("abcd", o)}
        for i, label in enumerate(LABELS):
            if i == 35 and o[2] == o[3]:
                continue
            if eval(label[2:].strip(), {}, env) == 24:
                found.append((label, o))
    return found


# --- the tunes ------------------------------------------------------------------

STRINGS = [
    "o3",
    "l4gl8eg>l2c<l4a>l8c<al2g",
    "l4gl8cdl4el8dcl1d",
    "l4gl8eg>l4c.<l8bl4a>c<l2g",
    "l4gl8del4f.<l8b>l2c.p4",
    "l4a>cl2c<l4bl8ab>l2c<",
    "l8ab>c<aagecl2d.p4",
    "l4gl8eg>l4c.<l8bl4a>l8c<al2g",
]
OPENING = [0, 1]
MIDDLE = [2, 3, 4]
CLOSING = [5, 6, 7, 4]
HALF = OPENING + MIDDLE
WHOLE = OPENING + MIDDLE + CLOSING


def items_of(text):
    """(is_note, ticks) items of one of the game's strings at tempo 120,
    normal articulation (all the game's strings need)."""
    out = []
    length = None
    i = 0

    def number():
        nonlocal i
        j = i
        while j < len(text) and text[j].isdigit():
            j += 1
        n = int(text[i:j])
        i = j
        return n

    while i < len(text):
        ch = text[i]
        i += 1
        if ch in "<>":
            continue
        if ch == "o":
            number()
            continue
        if ch == "l":
            length = number()
            continue
        n = number() if ch == "p" else length
        d = 96000 // (120 * n)
        inc = d
        while i < len(text) and text[i] == ".":
            inc //= 2
            d += inc
            i += 1
        ticks = lambda u: u + u // 2
        if ch == "p":
            out.append((True, ticks(d)))
        else:
            s, g = 7 * d // 8, d // 8
            out.append((True, ticks(s)))
            if g > 0:
                out.append((False, ticks(g)))
    return out


ITEMS = [items_of(s) for s in STRINGS]


class Player:
    """The tone queue as a timeline of items with absolute start times."""

    def __init__(self):
        self.items = []  # (start clock, ticks, is_note)
        self.end = 0     # clock at which the last item's time is up

    def running(self, t):
        return bool(self.items) and t < self.end

    def play(self, t, string_index):
        """Queues a string at time t; returns the time the call returns."""
        new = ITEMS[string_index]
        if new:
            if not self.running(t):
                self.items = []
                self.end = t + TICK  # first item at the first tick after the start
            for is_note, ticks in new:
                self.items.append((self.end, ticks, is_note))
                self.end += ticks * TICK
        return self.return_time(t)

    def return_time(self, t):
        if not self.running(t):
            return t
        notes_after = 0
        cands = []
        for start, ticks, is_note in reversed(self.items):
            cands.append((start, ticks, notes_after))
            if is_note:
                notes_after += 1
        for start, ticks, after in reversed(cands):
            if start + ticks * TICK <= t:
                continue  # over already
            if after <= 1:
                if start > t:
                    return start + (ticks - 1) * TICK
                # current item: ticks done so far
                done = (t - start) // TICK
                left = ticks - done
                if left <= 1:
                    return t
                return start + (ticks - 1) * TICK
        return t

    def tune(self, t, strings):
        for s in strings:
            t = self.play(t, s)
        return t
