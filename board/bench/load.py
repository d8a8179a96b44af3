#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Loads real boards on the loopback and prints the figures of the README's
performance section: submissions and reads per second, latency percentiles
and memory, with SQLite (one instance) and PostgreSQL (two instances).
Every load is bounded in count and time.

usage: board/bench/load.py [BUILD_DIR] [--games N] [--reads N]"""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
from boardtest import Board, PgCluster, record  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default=os.path.join(here, "..", "..", "build"))
parser.add_argument("--games", type=int, default=100)
parser.add_argument("--reads", type=int, default=4000)
args = parser.parse_args()
board_program = os.path.join(args.build, "board", "tolvenar-board")
headless = os.path.join(args.build, "platform", "headless", "tolvenar-headless")
client = os.path.join(args.build, "tests", "tolvenar_board_load")


def load(boards, mode, count, concurrency, path="/api/top?limit=10"):
    out = subprocess.run([client, "--url", ",".join(b.url for b in boards), "--mode", mode, "--count", str(count),
                          "--concurrency", str(concurrency), "--path", path, "--headless", headless,
                          "--max-seconds", "120"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def memory_kb(pid):
    """Peak resident memory of a process and of its children (the verifiers)."""
    def hwm(p):
        try:
            with open(f"/proc/{p}/status") as f:
                return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
        except OSError:
            return 0
    children = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            children += f.read().split()
    return hwm(pid), [hwm(c) for c in children]


def report(name, boards):
    rows = [
        ("submissions", load(boards, "submit", args.games, 8)),
        ("reads of /api/top?limit=10", load(boards, "reads", args.reads, 16)),
        ("reads of the page /", load(boards, "reads", args.reads // 2, 16, "/")),
    ]
    print(f"\n{name}")
    print("| load | per second | p50 ms | p90 ms | p99 ms | max ms | answers |")
    print("|---|---|---|---|---|---|---|")
    for what, r in rows:
        print(f"| {what} | {r['perSecond']:.0f} | {r['p50ms']:.1f} | {r['p90ms']:.1f} | {r['p99ms']:.1f} | "
              f"{r['maxms']:.1f} | {r['statuses']} |")
    # Reads while every verifier and the whole queue hold hour-long
    # recordings (53 minutes idle at the start, then a game): daily tickets,
    # so one recording serves them all.
    tickets = [boards[i % len(boards)].ticket(daily=True) for i in range(24)]
    long_game = record(headless, tickets[0]["seed"], "tick 200000\npress enter\nrelease enter\ntick 20000\n")
    with concurrent.futures.ThreadPoolExecutor(len(tickets)) as pool:
        flood = [pool.submit(boards[i % len(boards)].submit, f"long {i}", t["ticket"], long_game, timeout=600)
                 for i, t in enumerate(tickets)]
        time.sleep(1)
        during = load(boards, "reads", args.reads, 16)
        busy = sum(1 for f in flood if not f.done())
        answers = collections.Counter(f.result()[0] for f in flood)
    print(f"| reads of /api/top during a flood of {len(tickets)} hour-long submissions | {during['perSecond']:.0f} | "
          f"{during['p50ms']:.1f} | {during['p90ms']:.1f} | {during['p99ms']:.1f} | {during['maxms']:.1f} | "
          f"{during['statuses']} (flood: {dict(answers)}, {busy} still verifying at the end) |")
    for b in boards:
        server, workers = memory_kb(b.proc.pid)
        print(f"memory: board {server / 1024:.1f} MB peak, verifiers {', '.join(f'{w / 1024:.1f}' for w in workers)} MB")


many = ["--tickets-per-hour", "1000000", "--submissions-per-hour", "1000000"]
with open("/proc/loadavg") as f:
    print("load average before:", f.read().split()[:3])
with tempfile.TemporaryDirectory(prefix="tolvenar-board-load-") as tmp:
    board = Board(board_program, f"sqlite:{tmp}/board.sqlite3", "--verifiers", "2", *many)
    try:
        report("SQLite, one instance, 2 verifiers", [board])
    finally:
        board.stop()
    pg = PgCluster(os.path.join(tmp, "pg"))
    boards = []
    try:
        boards = [Board(board_program, pg.url, "--verifiers", "1", *many) for _ in range(2)]
        report("PostgreSQL, two instances, 1 verifier each", boards)
    finally:
        for b in boards:
            b.stop()
        pg.stop()
with open("/proc/loadavg") as f:
    print("load average after:", f.read().split()[:3])
