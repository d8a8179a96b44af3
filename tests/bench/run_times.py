#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs a command N times (after one unmeasured run that warms the caches)
# and prints, in one line: median and min wall milliseconds from exec to
# exit and the median CPU milliseconds (user + system). Input, output and errors of the command go to /dev/null; a run that
# fails stops it with the command's exit code.
#
#   run_times.py N COMMAND [ARGS...]
import os
import resource
import statistics
import subprocess
import sys
import time

if len(sys.argv) < 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
    sys.exit("usage: run_times.py N COMMAND [ARGS...]")
runs = int(sys.argv[1])
command = sys.argv[2:]
walls, cpus = [], []
for i in range(runs + 1):
    before = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]) \
        if os.path.isabs(command[0]) else None
    if pid is None:
        sys.exit(f"run_times.py: give the program as an absolute path, not {command[0]}")
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - before
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        print(f"run_times.py: {' '.join(command)} exited with {code}", file=sys.stderr)
        sys.exit(code if code > 0 else 1)
    if i == 0:
        continue
    walls.append(wall * 1e3)
    cpus.append((usage.ru_utime + usage.ru_stime) * 1e3)
print(f"{statistics.median(walls):.2f} {min(walls):.2f} {statistics.median(cpus):.2f}")
