#!/usr/bin/env python3
"""Starts programs in turns, one of each per round, and prints the median time
from launch to exit and the median peak resident size of each, with their
ratios to the first program named. Starts in turns see the same load, which
single runs on a shared machine do not.

usage: paired_starts.py ROUNDS NAME=COMMAND [NAME=COMMAND ...]
  e.g. paired_starts.py 21 label=build/bin/bare_cjk_label \
           "client=build/bin/bench_startup --start-client /tmp/client-folder"
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def start(argv):
    """One start: seconds from launch to exit and peak resident MiB, or None."""
    began = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = status
    if status != 0:
        return None
    return time.perf_counter() - began, usage.ru_maxrss / 1024


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    programs = [arg.split('=', 1) for arg in sys.argv[2:]]
    runs = {name: [] for name, _ in programs}
    for _ in range(rounds):
        for name, command in programs:
            result = start(shlex.split(command))
            if result is None:
                sys.exit(f'{name} failed')
            runs[name].append(result)
    first = programs[0][0]
    base_time = statistics.median(t for t, _ in runs[first])
    base_peak = statistics.median(p for _, p in runs[first])
    for name, _ in programs:
        seconds = statistics.median(t for t, _ in runs[name])
        peak = statistics.median(p for _, p in runs[name])
        print(f'{name:20s} {seconds * 1000:7.1f} ms  {seconds / base_time:5.2f}   '
              f'{peak:6.1f} MiB  {peak / base_peak:5.2f}')
    print('load average: %.2f %.2f %.2f' % os.getloadavg())


if __name__ == '__main__':
    main()
