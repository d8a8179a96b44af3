#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A simple player for the golden replays: it plays Tolvenar through
tolvenar-headless, reading the state as it goes, and the driver records the
game. It keeps the cannon where it stands, picks the vehicle closest to getting
across, turns the barrel to the angle whose ball comes down on it and fires.
Now and then the clock stalls (a `step` over several periods) and Space
auto-repeats, as on a real machine.

usage: bot.py HEADLESS OUT.replay --seed N [--high-score N] --plan GAME...
  Each GAME is "STAGE" (play until that stage, then stop firing and lose),
  "lose" (never fire) or "quit@STAGE" (play until that stage, then close the
  program in the middle of the game). After a game over the bot dismisses the
  notice and starts the next game. When it does not fire it wanders about
  with the arrows, and a key it holds at a game over is let go inside the
  notice.
"""
import argparse
import json
import math
import random
import subprocess
import sys
import tempfile

GROUND_Y = 300
SHELL_Y0 = 276  # cannonY + 7


def flight(angle):
    """Ticks from the shot to the landing tick, and the distance covered."""
    a = angle * math.pi / 180
    t = 0.0
    dx = 0
    y = SHELL_Y0
    ticks = 0
    while True:
        ticks += 1
        if y > GROUND_Y:
            return ticks, dx
        dx = int(math.cos(a) * 100 * t)
        y = SHELL_Y0 - int(math.sin(a) * t * 100 - t * 10 * t)
        t += 0.05


FLIGHTS = [flight(a) for a in range(91)]


class Driver:
    def __init__(self, headless, out, seed, high_score):
        self.data = tempfile.TemporaryDirectory()
        with open(f"{self.data.name}/HighScore.ini", "w") as f:
            f.write(f"[HighScore]\nScore={high_score}\n")
        # Line-buffered output, so that each `state` comes back at once.
        self.proc = subprocess.Popen(
            ["stdbuf", "-oL", headless, "--seed", str(seed), "--data-dir", self.data.name, "--record", out],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(self, *lines):
        for line in lines:
            self.proc.stdin.write(line + "\n")

    def state(self):
        self.send("state")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.send("close")
        self.proc.stdin.close()
        if self.proc.wait() != 0:
            sys.exit("bot: the driver failed")


class Bot:
    def __init__(self, driver, rng):
        self.d = driver
        self.rng = rng
        self.claimed = {}  # enemy index -> tick its ball lands
        self.held = None  # the arrow held while wandering

    def advance(self, n):
        """n periods, now and then as one stalled step."""
        while n > 0:
            if n >= 3 and self.rng.random() < 0.02:
                k = self.rng.randint(2, min(n, 6))
                self.d.send(f"step {k}")
            else:
                k = 1 if self.rng.random() < 0.5 else min(n, self.rng.randint(1, 4))
                self.d.send(f"tick {k}")
            n -= k

    def fire(self):
        self.d.send("press space")
        # A held Space auto-repeats.
        for _ in range(self.rng.choice([0, 0, 0, 1, 2])):
            self.d.send("press space")
        self.d.send("release space")

    def plan(self, s):
        """The shot to take now: (facing right, angle, ticks to wait), or None."""
        tick = s["tick"]
        angle = int(s["angle"])
        best = None
        urgent = sorted(s["enemies"], key=lambda e: 930 - e["x"] if e["fromLeft"] else e["x"])
        for e in urgent:
            if self.claimed.get(e["index"], -1) > tick:
                continue
            step = e["speed"] if e["fromLeft"] else -e["speed"]
            for right in (True, False):
                x0 = s["cannonX"] + (31 if right else 1)
                for a in range(91):
                    turn = abs(a - angle)
                    n, dx = FLIGHTS[a]
                    land = x0 + dx if right else x0 - dx
                    target = e["x"] + step * (turn + n) + 11
                    if abs(land - target) <= 12:
                        cost = turn + n
                        if best is None or cost < best[0]:
                            best = (cost, right, a, e["index"], tick + turn + n)
            if best is not None:
                break
        return best

    def aim_and_fire(self, s, shot):
        _, right, a, index, lands = shot
        self.claimed[index] = lands + 2
        if right != s["facingRight"]:
            self.d.send("tap right" if right else "tap left")
        turn = a - int(s["angle"])
        if turn:
            key = "up" if turn > 0 else "down"
            self.d.send(f"press {key}", f"tick {abs(turn)}", f"release {key}")
        self.fire()

    def wander(self, s):
        if self.held is not None:
            self.d.send(f"release {self.held}")
            self.held = None
        if self.rng.random() < 0.3:
            toward_middle = "right" if s["cannonX"] < 420 else "left"
            self.held = self.rng.choice([toward_middle, "left", "right", "up", "down"])
            self.d.send(f"press {self.held}")

    def play(self, goal, quit):
        """One game: fire until the stage `goal` is reached (never, for
        None), then close the program if `quit`, else wait for the game over."""
        self.d.send("tap enter")
        self.claimed = {}
        while True:
            s = self.d.state()
            if s["notice"]:
                self.advance(self.rng.randint(5, 40))  # the player reads it
                if self.held is not None:
                    self.d.send(f"release {self.held}")
                    self.held = None
                    self.advance(self.rng.randint(1, 10))
                self.d.send("press escape")
                self.advance(self.rng.randint(10, 60))
                return s
            firing = goal is not None and s["stage"] < goal
            if not firing and quit:
                return s
            shot = self.plan(s) if firing and s["enemies"] else None
            if shot is not None:
                self.aim_and_fire(s, shot)
                self.advance(1)
            else:
                if not firing:
                    self.wander(s)
                self.advance(8)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("headless")
    p.add_argument("out")
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--high-score", type=int, default=0, help="the best score before the first game")
    p.add_argument("--plan", nargs="+", required=True)
    args = p.parse_args()
    rng = random.Random(args.seed)
    driver = Driver(args.headless, args.out, args.seed, args.high_score)
    bot = Bot(driver, rng)
    for game in args.plan:
        quit = game.startswith("quit@")
        end = bot.play(None if game == "lose" else int(game.removeprefix("quit@")), quit)
        print(f"{'closed' if quit else 'game over'} at tick {end['tick']}: score {end['score']}, stage {end['stage']}",
              file=sys.stderr)
    driver.close()


if __name__ == "__main__":
    main()
