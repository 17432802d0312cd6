# SPDX-License-Identifier: MIT
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from PIL import Image, ImageDraw  # noqa: E402

from korvalint_tools import content_format, picture  # noqa: E402

PACKS = os.path.join(TOOLS, "..", "content")


def sample_image(size=(300, 200)):
    """A grey ramp with a black disc: something to dither and threshold."""
    image = Image.linear_gradient("L").resize(size).convert("RGB")
    ImageDraw.Draw(image).ellipse((40, 40, 160, 160), fill="black")
    return image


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
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, image):
        path = os.path.join(self.folder, "bil")
        content_format.write_file(path, picture.encode(image))
        with open(path, "rb") as written:
            return path, written.read()

    def test_header_fields_stand_where_the_game_reads_them(self):
        image = picture.to_bilevel(sample_image((328, 254)), "photo")
        path, data = self.write(image)
        self.assertEqual(data[:8], b"II*\0" + struct.pack("<I", 8))
        tags = [struct.unpack_from("<H", data, 10 + 12 * i)[0]
                for i in range(3)]
        self.assertEqual(tags, [254, 256, 257])
        self.assertEqual(struct.unpack_from("<H", data, 30)[0], 328)
        self.assertEqual(struct.unpack_from("<H", data, 42)[0], 254)
        self.assertEqual(len(data), 342 + 41 * 254)
        self.assertEqual(data[342:], image.tobytes("raw", "1"))

    def test_pillow_and_libtiff_see_the_same_pixels(self):
        for mode in ("photo", "drawing"):
            with self.subTest(mode=mode):
                image = picture.to_bilevel(sample_image((96, 40)), mode)
                path, data = self.write(image)
                with Image.open(path) as reread:
                    self.assertEqual(reread.mode, "1")
                    self.assertEqual(reread.tobytes(), image.tobytes())
                info, strip = tiffinfo_strip(path)
                self.assertIn("Image Width: 96 Image Length: 40", info)
                self.assertIn("min-is-black", info)
                self.assertEqual(strip, data[342:])

    def test_lit_pixels_are_one_bits(self):
        image = Image.new("1", (16, 1), 0)
        image.putpixel((0, 0), 1)
        image.putpixel((15, 0), 1)
        _, data = self.write(image)
        self.assertEqual(data[342:], b"\x80\x01")

    def test_width_not_a_multiple_of_eight_is_refused(self):
        with self.assertRaises(picture.PictureError):
            picture.encode(Image.new("1", (10, 10)))

    def test_short_or_damaged_files_are_reported(self):
        good = picture.encode(Image.new("1", (16, 4), 1))
        for data in (good[:50], good[:-1], good[:30] + b"\x0a\x00"
                     + good[32:]):
            with self.subTest(length=len(data)):
                with self.assertRaises(picture.PictureError):
                    picture.decode(data)


class Fitting(unittest.TestCase):
    def test_result_fits_the_box_with_a_width_of_whole_bytes(self):
        cases = [((300, 200), 640, 254), ((1000, 100), 640, 254),
                 ((50, 900), 640, 254), ((451, 300), 248, 340),
                 ((3, 3), 640, 254)]
        for size, box_w, box_h in cases:
            with self.subTest(size=size, box=(box_w, box_h)):
                w, h = picture.fit(sample_image(size), box_w, box_h).size
                self.assertEqual(w % 8, 0)
                self.assertTrue(8 <= w <= box_w and 1 <= h <= box_h)
                self.assertTrue(w >= box_w - 8 or h == box_h)


