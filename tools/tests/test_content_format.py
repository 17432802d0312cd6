# SPDX-License-Identifier: MIT
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from korvalint_tools import content_format  # noqa: E402

HEADER = os.path.join(TOOLS, "..", "src", "shared", "content_format.h")
ROBOT = os.path.join(TOOLS, "..", "tests", "python", "robot.py")


def game_figures():
    """name -> value of every figure in the game's content format header."""
    with open(HEADER, encoding="utf-8") as f:
        text = f.read()
    figures = {}
    for decl in re.findall(r"inline constexpr int ([^;]+);", text):
        for name, value in re.findall(r"(\w+) = (\d+)", decl):
            figures[name] = int(value)
    return figures


class SameFiguresAsTheGame(unittest.TestCase):
    PAIRS = {
        "kLineChars": "LINE_CHARS", "max_frag": "MAX_QUESTIONS",
        "kQuestionChars": "QUESTION_CHARS", "kCategoryChars": "CATEGORY_CHARS",
        "kTypedChars": "TYPED_CHARS", "max_bild": "MAX_PICTURES",
        "kPictureNameChars": "PICTURE_NAME_CHARS", "kGuessChars": "GUESS_CHARS",
        "kPictureHeaderBytes": "PICTURE_HEADER_BYTES",
        "kPictureWidthOffset": "WIDTH_OFFSET",
        "kPictureHeightOffset": "HEIGHT_OFFSET",
        "kPictureDataOffset": "DATA_OFFSET", "kBitmapRows": "BITMAP_ROWS",
        "kBitmapBytes": "BITMAP_BYTES",
    }

    def test_each_figure_matches_the_header(self):
        figures = game_figures()
        for cpp, py in self.PAIRS.items():
            with self.subTest(figure=cpp):
                self.assertEqual(getattr(content_format, py), figures[cpp])


class DosLines(unittest.TestCase):
    # The same cases the game's own reader is tested with (ReadLn).
    CASES = [
        ("long line cut at 255, rest skipped",
         b"A" * 300 + b"\r\nxyz\r\n", [b"A" * 255, b"xyz"]),
        ("CR LF", b"A\r\nB\r\n", [b"A", b"B"]),
        ("CR alone ends a line", b"A\rB", [b"A", b"B"]),
        ("LF alone is a character", b"A\nB\r\n", [b"A\nB"]),
        ("LF after the line end's LF", b"A\r\n\nB\r\n", [b"A", b"\nB"]),
        ("Ctrl-Z ends the file", b"A\r\n\x1aB\r\n", [b"A"]),
        ("Ctrl-Z inside a line", b"AB\x1aC", [b"AB"]),
        ("empty lines count", b"\r\n\r\nA\r\n", [b"", b"", b"A"]),
        ("no line end at the end", b"A\r\nB", [b"A", b"B"]),
        ("empty file", b"", []),
    ]

    def test_lines_as_the_game_reads_them(self):
        for name, data, lines in self.CASES:
            with self.subTest(name):
                self.assertEqual(content_format.split_lines(data), lines)

    def test_the_robot_reads_content_as_the_game_does(self):
        # A CR alone ends a line, a LF alone does not, and Ctrl-Z ends the file.
        spec = importlib.util.spec_from_file_location("robot", ROBOT)
        robot = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(robot)
        with tempfile.TemporaryDirectory() as data:
            with open(os.path.join(data, "015"), "wb") as f:
                f.write(b"AAA Eins? alpha\rAAA Wer\nwas? beta\r\n\x1aAAA Drei? gamma\r\n")
            with open(os.path.join(data, "016"), "wb") as f:
                f.write(b"hun Hund,Dogge\rkat Katze\r\n\x1adog Dog\r\n")
            self.assertEqual(robot.catalogue(data), {"Eins?": "alpha", "Wer\nwas?": "beta"})
            self.assertEqual(robot.guesses(data), ["HUND", "KATZE"])


class NoPictureLibraryNeeded(unittest.TestCase):
    """Only making pictures needs PIL: the catalogue tool and the robot run
    on a Python without it."""

    def run_without_pil(self, script, *args):
        code = ("import runpy, sys; sys.modules['PIL'] = None; "
                f"sys.argv = [{script!r}] + {list(args)!r}; "
                f"runpy.run_path({script!r}, run_name='__main__')")
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)

    def test_catalogue_help(self):
        result = self.run_without_pil(os.path.join(TOOLS, "korvalint-catalogue"), "--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("usage:", result.stdout)

    def test_robot_help(self):
        result = self.run_without_pil(ROBOT, "--help")
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
