# SPDX-License-Identifier: MIT
"""The credits file of a content pack: where each picture comes from, who
made it under which licence, how it was converted, and the stroked font's
acknowledgement."""

import os
import re

HERSHEY_COPYRIGHT = "/usr/share/doc/hershey-fonts-data/copyright"
CLIPART_LICENCE = "public domain (Open Clip Art Library dedication)"

# Licences of the photos, as scikit-image's data module documents them.
SKIMAGE_CREDITS = {
    "horse.png": ("Andreas Preuss (marauder), via openclipart",
                  "CC0 (no copyright restrictions)"),
}



def svg_creator(path):
    """The author recorded in an openclipart file's metadata."""
    with open(path, encoding="utf-8", errors="replace") as svg:
        text = svg.read()
    match = re.search(r"<dc:creator>(.*?)</dc:creator>", text, re.S)
    if not match:
        return "unknown"
    return " ".join(re.sub(r"<[^>]+>", " ", match.group(1)).split())


def picture_credit(pack, name, answers, source, path, mode, options):
    """A game picture's entry; path is None for a picture drawn here."""
    if path is None:
        return (f"{name} ({answers.split(',')[0]}): drawn for this"
                " port by tools/build_content.py\n"
                f"    (line art: {source.split(':', 1)[1]}); "
                "no third-party material\n")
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
    return (f"{name} ({answers.split(',')[0]}): {origin}\n"
            f"    author: {author}; licence: {licence}; "
            f"converted to 1 bit ({', '.join(steps)})\n")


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
        "by korvalint-picture, which tools/build_content.py runs on each:\n\n"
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
