#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The simulator's promises about its input and output, checked from outside.

usage: sim_contract.py VOKAR [--sanitized]

Each case runs the simulator with some standard input, standard output and
script, and checks its exit status and that standard error is one line
matching a pattern. With --sanitized the cases that need a memory limit (all
that read /dev/zero) are left out: a sanitizer reserves far more address
space than any limit allows.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

vokar = sys.argv[1]
sanitized = "--sanitized" in sys.argv[2:]
tmp = tempfile.mkdtemp()

SHORT = b"at 1\nscreen\n"
# Ends by the break: status 130 unless the output is lost.
BREAK = b"at 1\ntap F1\ntype 3\ntap Enter\nat 4\ntap Ctrl+C\nat 5\nscreen\ntap Enter\n"


def path_of(name, data):
    p = os.path.join(tmp, name)
    with open(p, "wb") as f:
        f.write(data)
    return p


def run(args, stdin=None, stdout=None, limit=None, feed=None):
    """Runs vokar; stdin/stdout are file descriptors to use, or 'closed'."""

    def child():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        if stdin == "closed":
            os.close(0)
        if stdout == "closed":
            os.close(1)

    kwargs = dict(stderr=subprocess.PIPE, preexec_fn=child)
    if stdin not in (None, "closed"):
        kwargs["stdin"] = stdin
    elif feed is not None:
        kwargs["stdin"] = subprocess.PIPE
    if stdout not in (None, "closed"):
        kwargs["stdout"] = stdout
    else:
        kwargs["stdout"] = subprocess.DEVNULL if stdout is None else None
    p = subprocess.Popen([vokar] + args, **kwargs)
    if feed is not None:
        try:
            for chunk in feed():
                p.stdin.write(chunk)
        except BrokenPipeError:
            pass
        p.stdin.close()
    err = p.stderr.read()
    p.wait()
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return p.returncode, err, usage.ru_maxrss


def big_lines():
    line = b"type " + b"1" * 1000000 + b"\n"
    for _ in range(600):
        yield line


short = path_of("short.script", SHORT)
brk = path_of("break.script", BREAK)
readonly = open(path_of("readonly.out", b""), "rb")
dirfd = os.open(tmp, os.O_RDONLY | os.O_DIRECTORY)
full = os.open("/dev/full", os.O_WRONLY)

cases = [
    # name, arguments, run options, status, standard error
    ("output to a full disk", ["--script", short], dict(stdout=full), 1,
     r"vokar: cannot write the output: No space left on device"),
    ("the game's own status is not passed off as written", ["--script", brk],
     dict(stdout=full), 1, r"vokar: cannot write the output: "),
    ("closed standard output", ["--script", short], dict(stdout="closed"), 1,
     r"vokar: cannot write the output: Bad file descriptor"),
    ("read-only standard output", ["--script", short], dict(stdout=readonly.fileno()), 1,
     r"vokar: cannot write the output: Bad file descriptor"),
    ("a directory as the script", ["--script", tmp], {}, 2,
     r"vokar: cannot read the script '.*': Is a directory"),
    ("a directory on standard input", ["--script", "-"], dict(stdin=dirfd), 2,
     r"vokar: cannot read the script '<stdin>': Is a directory"),
    ("closed standard input", ["--script", "-"], dict(stdin="closed"), 2,
     r"vokar: cannot read the script '<stdin>': Bad file descriptor"),
    ("a missing script", ["--script", os.path.join(tmp, "none")], {}, 2,
     r"vokar: cannot open the script '.*': No such file or directory"),
    ("a long line after short ones",
     ["--script", path_of("long.script", b"at 1\n\n" + b"#" * (1 << 21) + b"\n")], {}, 2,
     r"vokar: .*long.script: line 3: the line is longer than 1048576 bytes"),
    ("a NUL does not cut the message",
     ["--script", path_of("nul.script", b"at 1\nsnap\x00shot\x1b[2J\n")], {}, 2,
     r"vokar: .*nul.script: line 2: unknown command 'snap\\x00shot\\x1b\[2J'"),
    ("a recording is for the window or the terminal",
     ["--script", short, "--record", os.path.join(tmp, "rec")], {}, 2,
     r"vokar: '--record' records the window or the terminal, not a script"),
    ("a byte-order mark is skipped",
     ["--script", path_of("bom.script", b"\xef\xbb\xbf# comment\nat 1\nscreen\n")], {}, 0, None),
]
if not sanitized:
    # Under a limit, so that a reader that holds what it reads fails here
    # instead of filling the machine's memory.
    cases.append(("an endless line", ["--script", "/dev/zero"], dict(limit=512 << 20), 2,
                  r"vokar: /dev/zero: line 1: the line is longer than 1048576 bytes"))
    cases.append(("memory running out is no end of the script", ["--script", "-"],
                  dict(limit=256 << 20, feed=big_lines), 2,
                  r"vokar: not enough memory to read the script '<stdin>'"))

failed = 0
# /dev/zero is refused without holding more than its one line (measured
# first: the peak is over every child so far).
if not sanitized:
    status, err, rss_kb = run(["--script", "/dev/zero"], limit=512 << 20)
    print(f"/dev/zero: status {status}, peak resident {rss_kb} KiB")
    if rss_kb > 64 * 1024:
        print("FAIL reading /dev/zero held too much memory")
        failed = 1

for name, args, options, want_status, want_err in cases:
    status, err, _ = run(args, **options)
    text = err.decode("utf-8", "replace")
    problems = []
    if status != want_status:
        problems.append(f"exit status {status}, expected {want_status}")
    if want_err is None:
        if text:
            problems.append(f"unexpected standard error: {text!r}")
    elif text.count("\n") != 1 or not re.fullmatch(want_err + r".*\n", text):
        problems.append(f"standard error {text!r} does not match {want_err!r}")
    print(("ok   " if not problems else "FAIL ") + name)
    for p in problems:
        print("     " + p)
    failed |= bool(problems)

sys.exit(failed)