class PixelShape(unittest.TestCase):
    """A circle must come out round on the default screen, whose pixels are
    1.371 times as tall as wide: a bitmap 0.729 as tall as wide."""

    def circle(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        image = Image.new("RGB", (400, 400), "white")
        ImageDraw.Draw(image).ellipse((0, 0, 399, 399), fill="black")
        path = os.path.join(folder, "ball.png")
        image.save(path)
        return path

    def ink_box(self, image):
        box = image.convert("L").point(lambda v: 255 - v).getbbox()
        return box[2] - box[0], box[3] - box[1]

    def test_a_circle_is_round_on_each_screen_it_is_drawn_for(self):
        for screen, shape in picture.PIXEL_SHAPE.items():
            with self.subTest(screen=screen):
                image = picture.convert(self.circle(), 448, 254,
                                        mode="drawing", grids=None,
                                        trim_paper=False, pixel_shape=shape)
                w, h = self.ink_box(image)
                self.assertAlmostEqual(h * shape / w, 1.0, delta=0.03)

    def test_default_is_ega_and_the_others_are_about_13_percent_off(self):
        self.assertAlmostEqual(1 / picture.PIXEL_SHAPE["EGA"], 0.729, places=3)
        self.assertAlmostEqual(picture.shape_on("Hercules"), 1.13, places=2)
        self.assertAlmostEqual(picture.shape_on("CGA"), 0.875, places=3)

    def test_the_file_records_the_pixel_shape_in_its_resolution(self):
        data = picture.encode(Image.new("1", (64, 8), 1))
        across = struct.unpack_from("<II", data, 182)
        down = struct.unpack_from("<II", data, 190)
        self.assertAlmostEqual((across[0] / across[1]) / (down[0] / down[1]),
                               picture.PIXEL_SHAPE["EGA"], places=3)

class FairGrids(unittest.TestCase):
    def test_sizes_every_level_cuts_evenly(self):
        # 13 bytes leave level 5 six columns of one byte and one of seven.
        self.assertFalse(picture.fair(13, picture.GAME_GRIDS))
        self.assertTrue(picture.fair(42, picture.GAME_GRIDS))
        fair_widths = [w for w in range(1, 81)
                       if picture.fair(w, picture.GAME_GRIDS)]
        self.assertEqual(fair_widths, [36, 42, 50, 56, 72, 78])
        self.assertEqual(picture.fair_at_least(13, picture.GAME_GRIDS), 36)
        self.assertEqual(picture.fair_at_most(70, picture.GAME_GRIDS), 56)
        self.assertTrue(picture.fair(27, picture.TITLE_GRIDS))

    def test_converter_pads_with_paper_unless_told_not_to(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "tall.png")
        image = Image.new("RGB", (60, 300), "white")
        ImageDraw.Draw(image).rectangle((5, 5, 55, 295), fill="black")
        image.save(source)
        padded = picture.convert(source, 448, 254, mode="drawing")
        w, h = padded.size
        self.assertTrue(picture.fair(w // 8, picture.GAME_GRIDS), w)
        self.assertTrue(picture.fair(h, picture.GAME_GRIDS), h)
        self.assertEqual(w, 288)
        # The added columns are paper (lit), the subject stays in the middle.
        self.assertEqual(padded.getpixel((0, h // 2)), 255)
        self.assertEqual(padded.getpixel((w // 2, h // 2)), 0)
        bare = picture.convert(source, 448, 254, mode="drawing", grids=None)
        # Only the margin's paper stands beside the subject then.
        self.assertLess(bare.size[0] - 2 * picture.MARGIN_COLUMNS, 80)


class RowsOfCga(unittest.TestCase):
    """CGA shows one of every two bitmap rows: each half must show what the
    whole shows, or shaded areas turn into streaks there."""

    @staticmethod
    def lit_share(image, parity):
        width, height = image.size
        pixels = image.load()
        rows = range(parity, height, 2)
        lit = sum(1 for y in rows for x in range(width) if pixels[x, y])
        return lit / (width * len(rows))

    def test_either_half_of_the_rows_holds_the_shade(self):
        for level in range(16, 241, 16):
            grey = Image.new("L", (200, 120), level)
            dithered = picture.to_bilevel(grey.convert("RGB"), "photo",
                                          contrast=0, sharpen=0)
            for parity in (0, 1):
                with self.subTest(level=level, parity=parity):
                    self.assertAlmostEqual(self.lit_share(dithered, parity),
                                           level / 255, delta=0.02)

    def test_a_subject_that_fills_its_image_gets_a_margin(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "block.png")
        Image.new("RGB", (300, 200), "black").save(source)
        image = picture.convert(source, 448, 254, mode="drawing")
        width, height = image.size
        ink = image.convert("L").point(lambda v: 255 - v).getbbox()
        self.assertGreaterEqual(ink[0], picture.MARGIN_COLUMNS)
        self.assertGreaterEqual(ink[1], picture.MARGIN_ROWS)
        self.assertLessEqual(ink[2], width - picture.MARGIN_COLUMNS)
        self.assertLessEqual(ink[3], height - picture.MARGIN_ROWS)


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
