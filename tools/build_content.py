#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Rebuild everything in content/ from its sources.

Sources: the catalogue TSV beside this script, public-domain clip art from
Debian's openclipart-svg, CC0 photos from python3-skimage, and the title
picture, which is drawn here.  The output is the same on every run, so a
rebuild shows in git only when a source or a setting changed.

    tools/build_content.py [--out DIR] [--previews DIR]
"""

import argparse
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)

from PIL import Image, ImageDraw  # noqa: E402

from korvalint_tools import catalogue, picture  # noqa: E402
from korvalint_tools.content_format import write_file  # noqa: E402

CLIPART = "/usr/share/openclipart/svg"
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
HERSHEY_COPYRIGHT = "/usr/share/doc/hershey-fonts-data/copyright"
CATALOGUE = os.path.join(HERE, "content-src", "catalogue.tsv")

# Photo-like rendering keeps the shading of coloured clip art; a plain
# threshold suits silhouettes and bold line art.
PHOTO, DRAWING = "photo", "drawing"
CLIPART_LICENCE = "public domain (Open Clip Art Library dedication)"

# name, answers (first = solution shown), source, mode, box and options.
PICTURES = [
    ("kat", "Katze,Kater,Mieze", "skimage:chelsea.png", PHOTO, {}),
    ("tas", "Kaffeetasse,Tasse,Cappuccino", "skimage:coffee.png", PHOTO, {}),
    ("pfe", "Pferd,Gaul,Hengst,Stute", "skimage:horse.png", DRAWING, {}),
    ("hun", "Hund,Köter,KÖTER,Koeter",
     "animals/mammals/dog_06_drawn_with_strai_02.svg", DRAWING, {}),
    ("ele", "Elefant,Dickhäuter,DICKHÄUTER,Dickhaeuter",
     "animals/mammals/contour_elephant.svg", DRAWING, {}),
    ("flu", "Flugzeug,Flieger,Düsenjet,Duesenjet",
     "transportation/vehicles/airplane_nicu_buculei_01.svg", DRAWING, {}),
    ("rgs", "Regenschirm,Knirps,Parapluie", "tools/umbrella.svg",
     DRAWING, {}),
    ("leu", "Leuchtturm,Leuchtfeuer",
     "transportation/vehicles/lighthouse_01.svg", PHOTO, {}),
    ("git", "Gitarre,Klampfe", "recreation/music/guitar_jarno_vasamaa1.svg",
     PHOTO, {"rotate": -90}),
    ("gei", "Geige,Violine,Fiedel", "recreation/music/violin_ganson.svg",
     PHOTO, {}),
    ("tee", "Teekanne,Kaffeekanne,Teepott", "food/beverages/teapot_ganson.svg",
     PHOTO, {}),
    ("fah", "Fahrrad,Rennrad,Drahtesel,Velo",
     "transportation/vehicles/bicycle_01.svg", PHOTO, {}),
    ("aut", "Auto,Oldtimer,Limousine",
     "transportation/old_car_lumen_design_st_r.svg", PHOTO, {}),
    ("seg", "Segelboot,Boot,Jacht,Yacht",
     "transportation/boating/sailboat_illustration.svg", PHOTO, {}),
    ("wec", "Wecker,Weckuhr", "signs_and_symbols/clocks/alarm_clock_mike_powers_.svg",
     PHOTO, {}),
    ("slu", "Schlüssel,SCHLÜSSEL,Schluessel", "tools/key_jordan_wiens_01.svg",
     DRAWING, {}),
    ("ank", "Anker,Schiffsanker", "transportation/anchor_juliane_krug_01.svg",
     DRAWING, {}),
    ("pil", "Pilz,Fliegenpilz", "plants/mushroom.svg", PHOTO, {}),
    ("erd", "Erdbeere,Erdbeeren", "food/fruit/strawberry.svg", PHOTO, {}),
    ("fis", "Fisch,Fische", "animals/fish/brown_fish_01.svg", PHOTO, {}),
]

# Licences of the photos, as scikit-image's data module documents them.
SKIMAGE_CREDITS = {
    "chelsea.png": ("Stefan van der Walt", "CC0 (no copyright restrictions)"),
    "coffee.png": ("Rachel Michetti", "CC0 (no copyright restrictions)"),
    "horse.png": ("Andreas Preuss (marauder), via openclipart",
                  "CC0 (no copyright restrictions)"),
}


def source_path(source):
    if source.startswith("skimage:"):
        return os.path.join(SKIMAGE, source.split(":", 1)[1])
    return os.path.join(CLIPART, source)


def svg_creator(path):
    """The author recorded in an openclipart file's metadata."""
    with open(path, encoding="utf-8", errors="replace") as svg:
        text = svg.read()
    match = re.search(r"<dc:creator>(.*?)</dc:creator>", text, re.S)
    if not match:
        return "unknown"
    return " ".join(re.sub(r"<[^>]+>", " ", match.group(1)).split())


