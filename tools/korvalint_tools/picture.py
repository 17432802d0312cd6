# SPDX-License-Identifier: MIT
"""The game's bilevel picture files, read as the game reads them, and the
sizes it shows them at.  korvalint-picture (tools/picture/) writes them.

The game does not parse TIFF: it takes the width from bytes 30-31, the height
from bytes 42-43 and the rows from offset 342 on (rows of width/8 bytes, the
leftmost pixel in the top bit, 1 = lit).
"""

import struct

from PIL import Image

from .content_format import DATA_OFFSET, HEIGHT_OFFSET, WIDTH_OFFSET

# The grid's last column and row take what the others leave over; no more
# than a quarter above the others, or that cell gives away too much.
GAME_GRIDS = range(3, 8)      # levels 1 to 5
TITLE_GRIDS = (9,)


def fair(size, grids):
    """Whether every grid cuts size (bytes or rows) into cells of which the
    last is at most a quarter larger than the others."""
    return all(size // g >= 1 and 4 * (size % g) <= size // g for g in grids)


def fair_at_most(size, grids):
    """The largest fair size up to size, or 0."""
    while size > 0 and not fair(size, grids):
        size -= 1
    return size


# Game pictures stand in the band between headline bar and status line, and
# inside the frame (70 bytes at most); 56 bytes is the widest fair width there.
GAME_MAX_WIDTH = 8 * fair_at_most(70, GAME_GRIDS)
GAME_MAX_HEIGHT = fair_at_most(254, GAME_GRIDS)
# The title picture is shown at the left while text fills the right half.
TITLE_MAX_WIDTH = 8 * fair_at_most(31, TITLE_GRIDS)


class PictureError(Exception):
    """A picture file that the game cannot show."""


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
    # Pillow's raw '1' packing is MSB first with 1 = white, exactly the
    # game's bit order and polarity.
    return Image.frombytes("1", (width, height), data[DATA_OFFSET:need],
                           "raw", "1")
