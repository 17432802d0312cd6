#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Rebuild the bundled content packs in content/ from their sources.

Sources: each pack's catalogue TSV in content-src/<pack>/, public-domain clip
art from Debian's openclipart-svg, a CC0 silhouette from python3-skimage, and
the title pictures and a few game pictures, which are drawn here
(korvalint_tools.drawings) as PNGs.  Every picture is converted by
korvalint-picture, the converter the page's editor runs too.  The output is
the same on every run, so a rebuild shows in git only when a source, a
setting or the converter changed.

    tools/build_content.py [--pack NAME] [--out DIR] [--previews DIR]
                           [--converter PATH]
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)

from korvalint_tools import catalogue, drawings, pack_credits  # noqa: E402
from korvalint_tools.content_format import write_file  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, ".."))
CONVERTER = os.path.join(ROOT, "build", "tools", "picture", "korvalint-picture")
CLIPART = "/usr/share/openclipart/svg"
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
SOURCES = os.path.join(HERE, "content-src")

# Photo-like rendering keeps the shading of coloured clip art; a plain
# threshold suits silhouettes and bold line art.
PHOTO, DRAWING = "photo", "drawing"
# Line art with grey areas: the grey dithered to dots, black and white kept.
SHADED = {"contrast": 0, "sharpen": 0}

# name, source, mode and options (korvalint-picture's, without their dashes:
# rotate, gamma, contrast, sharpen, clear_background, ...); the answers are
# in content-src/<pack>/index.txt.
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
    ("ost", "drawn:daffodil", PHOTO, SHADED),
]



def source_path(source):
    if source.startswith("skimage:"):
        return os.path.join(SKIMAGE, source.split(":", 1)[1])
    return os.path.join(CLIPART, source)



PACKS = {
    "general": {
        "pictures": GENERAL_PICTURES,
        "title": drawings.draw_title,
        "title_words": "a question mark framed by grid cells",
        "about": "KORVA LINT - credits for the general pack",
    },
    "family": {
        "pictures": FAMILY_PICTURES,
        "title": drawings.draw_family_title,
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



# The title pictures keep their frame at the box's edges, and their shadows
# dotted.
TITLE_OPTIONS = dict(SHADED, title=True, no_trim=True)


def build(out_dir, pack, converter=CONVERTER, preview_dir=None):
    settings = PACKS[pack]
    os.makedirs(out_dir, exist_ok=True)
    if preview_dir:
        os.makedirs(preview_dir, exist_ok=True)
    write_file(os.path.join(out_dir, "015"), build_catalogue(pack))
    with tempfile.TemporaryDirectory() as drawn:
        tool = Converter(converter, drawn, preview_dir)
        credits = build_pictures(out_dir, pack, settings["pictures"], tool)
        title = tool.draw("autor", settings["title"])
        tool.convert(title, os.path.join(out_dir, "autor"), PHOTO, TITLE_OPTIONS)
    write_file(os.path.join(out_dir, "CREDITS"),
               pack_credits.credits_text(settings, credits).encode("utf-8"))


class Converter:
    """korvalint-picture, run on each source; drawings are saved as PNGs
    in drawn first."""

    def __init__(self, path, drawn, preview_dir):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"{path}: no converter there; build the tree first "
                             "(cmake --build build) or name it with --converter")
        self.path, self.drawn, self.preview_dir = path, drawn, preview_dir

    def draw(self, name, drawing):
        path = os.path.join(self.drawn, name + ".png")
        drawing().save(path)
        return path

    def convert(self, source, target, mode, options):
        argv = [self.path, "--" + mode]
        for key, value in sorted(options.items()):
            flag = "--" + key.replace("_", "-")
            argv += [flag] if value is True else [flag, str(value)]
        if self.preview_dir:
            argv += ["--preview", os.path.join(self.preview_dir,
                                               os.path.basename(target) + ".png")]
        argv += ["--", source, target]
        done = subprocess.run(argv, capture_output=True, text=True)
        if done.returncode != 0 or done.stderr:
            raise SystemExit(f"{os.path.basename(target)}: {' '.join(argv)}:\n"
                             f"{done.stderr.strip()}")


def build_catalogue(pack):
    """The pack's questions (015), from its catalogue TSV."""
    source = os.path.join(SOURCES, pack, "catalogue.tsv")
    with open(source, encoding="utf-8", newline="") as tsv:
        data, report = catalogue.import_text(tsv.read(), source, "\t")
    for message in report.messages():
        print(message, file=sys.stderr)
    if data is None:
        raise SystemExit(f"{pack}: catalogue has errors; nothing written")
    return data


def build_pictures(out_dir, pack, pictures, tool):
    """Each game picture of the pack and the index (016) naming them; the
    pictures' credits."""
    credits = []
    index = []
    answers_of = read_index_source(pack, [p[0] for p in pictures])
    for name, source, mode, options in pictures:
        answers = answers_of[name]
        if source.startswith("drawn:"):
            path = None
            image = tool.draw(name, drawings.DRAWINGS[source.split(":", 1)[1]])
        else:
            path = image = source_path(source)
        tool.convert(image, os.path.join(out_dir, name), mode, options)
        index.append(f"{name} {answers}".encode("cp437") + b"\r\n")
        credits.append(pack_credits.picture_credit(pack, name, answers, source,
                                                   path, mode, options))
    write_file(os.path.join(out_dir, "016"), b"".join(index))
    return credits


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pack", choices=sorted(PACKS),
                        help="build only this pack (default: all)")
    parser.add_argument("--out", help="folder for the packs (default: "
                        "content/ beside tools/; with --pack, the pack's own"
                        " folder)")
    parser.add_argument("--previews", help="also write PNG previews here")
    parser.add_argument("--converter", default=CONVERTER,
                        help="the korvalint-picture to convert with (default:"
                        " the build tree's, build/tools/picture/)")
    args = parser.parse_args(argv)
    root = os.path.join(ROOT, "content")
    for pack in [args.pack] if args.pack else sorted(PACKS):
        if args.out and args.pack:
            out = os.path.normpath(args.out)
        else:
            out = os.path.join(os.path.normpath(args.out or root), pack)
        previews = os.path.join(args.previews, pack) if args.previews else None
        build(out, pack, args.converter, previews)
        print(f"{pack}: content written to {out}")


if __name__ == "__main__":
    main()
