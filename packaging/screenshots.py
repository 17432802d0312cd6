#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The software centre's pictures of the game, taken from the game itself.

Plays one seeded robot game (two players, level 3) on the general pack
through the control protocol and keeps four screens: the welcome screen
with the title picture, an answer on offer over a half-uncovered picture,
a named picture, and the high scores. Each is stretched from the EGA's
640 x 350 to the 4:3 shape a monitor showed it at, 1024 x 768.

Usage: screenshots.py EXE OUTDIR
       screenshots.py --check EXE DIR   (exit 1 when DIR's pictures are not
                                         what the game shows now)
"""
import json
import os
import subprocess
import sys
import shutil
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "python"))

from PIL import Image  # noqa: E402

import robot  # noqa: E402

SIZE = (1024, 768)
CONTENT = os.path.join(HERE, "..", "content", "general")


class Options:
    seed = 5
    players = 2
    level = 3
    accuracy = 0.9
    games = 1
    quit_after = 0
    data = CONTENT


class Camera:
    """Decides at each poll whether the screen as it stands is one to keep."""

    def __init__(self, bot, folder):
        self.bot, self.folder = bot, folder
        self.shots = {}
        self.reveals = 0        # cells uncovered of the picture in play
        self.solved = False     # a named picture's last cells are uncovered
        self.in_game = False
        self.aiming = False     # holding back the buzz on the offer to show
        self.typed = ""

    def event(self, ev):
        kind, text = ev.get("ev"), ev.get("s", "")
        if kind == "headline" and text.startswith("     L E V E L"):
            self.in_game = True
        elif kind == "headline":
            # The cells uncovered after the solution belong to a picture that
            # is done: the next one starts covered.
            self.solved = text.startswith("Lösung: ")
            if self.solved:
                self.reveals = 0
        elif kind == "reveal" and self.in_game and not self.solved:
            self.reveals += 1
        elif kind == "status":
            self.typed = ""
        elif kind == "text" and self.bot.typing:
            self.typed += text
        self.bot.event(ev)
        if kind == "status" and self.bot.typing and self.bot.offer_is_right \
                and self.reveals >= 12 and len(self.bot.status) >= 6 and "question" not in self.shots:
            self.aiming = True

    def poll(self, blocking):
        bot = self.bot
        if self.aiming:
            bot.buzz_at = None
        keys = bot.answer_poll(blocking)
        name = None
        if blocking and bot.status == "Wieviele Personen? (1-3)":
            name = "welcome"
        elif self.aiming and not blocking and \
                len(self.typed.replace(" ", "")) >= len(bot.status.replace(" ", "")):
            name = "question"
            self.aiming = False
            bot.buzz_at, bot.polls_in_offer = 1, 0   # and now the buzz
        elif blocking and bot.headline.startswith("Lösung: ") \
                and "question" in self.shots:
            name = "named"
        elif blocking and bot.headline == "  H I G H   S C O R E S" and "named" in self.shots:
            name = "scores"
        if name is None or name in self.shots:
            return keys, None
        self.shots[name] = os.path.join(self.folder, name + ".png")
        return keys, self.shots[name]


def check(exe, folder):
    """Whether the pictures in folder are those the game takes now."""
    fresh = tempfile.mkdtemp()
    try:
        if take(exe, fresh) != 0:
            return 1
        stale = []
        for name in sorted(os.listdir(fresh)):
            try:
                with Image.open(os.path.join(folder, name)) as old, \
                        Image.open(os.path.join(fresh, name)) as new:
                    same = old.convert("RGB").tobytes() == new.convert("RGB").tobytes()
            except OSError:
                same = False
            if not same:
                stale.append(name)
        if stale:
            print("screenshots: %s no longer what the game shows; take them again with\n"
                  "  packaging/screenshots.py build/korvalint %s" % (", ".join(stale), folder),
                  file=sys.stderr)
            return 1
        return 0
    finally:
        shutil.rmtree(fresh)


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        return check(argv[2], argv[3])
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    return take(argv[1], argv[2])


def take(exe, out):
    os.makedirs(out, exist_ok=True)
    raw = tempfile.mkdtemp()
    camera = Camera(robot.Robot(Options()), raw)
    # A table of its own, so that every run shows the same scores.
    proc = subprocess.Popen([exe, "--headless", "--control", "--seed", str(Options.seed),
                             "--data", CONTENT, "--scores", os.path.join(raw, "KORVLINT.HSC")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=1, universal_newlines=True, encoding="utf-8")
    last_t = -1
    for line in proc.stdout:
        ev = json.loads(line)
        if ev.get("ev") != "poll":
            camera.event(ev)
            continue
        blocking = ev.get("block", False)
        # As the robot does: one key a moment of the virtual clock.
        if not blocking and ev.get("t") == last_t:
            keys, shot = [], None
        else:
            keys, shot = camera.poll(blocking)
        last_t = ev.get("t")
        reply = {"keys": keys}
        if shot:
            reply["screenshot"] = shot
        proc.stdin.write(json.dumps(reply) + "\n")
        proc.stdin.flush()
    code = proc.wait()
    missing = {"welcome", "question", "named", "scores"} - set(camera.shots)
    if code != 0 or missing:
        print("screenshots: the game ended with %d, missing %s" % (code, sorted(missing)),
              file=sys.stderr)
        return 1
    for name, path in sorted(camera.shots.items()):
        with Image.open(path) as shot:
            shot.convert("RGB").resize(SIZE, Image.LANCZOS).save(
                os.path.join(out, name + ".png"), optimize=True)
    shutil.rmtree(raw)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
