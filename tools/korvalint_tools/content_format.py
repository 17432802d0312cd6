# SPDX-License-Identifier: MIT
"""The content format as the game reads it: its limits, DOS text lines and
the writing of a content file.

The figures are those of the game's src/shared/content_format.h (a test keeps
them equal).  Nothing here needs more than the standard library.
"""

import os
import tempfile

ENCODING = "cp437"
LINE_END = b"\r\n"

LINE_CHARS = 255        # of a text line; the rest of a longer line is skipped
MAX_QUESTIONS = 210     # questions the catalogue can hold
QUESTION_CHARS = 80     # of a question line, the game keeps these
CATEGORY_CHARS = 3
TYPED_CHARS = 50        # of an answer, the status line types no more
MAX_PICTURES = 20       # pictures the index can hold
PICTURE_NAME_CHARS = 3
GUESS_CHARS = 18        # characters a player can type (a guess, a name)
PICTURE_HEADER_BYTES = 51
WIDTH_OFFSET = 30
HEIGHT_OFFSET = 42
DATA_OFFSET = 342
BITMAP_ROWS = 350
BITMAP_BYTES = 80


def split_lines(data):
    """The lines of a DOS text file (bytes), as the game reads them: a line
    ends at a carriage return, a line feed right after it belongs to the line
    end (elsewhere it is an ordinary character), Ctrl-Z ends the file, and of
    a longer line the first LINE_CHARS characters are read."""
    data = data.split(b"\x1a", 1)[0]
    lines, start, i = [], 0, 0
    while i < len(data):
        if data[i] == 13:
            lines.append(data[start:i][:LINE_CHARS])
            i += 1
            if i < len(data) and data[i] == 10:
                i += 1
            start = i
        else:
            i += 1
    if start < len(data):
        lines.append(data[start:][:LINE_CHARS])
    return lines


def read_lines(path):
    """The lines of a DOS text file as text."""
    with open(path, "rb") as f:
        return [line.decode(ENCODING) for line in split_lines(f.read())]


def write_file(path, data):
    """Write through a temporary file so a failure leaves no half file."""
    folder = os.path.dirname(os.path.abspath(path))
    try:
        handle, temp = tempfile.mkstemp(dir=folder, prefix=".tmp-")
    except OSError as err:
        raise OSError(err.errno, f"cannot write {path}: {err.strerror}")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data)
        mask = os.umask(0)
        os.umask(mask)
        os.chmod(temp, 0o666 & ~mask)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise
