#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Where the real executable keeps its high scores, played by the robot.

- An ordinary player (another uid with its own HOME; needs root to switch)
  plays two games on the bundled content, one program run each: the table
  lands in that player's ~/.local/share/korvalint/, the second game's
  high-score screen shows the first game's best player, and nothing under the
  content directory changes.
- --scores naming a file in a directory that does not exist: a clear message,
  and the game plays to its end as with a file that cannot be created.

Usage: score_files.py EXE CONTENT_DIR
Exit status 0 when all held, 1 on a failure; the uid part is skipped when not root.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PLAYER_UID = 65534  # nobody: no home of its own, so the test gives it one
HEADLINE = "  H I G H   S C O R E S"


def snapshot(root):
    """Every name under root with its size and modification time."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            st = os.lstat(p)
            out[os.path.relpath(p, root)] = (st.st_size, st.st_mtime_ns)
    return out


def robot(exe, content, seed, trace, extra=(), user=None, home=None, scripts=HERE):
    cmd = ["/usr/bin/python3", os.path.join(scripts, "robot.py"), "--exe", exe, "--data", content,
           "--as-installed", "--games", "1", "--players", "1", "--seed", str(seed),
           "--accuracy", "1", "--trace", trace] + (["--"] + list(extra) if extra else [])
    env = dict(os.environ)
    env.pop("XDG_DATA_HOME", None)
    if home:
        env["HOME"] = home
    if user is not None:
        cmd = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups", "--"] + cmd
    return subprocess.run(cmd, env=env, cwd=home or tempfile.gettempdir(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


def events(trace):
    with open(trace, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def first_table_screen(evs):
    """The texts of the first high-score screen of a run."""
    start = next(i for i, e in enumerate(evs) if e["ev"] == "headline" and e.get("s") == HEADLINE)
    texts = []
    for e in evs[start + 1:]:
        if e["ev"] in ("headline", "cleardevice"):
            break
        if e["ev"] == "text":
            texts.append(e["s"])
    return texts


def best_entry(path):
    with open(path, "rb") as f:
        data = f.read()
    name = data[1:1 + min(data[0], 20)].decode("cp437")
    score = int.from_bytes(data[21:23], "little", signed=True)
    return name, score


def player_keeps_scores(exe, content, fail):
    if os.geteuid() != 0:
        print("skipped: playing as another user needs root for setpriv")
        return
    tmp = tempfile.mkdtemp(prefix="korvalint-player-")
    try:
        os.chmod(tmp, 0o755)
        home = os.path.join(tmp, "home")
        os.mkdir(home)
        os.chown(home, PLAYER_UID, PLAYER_UID)
        # The program, its bundled pack and the robot installed where the
        # player may read them: the clone may lie in a home only its owner
        # enters. The program finds the pack beside it, as installed.
        installed = os.path.join(tmp, "installed")
        os.makedirs(os.path.join(installed, "bin"))
        shutil.copy2(exe, os.path.join(installed, "bin", "korvalint"))
        exe = os.path.join(installed, "bin", "korvalint")
        shutil.copytree(content, os.path.join(installed, "share", "korvalint", "content",
                                              os.path.basename(content)))
        content = os.path.join(installed, "share", "korvalint", "content", os.path.basename(content))
        # The robot and the tools it imports, in the places they have in the tree.
        scripts = os.path.join(tmp, "src", "tests", "python")
        shutil.copytree(HERE, scripts, ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(os.path.join(HERE, "..", "..", "tools", "korvalint_tools"),
                        os.path.join(tmp, "src", "tools", "korvalint_tools"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        for d, dirs, files in os.walk(os.path.join(tmp, "src")):
            os.chmod(d, 0o755)
        for d, dirs, files in os.walk(installed):
            os.chmod(d, 0o755)
        before = snapshot(content)
        r1 = robot(exe, content, 3, os.path.join(home, "t1.jsonl"), user=PLAYER_UID, home=home,
                   scripts=scripts)
        if r1.returncode != 0:
            fail("player's first game: exit %d: %s" % (r1.returncode, r1.stderr))
            return
        tables = glob.glob(os.path.join(home, ".local/share/korvalint/*/KORVLINT.HSC"))
        if len(tables) != 1:
            fail("player's first game: expected one table in ~/.local/share/korvalint, found %r"
                 % tables)
            return
        table = tables[0]
        st = os.stat(table)
        if st.st_size != 115 or st.st_uid != PLAYER_UID:
            fail("the table is %d bytes, owned by uid %d" % (st.st_size, st.st_uid))
        name, score = best_entry(table)
        if score <= 0:
            fail("the first game's best player has %d points" % score)
        r2 = robot(exe, content, 4, os.path.join(home, "t2.jsonl"), user=PLAYER_UID, home=home,
                   scripts=scripts)
        if r2.returncode != 0:
            fail("player's second game: exit %d: %s" % (r2.returncode, r2.stderr))
            return
        shown = first_table_screen(events(os.path.join(home, "t2.jsonl")))
        if "  1. " + name not in shown or str(score) not in shown:
            fail("the second game's table does not show %s with %d: %r" % (name, score, shown))
        after = snapshot(content)
        if after != before:
            changed = sorted(set(before.items()) ^ set(after.items()))
            fail("written under the content directory: %r" % changed)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def missing_scores_directory(exe, content, fail):
    with tempfile.TemporaryDirectory() as tmp:
        missing = os.path.join(tmp, "not", "there")
        trace = os.path.join(tmp, "t.jsonl")
        r = robot(exe, content, 5, trace, extra=["--scores", os.path.join(missing, "scores.hsc")],
                  home=tmp)
        if r.returncode != 0:
            fail("--scores in a missing directory: exit %d: %s" % (r.returncode, r.stderr))
            return
        if "does not exist" not in r.stderr or missing not in r.stderr:
            fail("--scores in a missing directory: no clear message: %r" % r.stderr)
        said = [e for e in events(trace) if e["ev"] == "status"
                and e.get("s") == " Highscore nicht gespeichert!"]
        if len(said) != 1:
            fail("--scores in a missing directory: the save said %d times that it failed"
                 % len(said))
        if os.path.exists(os.path.join(tmp, "not")):
            fail("--scores made the missing directory")
        if os.path.exists(os.path.join(tmp, ".local")):
            fail("--scores still wrote the player's own table")


def main():
    exe, content = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    player_keeps_scores(exe, content, failures.append)
    missing_scores_directory(exe, content, failures.append)
    for f in failures:
        print("FAIL", f)
    print("score files: %s" % ("ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
