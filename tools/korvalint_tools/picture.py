# SPDX-License-Identifier: MIT
"""Bilevel picture files for the game, and turning ordinary images into them.

The game does not parse TIFF: it takes the width from bytes 30-31, the height
from bytes 42-43 and the rows from offset 342 on.  So the layout written here
is fixed to the byte, and it is also a valid baseline TIFF so that ordinary
viewers open it.
"""

import io
import shutil
import struct
import subprocess

from PIL import Image, ImageDraw, ImageFilter, ImageOps

from .content_format import DATA_OFFSET, HEIGHT_OFFSET, WIDTH_OFFSET  # noqa: F401

# The grid's last column and row take what the others leave over; no more
# than a quarter above the others, or that cell gives away too much.
GAME_GRIDS = range(3, 8)      # levels 1 to 5
TITLE_GRIDS = (9,)


def fair(size, grids):
    """Whether every grid cuts size (bytes or rows) into cells of which the
    last is at most a quarter larger than the others."""
    return all(size // g >= 1 and 4 * (size % g) <= size // g for g in grids)


def fair_at_least(size, grids):
    """The smallest fair size from size on."""
    while not fair(size, grids):
        size += 1
    return size


def fair_at_most(size, grids):
    """The largest fair size up to size, or 0."""
    while size > 0 and not fair(size, grids):
        size -= 1
    return size


# Game pictures stand in the band between headline bar and status line, and
# inside the frame (70 bytes at most); 56 bytes is the widest fair width there.
GAME_MAX_WIDTH = 8 * fair_at_most(70, GAME_GRIDS)
GAME_MAX_HEIGHT = fair_at_most(254, GAME_GRIDS)
# The title picture is shown at the left while text fills the right half,
# and stays in the band too, clear of the bars that later screens draw.
TITLE_MAX_WIDTH = 8 * fair_at_most(31, TITLE_GRIDS)
TITLE_MAX_HEIGHT = fair_at_most(254, TITLE_GRIDS)

# The screens are 4:3, but their pixels are not square.  A pixel is this many
# times as tall as it is wide; CGA shows two bitmap rows on each of its 200
# lines, so there a bitmap row is half a line tall.
PIXEL_SHAPE = {
    "EGA": 640 * 3 / 4 / 350,         # 1.371, also VGA (run in the EGA mode)
    "Hercules": 720 * 3 / 4 / 348,    # 1.552
    "CGA": 640 * 3 / 4 / 200 / 2,     # 1.2
}
# Pictures are drawn for the default screen: a circle becomes a bitmap
# 0.729 as tall as it is wide and is round on EGA and VGA.
DEFAULT_SCREEN = "EGA"


def shape_on(screen, drawn_for=DEFAULT_SCREEN):
    """How much taller (above 1) or flatter a picture drawn for one screen
    shows on another: Hercules 1.13, CGA 0.875 for EGA pictures."""
    return PIXEL_SHAPE[screen] / PIXEL_SHAPE[drawn_for]


_SHORT, _LONG, _RATIONAL = 3, 4, 5


class PictureError(Exception):
    """A picture that cannot be read or written as the game needs it."""


def encode(image, pixel_shape=PIXEL_SHAPE[DEFAULT_SCREEN]):
    """The file bytes for a mode '1' image (white = lit = bit 1).  The
    resolution fields record the pixel shape (fewer dots per inch down than
    across), so that a TIFF viewer shows the picture as the screen does."""
    if image.mode != "1":
        raise PictureError("internal: picture must be bilevel")
    width, height = image.size
    if width % 8 or not 8 <= width <= 65535 or not 1 <= height <= 65535:
        raise PictureError(
            f"size {width}x{height}: width must be a multiple of 8")
    row_bytes = width // 8
    # Pillow's raw '1' packing is MSB first with 1 = white, exactly the
    # game's bit order and polarity.
    pixels = image.tobytes("raw", "1")
    assert len(pixels) == row_bytes * height

    xres_at, yres_at = 182, 190
    entries = [
        (254, _LONG, 0),                      # NewSubfileType
        (256, _SHORT, width),                 # ImageWidth -> value at 30
        (257, _SHORT, height),                # ImageLength -> value at 42
        (258, _SHORT, 1),                     # BitsPerSample
        (259, _SHORT, 1),                     # Compression: none
        (262, _SHORT, 1),                     # Photometric: BlackIsZero
        (266, _SHORT, 1),                     # FillOrder: MSB first
        (273, _LONG, DATA_OFFSET),            # StripOffsets
        (277, _SHORT, 1),                     # SamplesPerPixel
        (278, _SHORT, height),                # RowsPerStrip
        (279, _LONG, row_bytes * height),     # StripByteCounts
        (282, _RATIONAL, xres_at),            # XResolution
        (283, _RATIONAL, yres_at),            # YResolution
        (296, _SHORT, 2),                     # ResolutionUnit: inch
    ]
    head = bytearray(b"II*\0" + struct.pack("<I", 8))
    head += struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        if kind == _SHORT:
            head += struct.pack("<HHIHH", tag, kind, 1, value, 0)
        else:
            head += struct.pack("<HHII", tag, kind, 1, value)
    head += struct.pack("<I", 0)              # no further IFD
    assert len(head) == xres_at
    head += struct.pack("<IIII", 72, 1, round(72000 / pixel_shape), 1000)
    head += bytes(DATA_OFFSET - len(head))
    return bytes(head) + pixels


def header_size(data):
    """(width, height) as the game reads them from the header bytes."""
    if len(data) < 51:
        raise PictureError(f"only {len(data)} bytes; the header needs 51")
    width = struct.unpack_from("<h", data, WIDTH_OFFSET)[0]
    height = struct.unpack_from("<h", data, HEIGHT_OFFSET)[0]
    return width, height


def decode(data):
    """A mode '1' image from file bytes, read the way the game reads them."""
    width, height = header_size(data)
    if width <= 0 or width % 8 or height <= 0:
        raise PictureError(f"unusable size {width}x{height}")
    need = DATA_OFFSET + width // 8 * height
    if len(data) < need:
        raise PictureError(
            f"{len(data)} bytes, but {width}x{height} needs {need}")
    return Image.frombytes("1", (width, height), data[DATA_OFFSET:need],
                           "raw", "1")


def load_source(path, box=None):
    """Open a PNG, JPEG or (through rsvg-convert) SVG as an RGB image.

    Transparent parts become white, as on paper.  An SVG is rendered at the
    size of box so that its lines stay crisp instead of being scaled later.
    """
    if path.lower().endswith(".svg"):
        image = _render_svg(path, box)
    else:
        try:
            image = Image.open(path)
            image.load()
        except (OSError, ValueError) as err:
            raise PictureError(f"{path}: cannot read image: {err}") from None
    if image.mode in ("RGBA", "LA", "PA") or "transparency" in image.info:
        image = image.convert("RGBA")
        paper = Image.new("RGBA", image.size, "white")
        image = Image.alpha_composite(paper, image)
    return image.convert("RGB")


def _render_svg(path, box):
    tool = shutil.which("rsvg-convert")
    if tool is None:
        raise PictureError("SVG needs rsvg-convert (Debian: librsvg2-bin)")
    command = [tool, "--format=png", "--keep-aspect-ratio"]
    if box:
        command += [f"--width={box[0]}", f"--height={box[1]}"]
    command.append(path)
    done = subprocess.run(command, capture_output=True)
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", "replace").strip()
        raise PictureError(f"{path}: rsvg-convert failed: {message}")
    image = Image.open(io.BytesIO(done.stdout))
    image.load()
    return image


def fit(image, max_width, max_height,
        pixel_shape=PIXEL_SHAPE[DEFAULT_SCREEN]):
    """Scale to fit the box, the width rounded to a multiple of 8, with rows
    for pixels pixel_shape times as tall as wide (1: square pixels).

    Rounding the width costs at most 4 pixels of proportion, which is less
    visible than a white strip added as padding.
    """
    if max_width % 8 or max_width < 8 or max_height < 1:
        raise PictureError(
            f"box {max_width}x{max_height}: width must be a multiple of 8")
    if not 0.25 <= pixel_shape <= 4:
        raise PictureError(f"pixel shape {pixel_shape}: out of range")
    width, height = image.size
    scale = min(max_width / width, max_height * pixel_shape / height)
    new_w = min(max_width, max(8, (round(width * scale) + 4) // 8 * 8))
    new_h = max(1, min(max_height, round(height * scale / pixel_shape)))
    if (new_w, new_h) == image.size:
        return image
    return image.resize((new_w, new_h), Image.LANCZOS)


def to_bilevel(image, mode="photo", threshold=128, contrast=2.0,
               sharpen=150, invert=False, gamma=1.0):
    """Grey image to 1 bit: dithered photo or thresholded drawing."""
    grey = image.convert("L")
    if not 0.1 <= gamma <= 10:
        raise PictureError(f"gamma {gamma}: out of range (0.1 to 10)")
    if mode == "photo":
        # Without a stretched histogram and sharper edges, dithering turns
        # a photo into an even grey where nothing can be recognised.
        grey = ImageOps.autocontrast(grey, cutoff=contrast)
        if gamma != 1.0:
            # A dark subject dithers to a black blob; lifting its middle
            # greys brings back the shading that shows its shape.
            grey = grey.point(lambda v: round(255 * (v / 255) ** gamma))
        grey = grey.filter(ImageFilter.UnsharpMask(radius=2,
                                                   percent=sharpen,
                                                   threshold=2))
        result = dither_rows_apart(grey)
    elif mode == "drawing":
        result = grey.point(lambda v: 255 if v >= threshold else 0)
        result = result.convert("1", dither=Image.NONE)
    else:
        raise PictureError(f"unknown mode {mode!r}")
    if invert:
        result = ImageOps.invert(result.convert("L")).convert(
            "1", dither=Image.NONE)
    return result


def dither_rows_apart(grey):
    """Floyd-Steinberg dithering of the even and of the odd rows each on
    their own.  CGA shows one of every two bitmap rows (the later written,
    mostly the odd one), and an ordinary dither spreads a shade over both:
    alone, one parity of rows may hold much more or less of it than the
    shade, so that shaded areas show as streaks there.  Dithered apart,
    either parity is a whole dither of the picture, and both together still
    are.  The odd rows are dithered mirrored, so that the two patterns do
    not line up into vertical pairs."""
    grey = grey.convert("L")
    width, height = grey.size
    result = Image.new("1", (width, height), 0)
    for parity in (0, 1):
        rows = range(parity, height, 2)
        if not rows:
            continue
        part = Image.new("L", (width, len(rows)))
        for i, row in enumerate(rows):
            part.paste(grey.crop((0, row, width, row + 1)), (0, i))
        if parity:
            part = ImageOps.mirror(part)
        part = part.convert("1", dither=Image.FLOYDSTEINBERG)
        if parity:
            part = ImageOps.mirror(part)
        for i, row in enumerate(rows):
            result.paste(part.crop((0, i, width, i + 1)), (0, row))
    return result


def add_margin(image, columns, rows, paper="white"):
    """Paper around the image: a subject that touches the edge of its file
    touches the grid's edge and, on the screen, the bars and the frame."""
    width, height = image.size
    sheet = Image.new(image.mode, (width + 2 * columns, height + 2 * rows),
                      paper)
    sheet.paste(image, (columns, rows))
    return sheet


def clear_background_colour(image, tolerance=48):
    """Paper instead of a plain coloured background: the area of the
    corners' colour that reaches a corner becomes white, so that the
    subject stands alone instead of on a block of dots or black."""
    image = image.convert("RGB")
    width, height = image.size
    for corner in ((0, 0), (width - 1, 0), (0, height - 1),
                   (width - 1, height - 1)):
        if image.getpixel(corner) != (255, 255, 255):
            ImageDraw.floodfill(image, corner, (255, 255, 255),
                                thresh=tolerance)
    return image


def trim(image, margin=0.02):
    """Cut away the empty paper around the subject, keeping a thin margin,
    so that the subject gets the whole box (clip art often has wide
    borders)."""
    ink = image.convert("L").point(lambda v: 255 if v < 248 else 0)
    box = ink.getbbox()
    if box is None:
        return image
    width, height = image.size
    pad = round(max(width, height) * margin)
    return image.crop((max(0, box[0] - pad), max(0, box[1] - pad),
                       min(width, box[2] + pad), min(height, box[3] + pad)))


def pad(image, grids, paper="white"):
    """Centre the image on paper of the smallest size that every grid cuts
    fairly (the width in whole bytes)."""
    width, height = image.size
    new_w = 8 * fair_at_least(max(1, (width + 7) // 8), grids)
    new_h = fair_at_least(height, grids)
    if (new_w, new_h) == image.size:
        return image
    sheet = Image.new(image.mode, (new_w, new_h), paper)
    sheet.paste(image, ((new_w - width) // 2, (new_h - height) // 2))
    return sheet


# Paper kept around a trimmed subject: one byte at each side and a few rows
# at the top and bottom (as many on CGA's lines as the byte is wide).
MARGIN_COLUMNS, MARGIN_ROWS = 8, 6


def convert(source, max_width, max_height, trim_paper=True, rotate=0,
            grids=GAME_GRIDS, pixel_shape=PIXEL_SHAPE[DEFAULT_SCREEN],
            clear_background=False, **options):
    """Source file to a mode '1' image that fits the box, drawn for pixels
    pixel_shape times as tall as wide and padded so that every grid of
    grids cuts it fairly (grids=None: no padding).  A trimmed subject keeps
    a margin of paper inside the box."""
    if grids:
        # Fit a fair box, so that padding never leaves it.
        max_width = 8 * fair_at_most(max_width // 8, grids)
        max_height = fair_at_most(max_height, grids)
        if not max_width or not max_height:
            raise PictureError("box too small for a fair grid")
    # SVGs are rendered larger than needed so that trimming their margins
    # still leaves enough pixels to scale down from.
    image = load_source(source, (max_width * 2,
                                 round(max_height * pixel_shape * 2)))
    if rotate:
        image = image.rotate(rotate, Image.BICUBIC, expand=True,
                             fillcolor="white")
    if clear_background:
        image = clear_background_colour(image)
    if trim_paper:
        image = trim(image)
        image = fit(image, max_width - 2 * MARGIN_COLUMNS,
                    max_height - 2 * MARGIN_ROWS, pixel_shape)
        image = add_margin(image, MARGIN_COLUMNS, MARGIN_ROWS)
    else:
        image = fit(image, max_width, max_height, pixel_shape)
    if grids:
        image = pad(image, grids)
    return to_bilevel(image, **options)

