# SPDX-License-Identifier: MIT
"""The pictures the content builder draws itself: the packs' title pictures
and a few game pictures, as grey line art in square pixels, four to each
unit of the layout.  korvalint-picture then fits them to the screen's
pixels and brings them to one bit, as it does any image."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageOps

from . import picture

# The title art is laid out in square units as it should look on the screen:
# as wide as the title's box, and as tall as that box shows on EGA.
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
    return big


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
    return big


# Game pictures drawn here: laid out, like the title art, in square units in
# the game's box as EGA shows it (its 350 lines are as tall as 480 square
# pixels), with paper all round, and bold enough that CGA, which shows one
# of every two rows, keeps every line.
GAME_WIDTH = picture.GAME_MAX_WIDTH
GAME_HEIGHT = round(picture.GAME_MAX_HEIGHT * 480 / 350)


def _paper(width=GAME_WIDTH, height=GAME_HEIGHT, scale=4):
    big = Image.new("L", (width * scale, height * scale), 255)
    pen = ImageDraw.Draw(big)

    def s(*values):
        return [round(v * scale) for v in values]

    return big, pen, s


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
    return big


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
    return ImageOps.invert(ink.convert("L"))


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
    return big


def draw_daffodil(scale=4):
    """A daffodil: six pointed petals round a shaded trumpet with a frilled
    rim, on its stem between two long leaves."""
    big, pen, s = _paper(scale=scale)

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
    pen.ellipse(s(cx - 6, cy - 24, cx + 16, cy + 24), fill=128, outline=0,
                width=round(6 * scale))
    rim_x = cx - 48
    pen.ellipse(s(rim_x - 12, cy - 36, rim_x + 12, cy + 36), fill=0)
    for step in range(16):                                          # frill
        angle = math.radians(step * 360 / 16)
        fx = rim_x + 12 * math.cos(angle)
        fy = cy + 36 * math.sin(angle)
        pen.ellipse(s(fx - 5, fy - 5, fx + 5, fy + 5), fill=0)
    return big


DRAWINGS = {"anchor": draw_anchor, "cat": draw_cat, "cup": draw_cup,
            "daffodil": draw_daffodil}
