#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Two boards on one PostgreSQL, end to end: a throwaway cluster, tickets of
one instance taken by the other, allowances shared, and a few hundred
submissions at once (on daily tickets, so one recording serves) spread over
both while one is killed with SIGKILL: every game ends on the board exactly
once, and each accepted one under the id it was given.

usage: e2e_postgres.py TOLVENAR_BOARD TOLVENAR_HEADLESS [GAMES]"""
import concurrent.futures
import os
import signal
import sys
import tempfile
import threading
import time
import urllib.error

from boardtest import DAY, HOUR, Board, PgCluster, check, record, within_one

board_program, headless = sys.argv[1], sys.argv[2]
T0 = time.monotonic()
GAMES = int(sys.argv[3]) if len(sys.argv) > 3 else 200
SUBMIT_SECONDS = 300


def main(tmp):
    pg = PgCluster(os.path.join(tmp, "pg"))
    log = os.path.join(tmp, "boards.log")
    boards = []
    try:
        run(pg, log, boards)
    finally:
        for b in boards:
            b.stop()
        pg.stop()


def run(pg, log, boards):
    def start(*extra):
        b = Board(board_program, pg.url, "--verifiers", "1", *extra, log=log)
        boards.append(b)
        return b

    # Allowances are counted in the database: three tickets an hour from one
    # address, whichever instance is asked.
    within_one(HOUR, 60)
    c, d = start("--tickets-per-hour", "3"), start("--tickets-per-hour", "3")
    c.ticket(), d.ticket(), c.ticket()
    check(d.request("GET", "/api/challenge")[0] == 429 and c.request("GET", "/api/challenge")[0] == 429,
          "the allowance is not shared")
    c.kill(signal.SIGTERM), d.kill(signal.SIGTERM)

    many = ["--tickets-per-hour", "100000", "--submissions-per-hour", "100000", "--queue", "8"]
    a, b = start(*many), start(*many)
    t = a.ticket()
    game = record(headless, t["seed"])
    _, entry = b.submit("from a", t["ticket"], game, expect=201)
    a.submit("from a", t["ticket"], game, expect=409)

    print(f"{time.monotonic() - T0:.1f} s: set up", file=sys.stderr)
    # A few hundred games, each on a ticket of one instance: daily tickets,
    # whose seed is the day's, so that one recording serves them all, all
    # on the daily board read at the end.
    within_one(DAY, 240)
    tickets = [(a if i % 2 else b).ticket(daily=True) for i in range(GAMES)]
    check(len({t["seed"] for t in tickets}) == 1, "the instances disagree on the day's seed")
    games = [record(headless, tickets[0]["seed"])] * GAMES

    print(f"{time.monotonic() - T0:.1f} s: tickets and the game", file=sys.stderr)
    outcome = {}  # game index -> (status, answer) of its last try
    lost = set()  # games whose answer was lost with the killed instance
    done = [0]
    lock = threading.Lock()
    killed = threading.Event()

    # A full queue turns a game away (503) until a verifier is free. Once one
    # instance is killed, a single verifier takes the rest in turn: on a
    # busy machine the last game may wait minutes, so the tries are bounded
    # by time, not by count.
    deadline = time.monotonic() + SUBMIT_SECONDS

    def submit(i):
        target = a if i % 2 == 0 else b
        while time.monotonic() < deadline:
            if killed.is_set() and target is a:
                target = b
            try:
                status, answer = target.submit(f"p{i}", tickets[i]["ticket"], games[i])
            except (urllib.error.URLError, ConnectionError, OSError):
                with lock:
                    lost.add(i)
                target = b
                continue
            if status == 503:
                time.sleep(0.2)
                continue
            with lock:
                outcome[i] = (status, answer)
                done[0] += 1
                if done[0] == GAMES // 3 and not killed.is_set():
                    a.kill()  # SIGKILL, in the middle of whatever it does
                    killed.set()
            return
        raise AssertionError(f"game {i} got no answer in {SUBMIT_SECONDS} s")

    with concurrent.futures.ThreadPoolExecutor(24) as pool:
        list(pool.map(submit, range(GAMES)))
    check(killed.is_set(), "the instance was not killed")

    print(f"{time.monotonic() - T0:.1f} s: submitted", file=sys.stderr)
    statuses = {s for s, _ in outcome.values()}
    accepted = {i: ans["id"] for i, (s, ans) in outcome.items() if s == 201}
    # A 409 is right only for a game whose first answer died with the
    # instance after its entry was committed.
    for i, (s, ans) in outcome.items():
        check(s == 201 or (s == 409 and i in lost), f"game {i}: {s} {ans}")
    check(statuses <= {201, 409} and len(outcome) == GAMES, f"answers: {statuses}")

    rows = pg.query("SELECT id, name, ticket FROM entries")
    names = [r[1] for r in rows]
    check(len(names) == len(set(names)) == GAMES + 1, f"{len(names)} entries for {GAMES + 1} games")
    by_name = {r[1]: int(r[0]) for r in rows}
    nonces = {r[1]: r[2] for r in rows}
    for i in range(GAMES):
        name = f"p{i}"
        check(name in by_name, f"game {i} is missing")
        check(nonces[name] == tickets[i]["ticket"].split(".")[1], f"game {i} is on another ticket")
        if i in accepted:
            check(by_name[name] == accepted[i], f"game {i}: id {by_name[name]}, answered {accepted[i]}")
    check(by_name["from a"] == entry["id"], "the first game moved")

    # The killed instance comes back to the same board.
    a.start()
    top_a = a.json("GET", "/api/top?limit=100", expect=200)[1]
    top_b = b.json("GET", "/api/top?limit=100", expect=200)[1]
    check(top_a == top_b and len(top_a["entries"]) == min(100, GAMES + 1), "the instances show different boards")
    daily = a.json("GET", "/api/top?board=daily&limit=100", expect=200)[1]
    check(len(daily["entries"]) == min(100, GAMES), f"the daily board has {len(daily['entries'])} entries")
    print(f"e2e_postgres: {GAMES} games over two instances, {len(lost)} answers lost with the killed one; "
          f"1 passed, 0 failed")


with tempfile.TemporaryDirectory(prefix="tolvenar-board-pg-") as tmp:
    try:
        main(tmp)
    except BaseException:
        for name in ("boards.log", "pg/postgres.log"):
            path = os.path.join(tmp, name)
            if os.path.exists(path):
                sys.stderr.write(f"--- {name}\n" + open(path, errors="replace").read()[-4000:])
        raise
