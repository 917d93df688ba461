#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`vokar --solve` against the game: for every deal of every e2e script whose
search reaches its count on a dumped screen, the count --solve gives is the
count the game printed, and where the whole list is on the screen, so are
its lines, in order.

usage: solve_agrees.py VOKAR E2E_DIR
"""
import pathlib
import re
import subprocess
import sys


def screens(path):
    """Every dumped screen of an expected file, as its 25 rows."""
    lines = path.read_text(encoding="utf-8", errors="replace").split("\n")
    for i, line in enumerate(lines):
        if line.startswith("screen t="):
            yield [row.rstrip() for row in lines[i + 1 : i + 26]]


def deal_on(rows):
    """The last A=, B=, C=, D= block on a screen, or None."""
    found = None
    for i in range(len(rows) - 3):
        block = rows[i : i + 4]
        if all(re.fullmatch(rf"{n}= ?\d+", r) for n, r in zip("ABCD", block)):
            found = [r.split("=")[1].strip() for r in block]
    return found


def search_on(rows):
    """(count, lines or None) of a finished search on a screen, or None.
    The lines are given only where the list begins on the screen."""
    for i, row in enumerate(rows):
        if row == "I have" and i + 2 < len(rows) and rows[i + 2] == "  ways to get it!":
            count = int(rows[i + 1])
            start = None
            for j in range(i - 1, -1, -1):
                if rows[j] == "Try  your BEST!!!":
                    start = j + 1
                    break
            return count, (rows[start:i] if start is not None else None)
    return None


def main():
    vokar, e2e = sys.argv[1], pathlib.Path(sys.argv[2])
    checked = failures = 0
    for expected in sorted(e2e.glob("*.expected")):
        deal = None
        for rows in screens(expected):
            deal = deal_on(rows) or deal
            result = search_on(rows)
            if not result or not deal:
                continue
            count, shown = result
            run = subprocess.run([vokar, "--solve", *deal], capture_output=True, text=True)
            out = run.stdout.split("\n")
            want_tail = f"{count} {'way' if count == 1 else 'ways'}"
            lines = [l.rstrip() for l in out[:-2]]
            problems = []
            if run.returncode != 0:
                problems.append(f"status {run.returncode}: {run.stderr.strip()}")
            if out[-2:] != [want_tail, ""]:
                problems.append(f"count line {out[-2:]!r}, the game found {count}")
            if len(lines) != count:
                problems.append(f"{len(lines)} lines for {count} ways")
            if shown is not None and lines != shown:
                problems.append(f"lines {lines!r}\n    the game printed {shown!r}")
            checked += 1
            if problems:
                failures += 1
                print(f"{expected.name}: deal {' '.join(deal)}: " + "; ".join(problems))
            deal = None
    print(f"{checked} deals checked, {failures} disagree")
    if checked == 0:
        print("no deal with a finished search in the e2e scripts")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
