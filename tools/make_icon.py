#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The desktop icon of the game, drawn from its title picture.

Writes OUTDIR/SIZExSIZE/apps/korvalint.png for each size of the hicolor
theme: the title picture centred on a transparent square, its lit pixels
white and the others black, scaled down with area averaging so that the
small sizes stay readable.

Usage: make_icon.py TITLE_PICTURE OUTDIR [SIZE...]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from PIL import Image  # noqa: E402

from korvalint_tools import picture  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icon(title, size):
    """An RGBA square of `size` pixels showing the picture whole."""
    side = max(title.size)
    # Scale the grey picture and its coverage separately, so that the
    # transparent margin does not darken the picture's edge.
    grey = Image.new("L", (side, side), 0)
    cover = Image.new("L", (side, side), 0)
    at = ((side - title.width) // 2, (side - title.height) // 2)
    grey.paste(title.convert("L"), at)
    cover.paste(255, (at[0], at[1], at[0] + title.width, at[1] + title.height))
    grey = grey.resize((size, size), Image.BOX)
    cover = cover.resize((size, size), Image.BOX)
    out = Image.merge("RGBA", (grey, grey, grey, cover))
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        title = picture.decode(f.read())
    sizes = [int(s) for s in argv[3:]] or SIZES
    for size in sizes:
        folder = os.path.join(argv[2], "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        icon(title, size).save(os.path.join(folder, "korvalint.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
