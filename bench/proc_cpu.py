# SPDX-License-Identifier: MIT
"""The CPU a browser spends, from /proc/PID/task/*/schedstat (nanoseconds, not
the 10 ms ticks that read 0 for an idle page): every thread of a process and
all its descendants."""

import os


def threads_cpu_ns(root_pid):
    """CPU nanoseconds of each thread of `root_pid` and all its descendants."""
    children = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/stat" % pid) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(ppid, []).append(int(pid))
    threads, todo = {}, [root_pid]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            for tid in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    threads[(pid, tid)] = int(f.read().split()[0])
        except OSError:
            pass
    return threads


def cpu_between(before, after):
    """What the threads alive at the end spent since the start (a thread that
    ended meanwhile, such as an idle offline worker's, is left out rather than
    taking its whole past off the sum)."""
    return sum(ns - before.get(k, 0) for k, ns in after.items())
