#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The layout of src/: every folder includes only folders below it, the game
reaches the PC through its operations alone, and every file names its licence.

Usage: layout_check.py SRC_DIR
"""
import os
import re
import sys

# Lower folders first; a folder may include its own headers and those of lower
# ranks, never a sibling of its rank or anything above.
RANKS = {
    "platform/pc": 0,
    "platform/headless": 1, "platform/sdl": 1, "platform/web": 1, "platform/phones": 1,
    "shared": 2,
    "ui": 3,
    "quiz": 4, "picture": 4,
    "scores": 5,
    "app": 6,
    "launcher": 7,
}
GAME = {"shared", "ui", "quiz", "picture", "scores", "app"}
# What the game may include of the PC: its operations, its strings and files,
# the events it reports, and its word to the players' buzzers.
PC_FOR_GAME = {"platform/pc/pc.h", "platform/pc/pstring.h", "platform/pc/dosfile.h",
               "platform/pc/trace.h", "platform/pc/buzzer.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    for f in sorted(RANKS, key=len, reverse=True):
        if path == f or path.startswith(f + "/"):
            return f
    return None


def main():
    src = sys.argv[1]
    faults = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(root, name), src)
            here = folder_of(os.path.dirname(rel))
            if here is None:
                faults.append("%s: a folder outside the layout" % rel)
                continue
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read()
            if not text.startswith("// SPDX-License-Identifier: MIT\n"):
                faults.append("%s: no SPDX line at the top" % rel)
            for inc in INCLUDE.findall(text):
                there = folder_of(os.path.dirname(inc))
                if there is None:
                    faults.append("%s: includes %s from outside the layout" % (rel, inc))
                elif there != here and RANKS[there] >= RANKS[here]:
                    faults.append("%s: includes %s, which is not below %s" % (rel, inc, here))
                elif here in GAME and there.startswith("platform/") and inc not in PC_FOR_GAME:
                    faults.append("%s: the game includes %s, not an operation of the PC" % (rel, inc))
    for fault in faults:
        print(fault)
    print("layout: %s" % ("ok" if not faults else "%d faults" % len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
