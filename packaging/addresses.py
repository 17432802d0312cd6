#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The project's addresses from packaging/addresses in the files of debian/.

Usage: addresses.py [--write] SOURCE_DIR

Without --write it names every line that differs from packaging/addresses
and fails; with --write it sets those lines.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from make_metainfo import addresses  # noqa: E402

OWNER = "KORVA LINT developers <{CONTACT}>"
# (file, the line's start, what follows it)
LINES = [
    ("debian/control", "Maintainer: ", OWNER),
    ("debian/control", "Homepage: ", "{HOMEPAGE}"),
    ("debian/control", "Vcs-Browser: ", "{REPOSITORY}"),
    ("debian/control", "Vcs-Git: ", "{REPOSITORY}.git"),
    ("debian/copyright", "Upstream-Contact: ", OWNER),
    ("debian/copyright", "Source: ", "{HOMEPAGE}"),
    ("debian/watch", "", "{RELEASES} korvalint-@ANY_VERSION@@ARCHIVE_EXT@"),
    ("debian/upstream/metadata", "Bug-Database: ", "{BUG_TRACKER}"),
    ("debian/upstream/metadata", "Bug-Submit: ", "{BUG_TRACKER}/new"),
    ("debian/upstream/metadata", "Contact: ", OWNER),
    ("debian/upstream/metadata", "Repository: ", "{REPOSITORY}.git"),
    ("debian/upstream/metadata", "Repository-Browse: ", "{REPOSITORY}"),
    ("debian/upstream/metadata", "Screenshots: ", "{SCREENSHOTS}/"),
]


def main(argv):
    write = "--write" in argv[1:]
    args = [a for a in argv[1:] if a != "--write"]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = args[0]
    with open(os.path.join(root, "packaging/addresses"), encoding="utf-8") as f:
        names = addresses(f.read())
    wrong = 0
    for path in sorted({line[0] for line in LINES}):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
        for file, start, template in LINES:
            if file != path:
                continue
            # The watch file's line is the one address in it.
            pattern = re.compile(re.escape(start) if start else r"https?://")
            found = [i for i, line in enumerate(lines) if pattern.match(line)]
            if len(found) != 1:
                print(f"{path}: {len(found)} lines start with '{start or 'https://'}', not one")
                wrong += 1
                continue
            want = start + template.format(**names)
            if lines[found[0]] != want:
                print(f"{path}:{found[0] + 1}: '{lines[found[0]]}' is not '{want}'")
                lines[found[0]] = want
                wrong += 1
        if write:
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
    if wrong and not write:
        print("packaging/addresses.py --write sets them from packaging/addresses")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
