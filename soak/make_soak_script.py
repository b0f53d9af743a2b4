#!/usr/bin/env python3
"""Writes a replay script for the soak test: many whole matches in a row.

    make_soak_script.py [--matches N] [--seed S] [--replay PROGRAM] [--data DIR]

The matches take turns: two people ending rounds by ring-out, by occupation
and by time-up, and each grade of the computer. Rounds are paused for a
while, some matches are abandoned from the pause with ESC, and keys that do
nothing at that moment are tapped everywhere.

A round's length depends on everything before it (the computer's moves, the
snowballs of the key taps), so each round is played on the replay program
as the script grows: the next press of the space key comes just after the
result it must wait for. The script is written to standard output; its
first line says how many whole matches it plays, for the test to check.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

INTRO_MS = 8900  # from the release of the space key to the first frame
STRETCH_MS = 3000  # the title's animation
FRAME_MS = 50
LONGEST_ROUND_MS = 3601 * FRAME_MS + 5000  # time-up, its panel and some slack
HOLD_MS = 100  # the space key is held this long: the title reads it twice
STEP_WAIT_MS = 300  # a cursor key on the title holds the space key off for 200 ms

# What each player's keys do in a round.
KEYS_FOR = {
    "p1_back": "X", "p1_forward": "C", "p1_throw": "A", "p1_make": "Z", "p1_up": "D",
    "p2_back": "SLASH", "p2_forward": "PERIOD", "p2_throw": "RBRACKET", "p2_make": "BACKSLASH",
}


class Script:
    """Timed script lines; lines at the same moment keep their order."""

    def __init__(self):
        self.lines = []

    def at(self, ms, what):
        self.lines.append((ms, len(self.lines), what))

    def hold(self, key, start, end):
        self.at(start, "down " + key)
        self.at(end, "up " + key)

    def press_space(self, ms):
        self.hold("SPACE", ms, ms + HOLD_MS)

    def text(self, end_ms=None):
        lines = sorted(self.lines)
        if end_ms is not None:
            lines = [line for line in lines if line[0] < end_ms] + [(end_ms, 0, "end")]
        return "".join(f"{ms} {what}\n" for ms, _, what in lines)


class Game:
    """Plays the script so far on the replay program and reads its trace."""

    def __init__(self, replay, data):
        self.replay = replay
        self.data = data

    def trace(self, script, until_ms):
        with tempfile.TemporaryDirectory() as folder:
            script_file = os.path.join(folder, "script.txt")
            trace_file = os.path.join(folder, "trace.jsonl")
            with open(script_file, "w") as out:
                out.write(script.text(until_ms))
            subprocess.run([self.replay, "--data", self.data, "--trace", trace_file, script_file],
                           check=True)
            with open(trace_file) as lines:
                return [json.loads(line) for line in lines]

    def round_played(self, script, press_ms, until_ms):
        """The round started by the press at press_ms: its start and result lines."""
        trace = [line for line in self.trace(script, until_ms) if line["t"] > press_ms]
        starts = [line for line in trace if line["ev"] == "round"]
        results = [line for line in trace if line["ev"] == "result"]
        if not starts or not results or starts[0]["t"] != press_ms + HOLD_MS + INTRO_MS:
            sys.exit(f"the round pressed for at {press_ms} did not go as planned")
        return starts[0], results[0]


def quick_taps(script, rng, start, end, keys, count):
    """Taps of keys that change nothing where they fall, or little."""
    for _ in range(count):
        script.at(rng.randrange(start, end), "tap " + rng.choice(keys))


class Soak:
    def __init__(self, game, rng, long_pauses):
        self.game = game
        self.rng = rng
        self.long_pauses = long_pauses
        self.script = Script()
        self.title_ms = 0
        self.cpu_level = 0
        self.matches = 0
        self.aborted = 0

    # ---- the title ----

    def choose(self, level):
        """Taps on the title's menu until `level` is offered; returns when the
        space key may be pressed. Taps of other keys fall on the animation."""
        quick_taps(self.script, self.rng, self.title_ms + 200, self.title_ms + STRETCH_MS - 200,
                   ["A", "Z", "PERIOD", "BACKSLASH"], 3)
        ms = self.title_ms + STRETCH_MS + STEP_WAIT_MS
        while self.cpu_level != level:
            right = (level - self.cpu_level) % 6 <= 3
            self.script.at(ms, "tap " + ("RIGHT" if right else "LEFT"))
            self.cpu_level = (self.cpu_level + (1 if right else -1)) % 6
            ms += STEP_WAIT_MS
        return ms

    # ---- a round ----

    def pause(self, round_ms, abort=False):
        """A pause early in the round (before any round can end), held for a
        while with taps of the players' keys, then resumed or abandoned.
        Returns how long after round_ms the round goes on."""
        start = round_ms + self.rng.randrange(200, 1200, FRAME_MS)
        length = self.rng.randrange(60_000, 480_000) if self.long_pauses else self.rng.randrange(2_000, 60_000)
        self.script.press_space(start)
        quick_taps(self.script, self.rng, start + 500, start + length - 500, ["A", "Z", "RBRACKET", "C"], 4)
        if abort:
            self.script.at(start + length, "tap ESC")
        else:
            self.script.press_space(start + length)
        return start + length + HOLD_MS - round_ms

    def round_behaviour(self, kind, round_ms, paused):
        """Keys for one round of `kind`, starting at round_ms; returns how long
        its pause holds the round up."""
        script, rng = self.script, self.rng
        held_up = self.pause(round_ms) if paused else 0
        play_ms = round_ms + held_up
        if kind == "time-up":
            # The right player gives way five steps and Player1 takes them:
            # Player1 is ahead when the time is up, whatever the snowballs do.
            script.hold(KEYS_FOR["p2_back"], play_ms, play_ms + 5 * FRAME_MS)
            script.hold(KEYS_FOR["p1_forward"], play_ms + 300, play_ms + 300 + 5 * FRAME_MS)
            keys = [KEYS_FOR[k] for k in ("p1_make", "p2_make", "p1_throw", "p2_throw")]
            quick_taps(script, rng, play_ms + 1000, play_ms + 170_000, keys, 60)
            for _ in range(6):  # up with the make key: relief
                ms = rng.randrange(play_ms + 1000, play_ms + 170_000)
                script.at(ms, "tap " + KEYS_FOR["p1_up"])
                script.at(ms, "tap " + KEYS_FOR["p1_make"])
        else:
            keys = [KEYS_FOR[k] for k in ("p1_make", "p1_throw", "p2_make")] + ["ESC"]
            quick_taps(script, rng, play_ms, play_ms + 2500, keys, 4)
        return held_up

    # ---- a match ----

    # Keys held through a whole match: who walks out, who pushes forward.
    HELD = {
        "ring-out": ["p2_back"],
        "occupation": ["p2_back", "p1_forward"],
        "time-up": [],
        "computer": ["p1_back"],
    }

    def match(self, kind, level=0):
        press = self.choose(level)
        held = [KEYS_FOR[k] for k in self.HELD[kind]]
        for key in held:
            self.script.at(press - 200, "down " + key)
        for round_number in range(12):
            paused = round_number == 0 or self.rng.random() < 0.3
            self.script.press_space(press)
            round_ms = press + HOLD_MS + INTRO_MS
            held_up = self.round_behaviour(kind, round_ms, paused)
            start, result = self.game.round_played(self.script, press, round_ms + held_up + LONGEST_ROUND_MS)
            press = result["t"] + 500
            if 3 in result["wins"]:
                break
        else:
            sys.exit(f"match {self.matches + 1} ({kind}) did not end")
        for key in held:
            self.script.at(press - 300, "up " + key)
        self.script.press_space(press)  # back to the title
        self.title_ms = press + HOLD_MS
        self.matches += 1

    def abandoned_match(self):
        """A two-person match abandoned from the pause of its first round."""
        press = self.choose(0)
        self.script.press_space(press)
        round_ms = press + HOLD_MS + INTRO_MS
        self.pause(round_ms, abort=True)
        start, result = self.game.round_played(self.script, press, round_ms + LONGEST_ROUND_MS + 600_000)
        if result["round_result"] != 10:
            sys.exit("the abandoned match was not abandoned")
        self.title_ms = result["t"]
        self.aborted += 1


# Two people's ways to end a round, and every grade of the computer, in turn.
PLAN = [("ring-out", 0), ("computer", 1), ("time-up", 0), ("computer", 2), ("occupation", 0),
        ("computer", 3), ("ring-out", 0), ("computer", 4), ("time-up", 0), ("computer", 5)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    default_replay = os.path.join(here, "..", "build", "vurorudeva-replay")
    parser.add_argument("--matches", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--replay", default=default_replay)
    parser.add_argument("--data", help="where the game's files are (default: beside the replay program)")
    parser.add_argument("--long-pauses", action="store_true", help="pauses of minutes rather than seconds")
    args = parser.parse_args()

    soak = Soak(Game(args.replay, args.data or os.path.dirname(os.path.abspath(args.replay))),
                random.Random(args.seed), args.long_pauses)
    for n in range(args.matches):
        if n % 4 == 3:
            soak.abandoned_match()
        soak.match(*PLAN[n % len(PLAN)])
    end = soak.title_ms + STRETCH_MS + 1000
    options = f"--matches {args.matches} --seed {args.seed}" + (" --long-pauses" if args.long_pauses else "")
    print(f"# {soak.matches} whole matches")
    print(f"# {soak.aborted} abandoned, {end / 3_600_000:.1f} hours of play in all; "
          f"made by soak/make_soak_script.py {options}")
    print(soak.script.text(end), end="")


if __name__ == "__main__":
    main()
