#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every relative link in the README and docs/ leads to a file that exists,
and every #anchor to a heading of that file (the anchors a Markdown viewer
makes: lower case, punctuation dropped, blanks as hyphens)."""
import pathlib
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(path):
    """The lines of a Markdown file outside code blocks and code spans."""
    fenced = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if FENCE.match(line):
            fenced = not fenced
            continue
        if fenced or line.startswith(("    ", "\t")):
            continue
        yield re.sub(r"`[^`]*`", "", line)


def anchors(path):
    found = set()
    # Headings keep their code spans in the anchor, so they are read raw.
    fenced = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if FENCE.match(line):
            fenced = not fenced
            continue
        m = None if fenced else re.match(r"#+\s+(.*?)\s*#*$", line)
        if m:
            text = m.group(1).lower()
            found.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return found


def main(root):
    root = pathlib.Path(root)
    files = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    broken = []
    for md in files:
        for line in prose_lines(md):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                name, _, anchor = target.partition("#")
                dest = (md.parent / name).resolve() if name else md
                where = f"{md.relative_to(root)}: {target}"
                if not dest.exists():
                    broken.append(f"{where}: no such file")
                elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
                    broken.append(f"{where}: no such heading")
    for b in broken:
        print(b)
    print(f"{len(files)} files, {len(broken)} broken links")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
