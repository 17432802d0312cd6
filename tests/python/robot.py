#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A robot player for `korvalint --headless --control`.

It reads the game's events (headlines, status lines, polls) and answers each
poll with keys, as players at the keyboard would: it picks the number of
players, types names, chooses a level, buzzes while answers are typed out
(mostly on the right one, which it looks up in the catalogue), guesses the
picture from the index's answers, and declines or accepts another game.

Usage: robot.py [--games N] [--seed N] [--level N] [--players N] [--data DIR]
                [--exe PATH] [--trace FILE] [--accuracy P] [--quit-after N]
                [--as-installed]
Exit status: the game's exit status; 3 when the robot found the game stuck.
"""
import argparse
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from korvalint_tools.content_format import GUESS_CHARS, LINE_CHARS, QUESTION_CHARS, read_lines  # noqa: E402


def catalogue(data_dir):
    answers = {}
    for line in read_lines(os.path.join(data_dir, "015")):
        if not line or line[0] == " ":
            continue
        line = line[:QUESTION_CHARS]
        q = line.find("?")
        if q >= 0:
            answers.setdefault(line[4:q + 1], line[q + 2:])
    return answers


def guesses(data_dir):
    out = []
    for line in read_lines(os.path.join(data_dir, "016")):
        first = line[4:].split(",")[0]
        if first:
            out.append(first.upper()[:GUESS_CHARS])
    return out


def script_text(codes):
    """Codes as a key script writes them, safe at the start of a line."""
    out = ""
    for c in codes:
        ch = chr(c)
        out += ch if 33 <= c <= 126 and ch not in "\\@#" else "\\x%02X" % c
    return out


def cp437_codes(text):
    return list(text.encode("cp437", errors="replace"))


class Robot:
    def __init__(self, args):
        self.rng = random.Random(args.seed)
        self.args = args
        self.answers = catalogue(args.data)
        self.guesses = guesses(args.data)
        self.headline = ""
        self.status = ""
        self.typing = False
        self.offer_is_right = False
        self.buzz_at = None
        self.polls_in_offer = 0
        self.pending = []       # keys to give at the next blocking polls, one a poll
        self.games_left = args.games
        self.players = 0
        self.text_lines = []
        self.questions_asked = 0
        self.guess_index = 0
        self.idle_blocking = 0

    def event(self, ev):
        kind = ev.get("ev")
        if kind in ("headline", "status", "line"):
            self.idle_blocking = 0
        if kind == "headline":
            self.headline = ev.get("s", "")
            if self.headline.startswith("Lösung: "):
                solved = self.headline[len("Lösung: "):].upper()[:GUESS_CHARS]
                if solved in self.guesses and len(self.guesses) > 1:
                    self.guesses.remove(solved)
            if self.headline in self.answers:
                self.questions_asked += 1
        elif kind == "status":
            self.status = ev.get("s", "")
            self.typing = ev.get("typing", False)
            if self.typing:
                right = self.answers.get(self.headline)
                self.offer_is_right = right is not None and self.status == right[:LINE_CHARS]
                want = self.offer_is_right if self.rng.random() < self.args.accuracy else \
                    (not self.offer_is_right and self.rng.random() < 0.3)
                self.buzz_at = self.rng.randint(1, 45) if want else None
                self.polls_in_offer = 0
        elif kind == "line":
            self.text_lines.append(ev.get("s", ""))
        elif kind == "clrscr":
            self.text_lines = []

    def answer_poll(self, blocking):
        if not blocking:
            if self.typing and self.buzz_at is not None:
                self.polls_in_offer += 1
                if self.polls_in_offer >= self.buzz_at:
                    self.buzz_at = None
                    player = self.rng.randint(1, max(1, self.players))
                    return [ord("YN+"[player - 1].lower() if self.rng.random() < 0.5
                                else "YN+"[player - 1])]
            return []
        self.typing = False
        if self.pending:
            return [self.pending.pop(0)]
        self.idle_blocking += 1
        if self.idle_blocking > 200:
            raise RuntimeError("stuck at: %r / %r" % (self.headline, self.status))
        return self.decide()

    def decide(self):
        h, s = self.headline, self.status
        if s == "Wieviele Personen? (1-3)" and h != "Wie ist Ihr Name?" and "Spieler?" not in h:
            self.players = self.args.players or self.rng.randint(1, 3)
            return [ord(str(self.players))]
        if (h == "Wie ist Ihr Name?" or h.startswith("Wie heißen die")) and s.endswith("_"):
            name = self.rng.choice(["anna", "Jürgen", "bob", "Öz", "max mustermann"])
            self.pending = cp437_codes(name[1:]) + [13]
            return cp437_codes(name[:1])
        if h == "Welchen Schwierigkeitsgrad? (1-5)":
            return [ord(str(self.args.level or self.rng.randint(1, 5)))]
        if h.endswith(", was stellt dieses Bild nun dar?") and s.endswith("_"):
            if self.rng.random() < 0.15:
                return [13]
            guess = self.guesses[self.guess_index % len(self.guesses)] if self.guesses else "X"
            self.guess_index += 1
            self.pending = cp437_codes(guess[1:]) + [13]
            return cp437_codes(guess[:1])
        if h == "Wollen Sie das Spiel beenden? (J/N)":
            return [ord("j" if self.questions_asked >= self.args.quit_after else "n")]
        if h == "Noch ein Spielchen? (Ja/Nein)":
            self.games_left -= 1
            self.questions_asked = 0
            self.guesses = guesses(self.args.data)
            return [ord("j" if self.games_left > 0 else "n")]
        if any("(Ja/Nein)" in line for line in self.text_lines[-12:]):
            self.text_lines = []
            return [ord(self.rng.choice("jn"))]
        if self.args.quit_after and self.questions_asked >= self.args.quit_after \
                and h in self.answers:
            return [27]
        return [ord(" ")]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", default=os.environ.get("KORVALINT_EXE", "korvalint"))
    p.add_argument("--data", default=os.path.join(HERE, "..", "..", "content", "general"))
    p.add_argument("--games", type=int, default=1)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--players", type=int, default=0)
    p.add_argument("--level", type=int, default=0)
    p.add_argument("--accuracy", type=float, default=0.8)
    p.add_argument("--quit-after", type=int, default=0,
                   help="press Escape and end a game after this many questions (0: never)")
    p.add_argument("--trace")
    p.add_argument("--shots", help="a PNG of the screen in this directory at each new wait for a key")
    p.add_argument("--record", help="write the keys given as a key script that replays the game")
    p.add_argument("--adapter", default="vga")
    p.add_argument("--as-installed", action="store_true",
                   help="start the game without --data, as a player does from the menu; "
                   "the robot still reads the answers from --data")
    p.add_argument("extra", nargs="*")
    args = p.parse_args()
    cmd = [args.exe, "--headless", "--control", "--seed", str(args.seed)] + \
        ([] if args.as_installed else ["--data", args.data]) + ["--adapter", args.adapter] + (["--trace", args.trace] if args.trace else []) + args.extra
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=1, universal_newlines=True, encoding="utf-8")
    robot = Robot(args)
    record = open(args.record, "w", encoding="utf-8") if args.record else None
    last_poll_t = -1
    shot_states = set()
    try:
        for line in proc.stdout:
            ev = json.loads(line)
            if ev.get("ev") == "poll":
                blocking = ev.get("block", False)
                # A key given at a poll that shares its time with the one before
                # could not be replayed at that poll from a script: wait a poll.
                if not blocking and ev.get("t") == last_poll_t:
                    keys = []
                else:
                    keys = robot.answer_poll(blocking)
                last_poll_t = ev.get("t")
                if record and keys:
                    text = script_text(keys)
                    record.write((text if blocking else "@%d %s" % (ev["t"], text)) + "\n")
                reply = {"keys": keys}
                if args.shots and blocking:
                    # One picture a screen: typing a line is not a new screen.
                    state = (robot.headline, "" if robot.status.endswith("_") else robot.status,
                             len(robot.text_lines))
                    if state not in shot_states and len(shot_states) < 200:
                        shot_states.add(state)
                        reply["screenshot"] = os.path.join(args.shots, "%03d.png" % len(shot_states))
                proc.stdin.write(json.dumps(reply) + "\n")
                proc.stdin.flush()
            else:
                robot.event(ev)
    except RuntimeError as e:
        print("robot: %s" % e, file=sys.stderr)
        proc.kill()
        proc.wait()
        return 3
    except BrokenPipeError:
        pass
    finally:
        if record:
            record.close()
    return proc.wait()


if __name__ == "__main__":
    sys.exit(main())
