#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Rebuild the bundled content packs in content/ from their sources.

Sources: each pack's catalogue TSV in content-src/<pack>/, public-domain clip
art from Debian's openclipart-svg, a CC0 silhouette from python3-skimage, and
the title pictures and a few game pictures, which are drawn here.  The output is the same on every run,
so a rebuild shows in git only when a source or a setting changed.

    tools/build_content.py [--pack NAME] [--out DIR] [--previews DIR]
"""

import argparse
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)

from PIL import Image, ImageChops, ImageDraw, ImageOps  # noqa: E402

from korvalint_tools import catalogue, picture  # noqa: E402
from korvalint_tools.content_format import write_file  # noqa: E402

CLIPART = "/usr/share/openclipart/svg"
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
HERSHEY_COPYRIGHT = "/usr/share/doc/hershey-fonts-data/copyright"
SOURCES = os.path.join(HERE, "content-src")

# Photo-like rendering keeps the shading of coloured clip art; a plain
# threshold suits silhouettes and bold line art.
PHOTO, DRAWING = "photo", "drawing"
CLIPART_LICENCE = "public domain (Open Clip Art Library dedication)"

# name, source, mode and options; the answers are in content-src/<pack>/index.txt.
GENERAL_PICTURES = [
    ("kat", "drawn:cat", DRAWING, {}),
    ("tas", "drawn:cup", DRAWING, {}),
    ("pfe", "skimage:horse.png", DRAWING, {}),
    ("hun", "animals/mammals/dog_06_drawn_with_strai_02.svg", DRAWING, {}),
    ("ele", "animals/mammals/contour_elephant.svg", DRAWING, {}),
    ("flu", "transportation/vehicles/airplane_nicu_buculei_01.svg", DRAWING, {}),
    ("rgs", "tools/umbrella.svg",
     DRAWING, {}),
    ("leu", "transportation/vehicles/lighthouse_01.svg", PHOTO, {}),
    ("git", "recreation/music/guitar_jarno_vasamaa1.svg",
     PHOTO, {"rotate": -90}),
    ("gei", "recreation/music/violin_ganson.svg",
     PHOTO, {}),
    ("tee", "food/beverages/teapot_ganson.svg",
     PHOTO, {}),
    ("fah", "transportation/vehicles/bicycle_01.svg", PHOTO, {}),
    ("aut", "transportation/old_car_lumen_design_st_r.svg", PHOTO, {}),
    ("seg", "transportation/boating/sailboat_illustration.svg", PHOTO, {}),
    ("wec", "signs_and_symbols/clocks/alarm_clock_mike_powers_.svg", PHOTO, {}),
    ("slu", "tools/key_jordan_wiens_01.svg",
     DRAWING, {}),
    ("ank", "drawn:anchor", DRAWING, {}),
    ("pil", "plants/mushroom.svg", PHOTO, {}),
    ("erd", "food/fruit/strawberry.svg", PHOTO, {}),
    ("fis", "animals/fish/brown_fish_01.svg", PHOTO, {}),
]

# Things a child of eight names at once: animals, a dinosaur, fruit, a flower,
# toys, vehicles; each with a name that no everyday word holds by chance.
FAMILY_PICTURES = [
    ("gir", "animals/mammals/contour_giraffe.svg", DRAWING, {}),
    ("sch", "animals/mammals/pig_marcelo_caiafa1.svg",
     PHOTO, {}),
    ("kae", "animals/mammals/contour_kangaroo.svg", DRAWING, {}),
    ("has", "animals/mammals/bunny_01.svg", PHOTO,
     {"clear_background": True, "contrast": 0.5, "sharpen": 0}),
    ("pin", "animals/birds/new_penguin_charles_mcco_01.svg",
     PHOTO, {}),
    ("saf", "animals/mammals/pecora_architetto_france_01.svg", PHOTO, {}),
    ("smt", "animals/bugs/butterfly_jonathan_dietr_01.svg", PHOTO, {}),
    ("mar", "animals/bugs/ladybug_01.svg", PHOTO, {}),
    ("sdk", "animals/turtle_jurgen_gaeremyn_01.svg", PHOTO, {"gamma": 0.45}),
    ("ban", "food/fruit/banana.svg", PHOTO, {}),
    ("bir", "food/fruit/pear.svg", DRAWING, {}),
    ("ana", "food/fruit/pineapple.svg", PHOTO, {}),
    ("kir", "food/fruit/cherries.svg", PHOTO, {}),
    ("ted", "recreation/toys/simple_teddy_bear_gerald_01.svg", PHOTO, {}),
    ("bal", "recreation/toys/soccer_ball_ganson.svg", DRAWING, {}),
    ("din", "animals/dinosaurs/dino_architetto_francesc_05.svg", PHOTO, {}),
    ("eic", "education/books/cartoon_squirrel_mike_sm1.svg", PHOTO, {}),
    ("rak", "transportation/vehicles/rocket.svg",
     DRAWING, {}),
    ("snm", "recreation/holiday/snowman_01.svg", PHOTO, {}),
    ("ost", "drawn:daffodil", DRAWING, {}),
]

# Licences of the photos, as scikit-image's data module documents them.
SKIMAGE_CREDITS = {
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


# The title art is laid out in square units, as it should look on the screen,
# and squeezed to the default screen's rows at the end.
TITLE_WIDTH, TITLE_HEIGHT = picture.TITLE_MAX_WIDTH, 300


def _canvas(width, height, scale):
    big = Image.new("L", (width * scale, height * scale), 255)
    pen = ImageDraw.Draw(big)

    def s(*values):
        return [round(v * scale) for v in values]

    # Frame of small cells, every other one filled, hinting at the grid.
    cell = 12
    for x in range(0, width - cell + 1, cell):
        for y in (0, height - cell):
            if (x // cell) % 2 == (y // cell) % 2:
                pen.rectangle(s(x, y, x + cell - 1, y + cell - 1), fill=0)
    for y in range(cell, height - cell, cell):
        for x in (0, width - cell):
            if (x // cell) % 2 == (y // cell) % 2:
                pen.rectangle(s(x, y, x + cell - 1, y + cell - 1), fill=0)
    return big, pen, s


def _to_bilevel(big, width, height):
    """The drawing in square units, as rows of the default screen."""
    height = round(height / picture.PIXEL_SHAPE[picture.DEFAULT_SCREEN])
    small = big.resize((width, height), Image.LANCZOS)
    # Grey (a shadow) becomes a fine checkerboard; black and white stay.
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


def draw_title(width=TITLE_WIDTH, height=TITLE_HEIGHT, scale=4):
    """Our own title art: a bold question mark with a dotted shadow,
    framed by a ring of grid cells like those the game uncovers.  It fits
    the band between the bars, so nothing of it is hidden later."""
    big, pen, s = _canvas(width, height, scale)
    k = (height - 52) / 267          # the mark was laid out 267 units tall

    def question_mark(dx, dy, colour):
        cx, top = width / 2 + dx, 26 + dy
        cy, radius, thick = top + 77 * k, 62 * k, 30 * k
        pen.arc(s(cx - radius, cy - radius, cx + radius, cy + radius),
                start=165, end=405, fill=colour, width=round(thick * scale))
        r = radius - thick / 2
        for angle in (165, 45):     # round caps at both ends of the hook
            px = cx + r * math.cos(math.radians(angle))
            py = cy + r * math.sin(math.radians(angle))
            half = thick / 2
            pen.ellipse(s(px - half, py - half, px + half, py + half),
                        fill=colour)
        ex = cx + r * math.cos(math.radians(45))
        ey = cy + r * math.sin(math.radians(45))
        pen.line(s(ex, ey, cx, ey + 40 * k), fill=colour,
                 width=round(thick * scale))
        pen.rectangle(s(cx - thick / 2, ey + 34 * k, cx + thick / 2,
                        ey + 78 * k), fill=colour)
        pen.ellipse(s(cx - thick / 2, ey + 64 * k, cx + thick / 2,
                      ey + 92 * k), fill=colour)
        pen.ellipse(s(cx - 20 * k, top + 227 * k, cx + 20 * k,
                      top + 267 * k), fill=colour)

    question_mark(7, 7, 128)        # shadow, dotted below
    question_mark(0, 0, 0)
    return _to_bilevel(big, width, height)


def draw_family_title(width=TITLE_WIDTH, height=TITLE_HEIGHT, scale=4):
    """The family pack's title: a laughing sun, framed like the other."""
    big, pen, s = _canvas(width, height, scale)
    cx, cy, radius = width / 2, height / 2, 52
    for step in range(12):          # rays, alternately long and short
        angle = math.radians(step * 30 + 15)
        inner, outer = radius + 10, radius + (44 if step % 2 else 30)
        half = math.radians(7)
        points = [(cx + inner * math.cos(angle - half),
                   cy + inner * math.sin(angle - half)),
                  (cx + outer * math.cos(angle), cy + outer * math.sin(angle)),
                  (cx + inner * math.cos(angle + half),
                   cy + inner * math.sin(angle + half))]
        pen.polygon([round(v * scale) for p in points for v in p], fill=0)
    pen.ellipse(s(cx - radius + 6, cy - radius + 6, cx + radius + 6,
                  cy + radius + 6), fill=128)          # dotted shadow
    pen.ellipse(s(cx - radius, cy - radius, cx + radius, cy + radius),
                fill=255, outline=0, width=8 * scale)
    for ex in (cx - 19, cx + 19):                       # eyes
        pen.ellipse(s(ex - 7, cy - 24, ex + 7, cy - 6), fill=0)
    pen.chord(s(cx - 32, cy - 14, cx + 32, cy + 36), start=0, end=180,
              fill=0)                                   # laughing mouth
    pen.chord(s(cx - 16, cy + 14, cx + 16, cy + 34), start=0, end=180,
              fill=255)                                 # tongue's light
    return _to_bilevel(big, width, height)