def draw_title(width=240, height=336, scale=4):
    """Our own title art: a bold question mark with a dotted shadow,
    framed by a ring of grid cells like those the game uncovers."""
    big = Image.new("L", (width * scale, height * scale), 255)
    pen = ImageDraw.Draw(big)

    def s(*values):
        return [round(v * scale) for v in values]

    # Frame of small cells, every other one filled, hinting at the grid.
    cell = 16
    for x in range(0, width, cell):
        for y in (0, height - cell):
            if (x // cell) % 2 == (y // cell) % 2:
                pen.rectangle(s(x, y, x + cell - 1, y + cell - 1), fill=0)
    for y in range(cell, height - cell, cell):
        for x in (0, width - cell):
            if (x // cell) % 2 == (y // cell) % 2:
                pen.rectangle(s(x, y, x + cell - 1, y + cell - 1), fill=0)

    def question_mark(dx, dy, colour):
        cx, cy, radius, thick = 120 + dx, 118 + dy, 62, 30
        pen.arc(s(cx - radius, cy - radius, cx + radius, cy + radius),
                start=165, end=405, fill=colour, width=thick * scale)
        # Round caps at both ends of the hook.
        for angle in (165, 45):
            r = radius - thick / 2
            px = cx + r * math.cos(math.radians(angle))
            py = cy + r * math.sin(math.radians(angle))
            half = thick / 2
            pen.ellipse(s(px - half, py - half, px + half, py + half),
                        fill=colour)
        stem_x = cx
        r = radius - thick / 2
        ex = cx + r * math.cos(math.radians(45))
        ey = cy + r * math.sin(math.radians(45))
        pen.line(s(ex, ey, stem_x, ey + 40), fill=colour, width=thick * scale)
        pen.rectangle(s(stem_x - thick / 2, ey + 34, stem_x + thick / 2,
                        ey + 78), fill=colour)
        pen.ellipse(s(stem_x - thick / 2, ey + 64, stem_x + thick / 2,
                      ey + 92), fill=colour)
        pen.ellipse(s(stem_x - 20, 268 + dy, stem_x + 20, 308 + dy),
                    fill=colour)

    question_mark(9, 9, 128)        # shadow, dotted below
    question_mark(0, 0, 0)
    small = big.resize((width, height), Image.LANCZOS)
    # Grey (the shadow) becomes a fine checkerboard; black and white stay.
    out = Image.new("1", (width, height), 1)
    src = small.load()
    dst = out.load()
    for y in range(height):
        for x in range(width):
            value = src[x, y]
            if value < 64:
                dst[x, y] = 0
            elif value < 192:
                dst[x, y] = (x + y) % 2
    return out


def build(out_dir, preview_dir=None):
    os.makedirs(out_dir, exist_ok=True)
    with open(CATALOGUE, encoding="utf-8", newline="") as tsv:
        data, report = catalogue.import_text(tsv.read(), CATALOGUE, "\t")
    for message in report.messages():
        print(message, file=sys.stderr)
    if data is None:
        raise SystemExit("catalogue has errors; nothing written")
    write_file(os.path.join(out_dir, "015"), data)

    credits = []
    index = []
    for name, answers, source, mode, options in PICTURES:
        path = source_path(source)
        image = picture.convert(path, picture.GAME_MAX_WIDTH,
                                picture.GAME_MAX_HEIGHT, mode=mode, **options)
        write_file(os.path.join(out_dir, name), picture.encode(image))
        if preview_dir:
            os.makedirs(preview_dir, exist_ok=True)
            image.save(os.path.join(preview_dir, name + ".png"))
        index.append(f"{name} {answers}".encode("cp437") + b"\r\n")
        if source.startswith("skimage:"):
            author, licence = SKIMAGE_CREDITS[os.path.basename(path)]
            origin = f"scikit-image sample data (Debian python3-skimage), {path}"
        else:
            author, licence = svg_creator(path), CLIPART_LICENCE
            origin = f"openclipart-svg (Debian), {path}"
        credits.append(f"{name} ({answers.split(',')[0]}): {origin}\n"
                       f"    author: {author}; licence: {licence}; "
                       f"converted to 1 bit ({mode} mode)\n")
    write_file(os.path.join(out_dir, "016"), b"".join(index))

    title = draw_title()
    write_file(os.path.join(out_dir, "autor"), picture.encode(title))
    if preview_dir:
        title.save(os.path.join(preview_dir, "autor.png"))
    write_file(os.path.join(out_dir, "CREDITS"),
                       credits_text(credits).encode("utf-8"))


def credits_text(entries):
    with open(HERSHEY_COPYRIGHT, encoding="utf-8") as copyright_file:
        hershey = copyright_file.read()
    return (
        "KORVA LINT - credits for the bundled content\n"
        "============================================\n\n"
        "Questions (015): written for this port by its developers.\n\n"
        "Title picture (autor): drawn for this port by tools/build_content.py"
        "\n(a question mark framed by grid cells); no third-party material."
        "\n\nGame pictures (016 and the files it names), each scaled and\n"
        "converted to one bit per pixel by tools/build_content.py:\n\n"
        + "".join(entries) +
        "\nHershey fonts\n-------------\n"
        "The stroked font the game draws its text with comes from Debian's\n"
        "hershey-fonts-data.  Its copyright file asks that the following\n"
        "acknowledgement be kept with any redistribution:\n\n"
        + hershey_acknowledgement(hershey))


def hershey_acknowledgement(text):
    """The font files' paragraph of the copyright file, word for word."""
    paragraphs = text.split("\n\n")
    for paragraph in paragraphs:
        if "hershey-license" in paragraph and "Hershey" in paragraph:
            return "\n".join("    " + line for line in
                             paragraph.splitlines()) + "\n"
    raise SystemExit(f"{HERSHEY_COPYRIGHT}: Hershey licence not found")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "content"))
    parser.add_argument("--previews", help="also write PNG previews here")
    args = parser.parse_args(argv)
    build(os.path.normpath(args.out), args.previews)
    print(f"content written to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
