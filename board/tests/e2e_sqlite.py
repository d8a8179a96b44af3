#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The board on SQLite, end to end: tickets, challenge games recorded by the
headless driver, submissions, the board read back through the API and the
page, every refusal, a flood of long recordings, and a restart after a kill.

usage: e2e_sqlite.py TOLVENAR_BOARD TOLVENAR_HEADLESS"""
import concurrent.futures
import hashlib
import hmac
import os
import signal
import sqlite3
import sys
import tempfile
import time

from boardtest import FIRING_GAME, HOUR, Board, check, record, within_one

board_program, headless = sys.argv[1], sys.argv[2]
SUBMISSIONS_PER_HOUR = 30
# The run from the first submission to the last check of the allowance, with
# room for a loaded machine and the sanitizers.
HOUR_NEEDED = 240


def main(tmp):
    site = os.path.join(tmp, "site")
    os.mkdir(site)
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write("<!DOCTYPE html><title>web game</title>")
    db_path = os.path.join(tmp, "board.sqlite3")
    log = os.path.join(tmp, "board.log")
    # Every submission below counts against the allowance checked at the end.
    within_one(HOUR, HOUR_NEEDED)
    # Time enough for the flood's hour-long recordings under the sanitizers.
    board = Board(board_program, "sqlite:" + db_path, "--site", site, "--verifiers", "1", "--queue", "1",
                  "--submissions-per-hour", str(SUBMISSIONS_PER_HOUR), "--verify-seconds", "120", log=log)
    posts = 0  # submissions that count against the address's allowance

    def submit(*args, **kw):
        nonlocal posts
        posts += 1
        return board.submit(*args, **kw)

    # A game with hits and a game without, each on its own ticket.
    info = board.json("GET", "/api/board", expect=200)[1]
    check(info["maxRecordingBytes"] == 1 << 20 and info["maxPeriods"] == 230400, f"limits: {info}")
    t1 = board.ticket()
    firing = record(headless, t1["seed"], FIRING_GAME)
    _, first = submit("  김철수 Kim  ", t1["ticket"], firing, expect=201)
    check(first["score"] > 0 and first["stage"] > 1 and first["rank"] == 1 and first["board"] == "all", f"{first}")
    t2 = board.ticket()
    idle = record(headless, t2["seed"])
    _, second = submit("idle.one", t2["ticket"], idle, expect=201)
    check((second["score"], second["stage"], second["rank"]) == (0, 1, 2), f"{second}")

    _, top = board.json("GET", "/api/top?limit=5&board=all", expect=200)
    check([(e["name"], e["score"], e["rank"], e["id"]) for e in top["entries"]] ==
          [("김철수 Kim", first["score"], 1, first["id"]), ("idle.one", 0, 2, second["id"])], f"top: {top}")
    check(top["entries"][0]["date"].endswith("Z") and top["entries"][0]["periods"] > 6000, f"{top}")
    _, daily = board.json("GET", "/api/top?board=daily", expect=200)
    check(daily["entries"] == [], f"an all-time ticket counts on the daily board: {daily}")

    status, headers, page = board.request("GET", "/")
    page = page.decode()
    check(status == 200 and "text/html" in headers["Content-Type"], f"the page: {status}")
    check("<td>김철수 Kim</td>" in page and "<td>idle.one</td>" in page, "the names are not on the page")
    check(f'href="/play/?replay=/api/games/{first["id"]}/replay">watch</a>' in page, "no watch link")
    check('href="/play/">play</a>' in page, "no play link")
    status, _, stub = board.request("GET", "/play/")
    check(status == 200 and b"web game" in stub, "the site is not served at /play/")
    status, _, text = board.request("GET", f"/api/games/{first['id']}/replay")
    check(status == 200 and text.decode() == firing, "the recording read back is not the one sent")

    # The refusals, each with its status and a JSON error.
    secret = sqlite3.connect(db_path).execute("SELECT value FROM board_meta WHERE key = 'ticket_secret'").fetchone()[0]

    def signed(body):
        return body + "." + hmac.new(secret.encode(), body.encode(), hashlib.sha256).hexdigest()

    t3 = board.ticket()
    game3 = record(headless, t3["seed"])
    nonce = "0" * 32
    old = int(time.time()) - 24 * 3600 - 5
    expired = signed(f"1.{nonce}.{t3['seed']}.{old}.all")
    forged = t3["ticket"][:-64] + ("0" if t3["ticket"][-64] != "0" else "1") + t3["ticket"][-63:]
    lines = game3.split("\n")
    digest_at = next(i for i, line in enumerate(lines) if " digest " in line)
    lines[digest_at] = lines[digest_at][:-16] + ("0" if lines[digest_at][-16] != "0" else "1") + lines[digest_at][-15:]
    edited = "\n".join(lines)
    refusals = [
        ("not JSON", b"name=x", 400, "JSON object"),
        ("no ticket", {"name": "x", "replay": game3}, 400, 'the field "ticket" must be a string'),
        ("a number for a name", {"name": 7, "ticket": t3["ticket"], "replay": game3}, 400, '"name" must be a string'),
        ("markup in the name", {"name": "<b>x</b>", "ticket": t3["ticket"], "replay": game3}, 400, "U+003C"),
        ("a name too long", {"name": "x" * 17, "ticket": t3["ticket"], "replay": game3}, 400, "17 characters"),
        ("a malformed ticket", {"name": "x", "ticket": "1.2.3", "replay": game3}, 400, "not in this board's form"),
        ("a forged ticket", {"name": "x", "ticket": forged, "replay": game3}, 400, "not issued by this board"),
        ("an expired ticket", {"name": "x", "ticket": expired, "replay": game3}, 410, "expired"),
        ("a used ticket", {"name": "x", "ticket": t1["ticket"], "replay": firing}, 409, "has been used"),
        ("another seed", {"name": "x", "ticket": t3["ticket"], "replay": idle}, 422, f"not the ticket's {t3['seed']}"),
        ("an edited recording", {"name": "x", "ticket": t3["ticket"], "replay": edited}, 422, "does not play as recorded"),
        ("a cut recording", {"name": "x", "ticket": t3["ticket"], "replay": game3[:len(game3) // 2]}, 422, "cut off"),
        ("garbage", {"name": "x", "ticket": t3["ticket"], "replay": "\x00" * 100}, 422, "not a Tolvenar recording"),
    ]
    for what, body, status, words in refusals:
        posts += 1
        got, answer = board.json("POST", "/api/games", body)
        check(got == status and words in answer.get("error", ""), f"{what}: {got} {answer}")
    too_large = {"name": "x", "ticket": t3["ticket"], "replay": "x" * (1 << 20) + "x" * 70000}
    got, answer = board.json("POST", "/api/games", too_large)
    check(got == 413 and "too large" in answer["error"], f"too large: {got} {answer}")
    got, _ = board.json("GET", "/api/top?limit=0")
    check(got == 400, "limit=0 was taken")
    got, _ = board.json("GET", "/api/top?board=weekly")
    check(got == 400, "board=weekly was taken")
    got, _ = board.json("GET", "/api/games/999/replay")
    check(got == 404, "a missing recording was found")
    # None of them changed the board, and the third ticket is still good.
    _, top = board.json("GET", "/api/top?limit=100", expect=200)
    check(len(top["entries"]) == 2, f"a refusal changed the board: {top}")

    # A flood of long recordings on the daily seed: one verifier and one
    # place in the queue take two, the rest are turned away at once, and
    # reads go on while the verifier works.
    daily_tickets = [board.ticket(daily=True) for _ in range(6)]
    check(len({t["seed"] for t in daily_tickets}) == 1 and daily_tickets[0]["day"] == info["day"], "daily seeds")
    long_game = record(headless, daily_tickets[0]["seed"], "tick 200000\npress enter\nrelease enter\ntick 20000\n")
    results = []
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        futures = [pool.submit(board.submit, f"day {i}", t["ticket"], long_game) for i, t in enumerate(daily_tickets)]
        posts += 6
        reads = 0
        while not all(f.done() for f in futures) and reads < 50:
            check(board.request("GET", "/api/top")[0] == 200 and board.request("GET", "/")[0] == 200, "a read failed")
            reads += 1
        check(reads >= 1, "no read was answered while the recordings were verified")
        results = [f.result()[0] for f in futures]
    check(results.count(201) >= 1 and results.count(503) >= 1 and results.count(201) + results.count(503) == 6,
          f"the flood: {results}")
    _, daily = board.json("GET", "/api/top?board=daily", expect=200)
    check(len(daily["entries"]) == results.count(201) and daily["day"] == info["day"], f"daily: {daily}")

    # Submissions beyond the hourly allowance of the address.
    while posts < SUBMISSIONS_PER_HOUR:
        posts += 1
        check(board.json("POST", "/api/games", b"{}")[0] == 400, "a bad submission within the allowance")
    got, headers, _ = board.request("POST", "/api/games", b"{}")
    check(got == 429 and int(headers["Retry-After"]) > 0, f"the allowance: {got}")

    # Killed and started again: the board is whole, and a ticket of the old
    # process is good in the new one.
    before = board.json("GET", "/api/top?limit=100", expect=200)[1]
    spare = board.ticket()
    board.kill()
    board = Board(board_program, "sqlite:" + db_path, "--verifiers", "1", "--submissions-per-hour",
                  str(SUBMISSIONS_PER_HOUR), log=log)
    check(board.json("GET", "/api/top?limit=100", expect=200)[1] == before, "the board changed across the restart")
    check(board.request("POST", "/api/games", b"{}")[0] == 429, "the allowance was forgotten in the restart")
    board.kill(signal.SIGTERM)
    board = Board(board_program, "sqlite:" + db_path, "--verifiers", "1", "--submissions-per-hour", "100", log=log)
    board.submit("after", spare["ticket"], record(headless, spare["seed"]), expect=201)
    board.submit("after", spare["ticket"], record(headless, spare["seed"]), expect=409)
    check(board.kill(signal.SIGTERM) == 0, "SIGTERM did not stop the board cleanly")
    print("e2e_sqlite: 1 passed, 0 failed")


with tempfile.TemporaryDirectory(prefix="tolvenar-board-") as tmp:
    try:
        main(tmp)
    except SystemExit:
        log = os.path.join(tmp, "board.log")
        if os.path.exists(log):
            sys.stderr.write(open(log).read())
        raise