# Game pictures drawn here instead of converted: laid out, like the title
# art, in square units in the game's box, with paper all round, and bold
# enough that CGA, which shows one of every two rows, keeps every line.
GAME_WIDTH = picture.GAME_MAX_WIDTH
GAME_HEIGHT = round(picture.GAME_MAX_HEIGHT
                    * picture.PIXEL_SHAPE[picture.DEFAULT_SCREEN])


def _paper(width=GAME_WIDTH, height=GAME_HEIGHT, scale=4):
    big = Image.new("L", (width * scale, height * scale), 255)
    pen = ImageDraw.Draw(big)

    def s(*values):
        return [round(v * scale) for v in values]

    return big, pen, s


def _inked(big, width=GAME_WIDTH, height=GAME_HEIGHT, shade=None):
    """Black and white line art as rows of the default screen.  Where the
    mask shade is set, middle grey becomes a checkerboard of pairs of rows,
    which CGA, showing one row of each pair, shows as a checkerboard too."""
    height = round(height / picture.PIXEL_SHAPE[picture.DEFAULT_SCREEN])
    small = big.resize((width, height), Image.LANCZOS)
    out = small.point(lambda v: 255 if v >= 128 else 0).convert(
        "1", dither=Image.NONE)
    if shade is not None:
        mask = shade.resize((width, height), Image.LANCZOS).load()
        src, dst = small.load(), out.load()
        for y in range(height):
            for x in range(width):
                if mask[x, y] >= 128 and 64 <= src[x, y] < 192:
                    dst[x, y] = 255 * ((x + y // 2) % 2)
    return out


def draw_anchor(scale=4):
    """An upright anchor: ring, stock, shank, curved arms with flukes."""
    big, pen, s = _paper(scale=scale)
    cx = GAME_WIDTH / 2
    w = round(14 * scale)
    pen.ellipse(s(cx - 24, 14, cx + 24, 62), outline=0, width=w)   # ring
    pen.rectangle(s(cx - 10, 58, cx + 10, 300), fill=0)            # shank
    pen.rounded_rectangle(s(cx - 80, 78, cx + 80, 96),
                          radius=9 * scale, fill=0)                # stock
    for end in (cx - 80, cx + 80):                                 # its balls
        pen.ellipse(s(end - 13, 74, end + 13, 100), fill=0)
    radius, top = 118, 186                                         # arms
    pen.arc(s(cx - radius, top - radius, cx + radius, top + radius),
            start=12, end=168, fill=0, width=round(20 * scale))
    for side in (-1, 1):
        angle = math.radians(90 - side * 78)
        ex = cx + radius * math.cos(angle) - side * 10 * 0
        ey = top + radius * math.sin(angle)
        # a barbed fluke pointing up and outwards at each arm's end
        points = [(ex + side * 34, ey - 52), (ex - side * 26, ey - 6),
                  (ex + side * 4, ey + 14), (ex + side * 30, ey + 10)]
        pen.polygon([round(v * scale) for p in points for v in p], fill=0)
    pen.polygon([round(v * scale) for v in (cx - 20, 296, cx + 20, 296,
                                            cx, 326)], fill=0)     # crown
    return _inked(big)


def draw_cat(scale=4):
    """A cat sitting: a black silhouette with pointed ears, white eyes and
    whiskers, and its tail curled round beside it."""
    big, pen, s = _paper(scale=scale)
    cx = GAME_WIDTH / 2 - 30
    # tail first, so that the body covers its root
    pen.arc(s(cx + 20, 150, cx + 170, 330), start=-60, end=130, fill=0,
            width=round(20 * scale))
    tip = math.radians(-60)
    tx, ty = cx + 95 + 75 * math.cos(tip), 240 + 90 * math.sin(tip)
    pen.ellipse(s(tx - 11, ty - 11, tx + 11, ty + 11), fill=0)
    pen.ellipse(s(cx - 88, 160, cx + 88, 330), fill=0)               # body
    pen.ellipse(s(cx - 62, 62, cx + 62, 178), fill=0)                # head
    for side in (-1, 1):                                             # ears
        points = [(cx + side * 60, 100), (cx + side * 52, 16),
                  (cx + side * 12, 70)]
        pen.polygon([round(v * scale) for p in points for v in p], fill=0)
    for side in (-1, 1):                                             # paws
        px = cx + side * 34
        pen.ellipse(s(px - 30, 308, px + 30, 334), fill=0)
    pen.line(s(cx, 262, cx, 332), fill=255, width=round(5 * scale))  # legs
    for side in (-1, 1):
        ex = cx + side * 26                                          # eyes
        pen.ellipse(s(ex - 17, 98, ex + 17, 124), fill=255)
        pen.ellipse(s(ex - 4, 100, ex + 4, 122), fill=0)
    pen.polygon([round(v * scale) for v in (cx - 9, 134, cx + 9, 134,
                                            cx, 144)], fill=255)     # nose
    pen.line(s(cx, 144, cx, 152), fill=255, width=round(4 * scale))
    pen.arc(s(cx - 14, 140, cx, 156), start=0, end=150, fill=255,
            width=round(4 * scale))
    pen.arc(s(cx, 140, cx + 14, 156), start=30, end=180, fill=255,
            width=round(4 * scale))
    whiskers = Image.new("L", big.size, 0)
    wpen = ImageDraw.Draw(whiskers)
    for side in (-1, 1):
        for dy in (-8, 0, 8):
            wpen.line(s(cx + side * 18, 146 + dy / 2, cx + side * 100,
                        138 + dy * 2.5), fill=255, width=round(4 * scale))
    # whiskers are white on the head and black beside it
    ink = big.point(lambda v: 255 if v < 128 else 0)
    ink = ImageChops.logical_xor(ink.convert("1"), whiskers.convert("1"))
    return _inked(ImageOps.invert(ink.convert("L")))


def draw_cup(scale=4):
    """A cup of coffee on its saucer, steam rising."""
    big, pen, s = _paper(scale=scale)
    cx = GAME_WIDTH / 2 - 14
    line = round(8 * scale)
    pen.ellipse(s(cx - 170, 282, cx + 170, 334), fill=255, outline=0,
                width=line)                                          # saucer
    pen.ellipse(s(cx - 120, 296, cx + 120, 320), outline=0, width=round(
        5 * scale))
    pen.ellipse(s(cx + 62, 168, cx + 154, 262), outline=0,
                width=round(16 * scale))                             # handle
    pen.chord(s(cx - 104, -6, cx + 104, 308), start=0, end=180, fill=255,
              outline=0, width=line)                                 # bowl
    pen.ellipse(s(cx - 104, 124, cx + 104, 180), fill=255, outline=0,
                width=line)                                          # rim
    pen.ellipse(s(cx - 88, 134, cx + 88, 170), fill=0)               # coffee
    for dx in (-44, 0, 44):                                          # steam
        points = [(cx + dx + 12 * math.sin(t / 9), 112 - t)
                  for t in range(0, 92, 2)]
        pen.line([round(v * scale) for p in points for v in p], fill=0,
                 width=round(7 * scale), joint="curve")
    return _inked(big)


def draw_daffodil(scale=4):
    """A daffodil: six pointed petals round a shaded trumpet with a frilled
    rim, on its stem between two long leaves."""
    big, pen, s = _paper(scale=scale)
    shade = Image.new("L", big.size, 0)
    mark = ImageDraw.Draw(shade)

    def poly(points, **style):
        pen.polygon([round(v * scale) for p in points for v in p], **style)

    for points in ([(196, 336), (150, 200), (128, 120), (172, 210),
                    (216, 336)],
                   [(246, 336), (300, 230), (352, 176), (312, 250),
                    (262, 336)]):                                   # leaves
        poly(points, fill=0)
    stem = [(240 + 14 * math.sin(t / 60), 150 + t) for t in range(0, 186, 4)]
    pen.line([round(v * scale) for p in stem for v in p], fill=0,
             width=round(10 * scale), joint="curve")
    poly([(240, 150), (268, 148), (246, 186)], fill=0)              # bract
    cx, cy = 248, 118
    for step in range(6):                                           # petals
        angle = math.radians(step * 60 + 30)
        side = math.radians(step * 60 + 120)
        tip = (cx + 108 * math.cos(angle), cy + 108 * math.sin(angle))
        mid = (cx + 50 * math.cos(angle), cy + 50 * math.sin(angle))
        poly([(cx, cy), (mid[0] + 30 * math.cos(side),
                         mid[1] + 30 * math.sin(side)), tip,
              (mid[0] - 30 * math.cos(side), mid[1] - 30 * math.sin(side))],
             fill=255, outline=0, width=round(5 * scale))
    trumpet = [(cx + 6, cy - 24), (cx - 46, cy - 32), (cx - 46, cy + 32),
               (cx + 6, cy + 24)]
    poly(trumpet, fill=128, outline=0, width=round(6 * scale))
    mark.polygon([round(v * scale) for p in trumpet for v in p], fill=255)
    pen.ellipse(s(cx - 6, cy - 24, cx + 16, cy + 24), fill=128, outline=0,
                width=round(6 * scale))
    mark.ellipse(s(cx - 6, cy - 24, cx + 16, cy + 24), fill=255)
    rim_x = cx - 48
    pen.ellipse(s(rim_x - 12, cy - 36, rim_x + 12, cy + 36), fill=0)
    for step in range(16):                                          # frill
        angle = math.radians(step * 360 / 16)
        fx = rim_x + 12 * math.cos(angle)
        fy = cy + 36 * math.sin(angle)
        pen.ellipse(s(fx - 5, fy - 5, fx + 5, fy + 5), fill=0)
    return _inked(big, shade=shade)


DRAWINGS = {"anchor": draw_anchor, "cat": draw_cat, "cup": draw_cup,
            "daffodil": draw_daffodil}


PACKS = {
    "general": {
        "pictures": GENERAL_PICTURES,
        "title": draw_title,
        "title_words": "a question mark framed by grid cells",
        "about": "KORVA LINT - credits for the general pack",
    },
    "family": {
        "pictures": FAMILY_PICTURES,
        "title": draw_family_title,
        "title_words": "a laughing sun framed by grid cells",
        "about": "KORVA LINT - credits for the family pack",
    },
}


def read_index_source(pack, names):
    """Each picture's answers from content-src/<pack>/index.txt: a line a
    picture, its name, a blank and the answers; lines with # are comments."""
    path = os.path.join(SOURCES, pack, "index.txt")
    answers = {}
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, _, fields = line.partition(" ")
            if name not in names or name in answers or not fields:
                raise SystemExit(f"{path}:{number}: {name!r}: not a picture of the pack, "
                                 "a second line, or no answers")
            answers[name] = fields
    missing = [n for n in names if n not in answers]
    if missing:
        raise SystemExit(f"{path}: no answers for {', '.join(missing)}")
    return answers


def build(out_dir, pack, preview_dir=None):
    settings = PACKS[pack]
    os.makedirs(out_dir, exist_ok=True)
    source = os.path.join(SOURCES, pack, "catalogue.tsv")
    with open(source, encoding="utf-8", newline="") as tsv:
        data, report = catalogue.import_text(tsv.read(), source, "\t")
    for message in report.messages():
        print(message, file=sys.stderr)
    if data is None:
        raise SystemExit(f"{pack}: catalogue has errors; nothing written")
    write_file(os.path.join(out_dir, "015"), data)

    credits = []
    index = []
    answers_of = read_index_source(pack, [p[0] for p in settings["pictures"]])
    for name, source, mode, options in settings["pictures"]:
        answers = answers_of[name]
        if source.startswith("drawn:"):
            image = picture.pad(DRAWINGS[source.split(":", 1)[1]](),
                                picture.GAME_GRIDS)
        else:
            path = source_path(source)
            image = picture.convert(path, picture.GAME_MAX_WIDTH,
                                    picture.GAME_MAX_HEIGHT, mode=mode,
                                    **options)
        write_file(os.path.join(out_dir, name), picture.encode(image))
        if preview_dir:
            os.makedirs(preview_dir, exist_ok=True)
            image.save(os.path.join(preview_dir, name + ".png"))
        index.append(f"{name} {answers}".encode("cp437") + b"\r\n")
        if source.startswith("drawn:"):
            credits.append(f"{name} ({answers.split(',')[0]}): drawn for this"
                           " port by tools/build_content.py\n"
                           f"    (line art: {source.split(':', 1)[1]}); "
                           "no third-party material\n")
            continue
        if source.startswith("skimage:"):
            author, licence = SKIMAGE_CREDITS[os.path.basename(path)]
            origin = f"scikit-image sample data (Debian python3-skimage), {path}"
        else:
            author, licence = svg_creator(path), CLIPART_LICENCE
            origin = f"openclipart-svg (Debian), {path}"
        if author == "unknown":
            # A credit without its author is no credit: choose another
            # picture whose metadata names one.
            raise SystemExit(f"{pack}: {name}: {path} names no author")
        steps = [f"{mode} mode"]
        if options.get("clear_background"):
            steps.append("plain background made paper")
        if options.get("gamma", 1.0) != 1.0:
            steps.append(f"middle greys lightened (gamma {options['gamma']})")
        credits.append(f"{name} ({answers.split(',')[0]}): {origin}\n"
                       f"    author: {author}; licence: {licence}; "
                       f"converted to 1 bit ({', '.join(steps)})\n")
    write_file(os.path.join(out_dir, "016"), b"".join(index))

    title = picture.pad(settings["title"](), picture.TITLE_GRIDS, paper=1)
    write_file(os.path.join(out_dir, "autor"), picture.encode(title))
    if preview_dir:
        title.save(os.path.join(preview_dir, "autor.png"))
    write_file(os.path.join(out_dir, "CREDITS"),
               credits_text(settings, credits).encode("utf-8"))


def credits_text(settings, entries):
    with open(HERSHEY_COPYRIGHT, encoding="utf-8") as copyright_file:
        hershey = copyright_file.read()
    return (
        settings["about"] + "\n" + "=" * len(settings["about"]) + "\n\n"
        "Questions (015): written for this port by its developers.\n\n"
        "Title picture (autor): drawn for this port by tools/build_content.py"
        f"\n({settings['title_words']}); no third-party material."
        "\n\nGame pictures (016 and the files it names), each scaled for the\n"
        "pixels of the EGA screen (1.371 times as tall as wide), padded to a\n"
        "size that every grid cuts evenly and converted to one bit per pixel\n"
        "by tools/build_content.py:\n\n"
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
    parser.add_argument("--pack", choices=sorted(PACKS),
                        help="build only this pack (default: all)")
    parser.add_argument("--out", help="folder for the packs (default: "
                        "content/ beside tools/; with --pack, the pack's own"
                        " folder)")
    parser.add_argument("--previews", help="also write PNG previews here")
    args = parser.parse_args(argv)
    root = os.path.normpath(os.path.join(HERE, "..", "content"))
    for pack in [args.pack] if args.pack else sorted(PACKS):
        if args.out and args.pack:
            out = os.path.normpath(args.out)
        else:
            out = os.path.join(os.path.normpath(args.out or root), pack)
        previews = os.path.join(args.previews, pack) if args.previews else None
        build(out, pack, previews)
        print(f"{pack}: content written to {out}")


if __name__ == "__main__":
    main()
