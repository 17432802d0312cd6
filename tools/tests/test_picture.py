# SPDX-License-Identifier: MIT
import os
import re
import struct
import subprocess
import sys
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from PIL import Image  # noqa: E402

from korvalint_tools import picture  # noqa: E402

PACKS = os.path.join(TOOLS, "..", "content")


def bundled_pictures():
    """Every picture file of the bundled packs: (pack/name, path)."""
    found = []
    for pack in sorted(os.listdir(PACKS)):
        folder = os.path.join(PACKS, pack)
        for name in sorted(os.listdir(folder)):
            if re.fullmatch(r"[a-z]{3}|autor", name):
                found.append((f"{pack}/{name}", os.path.join(folder, name)))
    return found


def tiffinfo_strip(path):
    """Pixel bytes as libtiff reads them, from `tiffinfo -d`."""
    done = subprocess.run(["tiffinfo", "-d", path], capture_output=True,
                          text=True)
    if done.returncode != 0 or done.stderr.strip():
        raise AssertionError(f"tiffinfo: {done.returncode} {done.stderr}")
    strip = done.stdout.split("Strip 0:", 1)[1]
    return done.stdout, bytes(int(h, 16) for h in
                              re.findall(r"\b[0-9a-f]{2}\b", strip))


class FileLayout(unittest.TestCase):
    """The bundled pictures, as korvalint-picture wrote them: the game's
    fixed layout, and a TIFF that ordinary readers open alike."""

    def test_header_fields_stand_where_the_game_reads_them(self):
        for where, path in bundled_pictures():
            with self.subTest(picture=where), open(path, "rb") as pic:
                data = pic.read()
                self.assertEqual(data[:8], b"II*\0" + struct.pack("<I", 8))
                tags = [struct.unpack_from("<H", data, 10 + 12 * i)[0]
                        for i in range(3)]
                self.assertEqual(tags, [254, 256, 257])
                w, h = picture.header_size(data)
                self.assertEqual(len(data), 342 + w // 8 * h)

    def test_pillow_libtiff_and_the_game_see_the_same_pixels(self):
        for where, path in bundled_pictures():
            with self.subTest(picture=where), open(path, "rb") as pic:
                data = pic.read()
                game = picture.decode(data)
                with Image.open(path) as reread:
                    self.assertEqual(reread.mode, "1")
                    self.assertEqual(reread.tobytes(), game.tobytes())
                w, h = game.size
                info, strip = tiffinfo_strip(path)
                self.assertIn(f"Image Width: {w} Image Length: {h}", info)
                self.assertIn("min-is-black", info)
                self.assertEqual(strip, data[342:])

    def test_the_file_records_the_ega_pixel_shape_in_its_resolution(self):
        # EGA's pixels are 1.371 times as tall as wide (640 x 350 at 4:3).
        for where, path in bundled_pictures():
            with self.subTest(picture=where), open(path, "rb") as pic:
                data = pic.read()
                across = struct.unpack_from("<II", data, 182)
                down = struct.unpack_from("<II", data, 190)
                self.assertAlmostEqual(
                    (across[0] / across[1]) / (down[0] / down[1]),
                    640 * 3 / 4 / 350, places=3)

    def test_short_or_damaged_files_are_reported(self):
        with open(bundled_pictures()[0][1], "rb") as pic:
            good = pic.read()
        for data in (good[:50], good[:-1], good[:30] + b"\x0a\x00"
                     + good[32:]):
            with self.subTest(length=len(data)):
                with self.assertRaises(picture.PictureError):
                    picture.decode(data)


class FairGrids(unittest.TestCase):
    def test_sizes_every_level_cuts_evenly(self):
        # 13 bytes leave level 5 six columns of one byte and one of seven.
        self.assertFalse(picture.fair(13, picture.GAME_GRIDS))
        self.assertTrue(picture.fair(42, picture.GAME_GRIDS))
        fair_widths = [w for w in range(1, 81)
                       if picture.fair(w, picture.GAME_GRIDS)]
        self.assertEqual(fair_widths, [36, 42, 50, 56, 72, 78])
        self.assertEqual(picture.fair_at_most(70, picture.GAME_GRIDS), 56)
        self.assertTrue(picture.fair(27, picture.TITLE_GRIDS))


class BundledPictures(unittest.TestCase):
    def test_every_indexed_picture_fits_the_band_and_every_grid(self):
        packs = sorted(os.listdir(PACKS))
        self.assertIn("general", packs)
        self.assertIn("family", packs)
        for pack in packs:
            with self.subTest(pack=pack):
                self.check_pack(os.path.join(PACKS, pack))

    def check_pack(self, content):
        with open(os.path.join(content, "016"), "rb") as index:
            lines = index.read().split(b"\r\n")
        self.assertEqual(lines.pop(), b"")
        self.assertEqual(len(lines), 20)
        names = set()
        for line in lines:
            name, answers = line.decode("cp437").split(" ", 1)
            self.assertRegex(name, r"^[a-z]{3}$")
            names.add(name)
            # The game reads 255 characters of a line and skips the rest.
            self.assertLessEqual(len(line), 255, line)
            for answer in answers.split(","):
                # Shorter answers sit inside too many unrelated guesses; a
                # word marked with "-" as not the picture's counts without it.
                self.assertTrue(3 <= len(answer.removeprefix("-")) <= 18, answer)
            with open(os.path.join(content, name), "rb") as pic:
                image = picture.decode(pic.read())
            w, h = image.size
            self.assertTrue(w <= picture.GAME_MAX_WIDTH and w % 8 == 0
                            and h <= 254, name)
            self.assertTrue(picture.fair(w // 8, picture.GAME_GRIDS), name)
            self.assertTrue(picture.fair(h, picture.GAME_GRIDS), name)
            self.assert_paper_round(content, name, image)
        self.assertEqual(len(names), 20)
        with open(os.path.join(content, "autor"), "rb") as title:
            w, h = picture.decode(title.read()).size
        self.assertTrue(w <= 248 and h <= 254)

    def assert_paper_round(self, content, name, image):
        """No picture touches its file's edges: its first and last rows and
        bytes are paper, so the subject clears the bars and the frame."""
        width, height = image.size
        ink = image.convert("L").point(lambda v: 255 - v).getbbox()
        where = f"{os.path.basename(content)}/{name}"
        self.assertIsNotNone(ink, where)
        self.assertGreaterEqual(min(ink[1], height - ink[3]), 4, where)
        self.assertGreaterEqual(min(ink[0], width - ink[2]), 8, where)


if __name__ == "__main__":
    unittest.main()
