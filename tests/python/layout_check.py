#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The layout of src/: every folder includes only folders below it, the game
reaches the PC through its operations alone, and every file names its licence.

Usage: layout_check.py SRC_DIR

The folders, their layers and which of them are the game come from
SRC_DIR/layers.txt, the list the build takes its sources by.
"""
import os
import re
import sys

GAME_LIBRARY = "korvagame"
# What the game may include of the PC: its operations, its strings and files,
# the events it reports, and its word to the players' buzzers.
PC_FOR_GAME = {"platform/pc/pc.h", "platform/pc/pstring.h", "platform/pc/dosfile.h",
               "platform/pc/replacement_file.h", "platform/pc/trace.h", "platform/pc/buzzer.h"}
# The faults tests put into saving: in src/, only the test switches set them
# (the runner's KORVALINT_HOLD_SAVE_MS, the page's ?holdsaves).
TEST_HOOKS = "platform/pc/file_test_hooks.h"
TEST_HOOK_USERS = {"launcher/runner.cpp", "launcher/web_main.cpp", "platform/pc/replacement_file.cpp",
                   "platform/pc/file_turn.cpp",
                   "platform/pc/dos_names.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(src):
    """folder -> layer, and the set of the game's folders, from layers.txt."""
    ranks, game = {}, set()
    with open(os.path.join(src, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            folder, layer, target = fields
            ranks[folder] = int(layer)
            if target == GAME_LIBRARY:
                game.add(folder)
    return ranks, game


def folder_of(path, ranks):
    for f in sorted(ranks, key=len, reverse=True):
        if path == f or path.startswith(f + "/"):
            return f
    return None


def main():
    src = sys.argv[1]
    ranks, game = read_layers(src)
    faults = []
    for folder in sorted(ranks):
        if not os.path.isdir(os.path.join(src, folder)):
            faults.append("layers.txt: %s is no folder" % folder)
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(root, name), src)
            here = folder_of(os.path.dirname(rel), ranks)
            if here is None:
                faults.append("%s: a folder outside the layout" % rel)
                continue
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read()
            if not text.startswith("// SPDX-License-Identifier: MIT\n"):
                faults.append("%s: no SPDX line at the top" % rel)
            for inc in INCLUDE.findall(text):
                there = folder_of(os.path.dirname(inc), ranks)
                if there is None:
                    faults.append("%s: includes %s from outside the layout" % (rel, inc))
                elif there != here and ranks[there] >= ranks[here]:
                    faults.append("%s: includes %s, which is not below %s" % (rel, inc, here))
                elif here in game and there.startswith("platform/") and inc not in PC_FOR_GAME:
                    faults.append("%s: the game includes %s, not an operation of the PC" % (rel, inc))
                if inc == TEST_HOOKS and rel not in TEST_HOOK_USERS:
                    faults.append("%s: includes %s, which only tests and the runner's test switch may" % (rel, inc))
    for fault in faults:
        print(fault)
    print("layout: %s" % ("ok" if not faults else "%d faults" % len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
