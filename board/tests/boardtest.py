# SPDX-License-Identifier: MIT
"""Helpers of the board's end-to-end tests: the server as a process, HTTP on
the loopback, challenge games recorded by the headless driver."""
import atexit
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

IDLE_GAME = "press enter\nrelease enter\ntick 20000\n"
# Fires every 10 periods for 47 s, which hits a few, then lets the vehicles
# through to the game over.
FIRING_GAME = "press enter\nrelease enter\n" + "tap space\ntick 10\n" * 300 + "tick 100000\n"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


class Board:
    """One tolvenar-board process, on a free loopback port."""

    def __init__(self, program, database, *extra, log=None):
        self.args = [program, "--listen", "127.0.0.1:0", "--database", database, *extra]
        self.log = log
        self.start()
        atexit.register(self.stop)

    def stop(self):
        """Kills the process if it still runs (a failed test leaves none behind)."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=20)

    def start(self):
        err = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=err, text=True)
        line = self.proc.stdout.readline()
        found = re.search(r"serving http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.proc.wait(timeout=10)
            fail(f"the board did not start ({self.proc.returncode}): {line!r}")
        self.url = f"http://127.0.0.1:{found.group(1)}"

    def kill(self, sig=signal.SIGKILL):
        self.proc.send_signal(sig)
        return self.proc.wait(timeout=20)

    def request(self, method, path, body=None, headers=None, timeout=60):
        """(status, headers, bytes) of one request; never raises for a status."""
        data = body if body is None or isinstance(body, bytes) else json.dumps(body).encode()
        headers = {"Content-Type": "application/json", **(headers or {})} if data is not None else headers or {}
        req = urllib.request.Request(self.url + path, data=data, method=method, headers=headers)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return r.status, r.headers, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read()

    def json(self, method, path, body=None, expect=None, **kw):
        status, _, data = self.request(method, path, body, **kw)
        if expect is not None:
            check(status == expect, f"{method} {path}: {status}, not {expect}: {data[:300]!r}")
        return status, json.loads(data)

    def ticket(self, daily=False):
        return self.json("GET", "/api/challenge" + ("?daily=1" if daily else ""), expect=200)[1]

    def submit(self, name, ticket, replay, **kw):
        return self.json("POST", "/api/games", {"name": name, "ticket": ticket, "replay": replay}, **kw)


HOUR, DAY = 3600, 86400


def within_one(period, seconds):
    """Waits for the clock's next hour (or UTC day) unless `seconds` are left
    of this one. The board counts an address's allowance in clock hours and
    gives the daily board the UTC date's seed: checks that straddle the turn
    would find the count started over, or another day's board."""
    left = period - time.time() % period
    if left < seconds:
        print(f"waiting {left:.0f} s for the clock's next {'hour' if period == HOUR else 'day'}", file=sys.stderr)
        time.sleep(left + 1)


def record(headless, seed, script=IDLE_GAME):
    """A challenge game: the driver from a fresh start with the ticket's seed."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "game.replay")
        subprocess.run([headless, "--seed", str(seed), "--record", path], input=script, text=True,
                       stdout=subprocess.DEVNULL, check=True)
        with open(path) as f:
            return f.read()


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PgCluster:
    """A throwaway PostgreSQL cluster in a folder of its own, on a port of its
    own; run as the postgres user when we are root (it refuses root)."""

    def __init__(self, folder):
        import glob
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))
        if not bins:
            fail("no PostgreSQL server (tools/install-deps.sh board installs it)")
        self.bin = os.path.dirname(bins[-1])
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.port = free_port()
        self.as_user = ["runuser", "-u", "postgres", "--"] if os.getuid() == 0 else []
        os.makedirs(os.path.join(folder, "socket"))
        if self.as_user:
            os.chmod(os.path.dirname(folder), 0o755)
            os.chmod(folder, 0o755)
            subprocess.run(["chown", "-R", "postgres:", folder], check=True)
        self.run("initdb", "-D", self.data, "-A", "trust", "-U", "tolvenar", "--no-sync")
        # The port was free when asked for, but a test beside this one may
        # take it before the server binds it: then another is tried.
        log = os.path.join(folder, "postgres.log")
        for attempt in range(5):
            if attempt:
                self.port = free_port()
            started = self.run("pg_ctl", "-D", self.data, "-l", log, "-w", "-o",
                               f"-k {folder}/socket -p {self.port} -c listen_addresses=127.0.0.1 "
                               "-c max_connections=200", "start", check=False)
            if started or "could not bind" not in open(log, errors="replace").read():
                break
        if not started:
            fail(f"PostgreSQL did not start on port {self.port}: see {log}")
        self.url = f"postgresql://tolvenar@127.0.0.1:{self.port}/postgres"

    def run(self, tool, *args, check=True):
        """True if the tool succeeded (with check, a failure raises)."""
        done = subprocess.run(self.as_user + [os.path.join(self.bin, tool), *args], check=check,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return done.returncode == 0

    def query(self, sql):
        """Rows of a query, as lists of text."""
        out = subprocess.run([os.path.join(self.bin, "psql"), "-X", "-At", "-F", "\t", self.url, "-c", sql],
                             check=True, capture_output=True, text=True).stdout
        return [line.split("\t") for line in out.splitlines()]

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "immediate", "stop")
