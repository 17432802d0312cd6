# SPDX-License-Identifier: MIT
import csv
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from korvalint_tools import catalogue  # noqa: E402

CLI = os.path.join(TOOLS, "korvalint-catalogue")
PACKS = ("general", "family")
CONTENT = os.path.join(TOOLS, "..", "content")
SOURCES = os.path.join(TOOLS, "content-src")


def run_cli(*args):
    return subprocess.run([sys.executable, CLI, *args], capture_output=True,
                          text=True)


class RoundTrip(unittest.TestCase):
    SHEET = ('category,question,answer\r\n'
             ',Quiz für den Vereinsabend,\r\n'
             'GEO,Welcher Fluss fließt durch Wien?,Donau\r\n'
             'GEO,"Wo liegen Paris, Lyon und Nizza?",Frankreich\r\n'
             'TIE,Wie heißt das größte Landtier?,Elefant\r\n')

    def test_csv_to_015_bytes_and_back(self):
        data, report = catalogue.import_text(self.SHEET, "quiz.csv")
        self.assertEqual(report.errors, [])
        self.assertEqual(data, (
            " Quiz für den Vereinsabend\r\n"
            "GEO Welcher Fluss fließt durch Wien? Donau\r\n"
            "GEO Wo liegen Paris, Lyon und Nizza? Frankreich\r\n"
            "TIE Wie heißt das größte Landtier? Elefant\r\n").encode("cp437"))
        rows, report = catalogue.export_rows(data, "015")
        self.assertEqual(report.messages(), [])
        text = catalogue.rows_to_csv(rows)
        self.assertEqual(text, self.SHEET)

    def test_semicolons_tabs_and_bom_are_read_alike(self):
        expected, _ = catalogue.import_text(self.SHEET, "quiz.csv")
        rows = list(csv.reader(self.SHEET.splitlines()))
        for delimiter in ";\t":
            text = "\ufeff" + catalogue.rows_to_csv(rows, delimiter)
            data, report = catalogue.import_text(text, "quiz")
            self.assertEqual(report.errors, [], delimiter)
            self.assertEqual(data, expected, repr(delimiter))

    def test_bundled_catalogues_are_built_from_their_sources(self):
        for pack in PACKS:
            with self.subTest(pack=pack):
                source = os.path.join(SOURCES, pack, "catalogue.tsv")
                with open(source, encoding="utf-8") as tsv:
                    data, report = catalogue.import_text(tsv.read(), source,
                                                         "\t")
                self.assertEqual(report.messages(), [])
                with open(os.path.join(CONTENT, pack, "015"), "rb") as built:
                    self.assertEqual(built.read(), data)
                rows, _ = catalogue.export_rows(data, "015")
                with open(source, encoding="utf-8", newline="") as tsv:
                    self.assertEqual(rows,
                                     list(csv.reader(tsv, delimiter="\t")))


class Problems(unittest.TestCase):
    def assertReported(self, row, fragment):
        text = "category,question,answer\n" + row + "\n"
        data, report = catalogue.import_text(text, "quiz.csv")
        self.assertIsNone(data, row)
        self.assertTrue(any(m.startswith("quiz.csv:2: error:") and
                            fragment in m for m in report.errors),
                        (row, report.errors))

    def test_bad_rows_are_reported_with_their_line(self):
        long_answer = "x" * 60
        cases = [
            ("GEO,Welcher Fluss fließt durch Wien,Donau", "only '?'"),
            ("GEO,Was? Wer?,Donau", "only '?'"),
            ("GEO,Wo? liegt es,Donau", "only '?'"),
            ("GE,Welcher Fluss?,Donau", "three characters"),
            ("GEO,Welcher Fluss?,", "answer is empty"),
            (f"GEO,Welcher Fluss fließt durch Wien?,{long_answer}",
             "cut at column 80"),
            ("GEO,Welcher Fluss?,Donau,Inn", "more than three columns"),
            (",Kopfzeile,Antwort", "header row"),
            (",Kopf" + "x" * 80 + ",", "at most 81"),
        ]
        for row, fragment in cases:
            with self.subTest(row=row):
                self.assertReported(row, fragment)

    def test_a_sheet_without_questions_is_refused(self):
        self.assertReported(",Nur eine Kopfzeile,", "no question rows")

    def test_characters_outside_code_page_437_are_named(self):
        cases = [("GEO,Wo steht der Łazienki-Park?,Warschau", "U+0141"),
                 ("GEO,Welche Stadt heißt „Elbflorenz“?,Dresden", "U+201E"),
                 ("GEO,Welcher Fluss?,Donau €", "U+20AC")]
        for row, code in cases:
            with self.subTest(row=row):
                self.assertReported(row, code)

    def test_failed_import_leaves_the_old_file_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            sheet = os.path.join(folder, "quiz.csv")
            target = os.path.join(folder, "015")
            with open(sheet, "w", encoding="utf-8") as out:
                out.write("GEO,Wie viel kostet es?,5 €\n")
            with open(target, "wb") as out:
                out.write(b"OLD Keep me? yes\r\n")
            done = run_cli("import", sheet, target)
            self.assertEqual(done.returncode, 1)
            self.assertIn(f"{sheet}:1: error:", done.stderr)
            self.assertIn("U+20AC", done.stderr)
            with open(target, "rb") as kept:
                self.assertEqual(kept.read(), b"OLD Keep me? yes\r\n")

    def test_cli_rejects_a_file_that_is_not_utf8(self):
        with tempfile.TemporaryDirectory() as folder:
            sheet = os.path.join(folder, "quiz.csv")
            with open(sheet, "wb") as out:
                out.write("GEO,Fluss durch Köln?,Rhein\n".encode("cp1252"))
            done = run_cli("import", sheet, os.path.join(folder, "015"))
            self.assertEqual(done.returncode, 1)
            self.assertIn("not UTF-8", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "015")))


class ReadingLikeTheGame(unittest.TestCase):
    def test_line_ends_and_end_of_file(self):
        cases = [
            (b"A\r\nB\r\n", [b"A", b"B"]),
            (b"A\rB", [b"A", b"B"]),            # CR alone ends a line too
            (b"A\nB\r\n", [b"A\nB"]),           # LF alone does not
            (b"A\r\n\x1aB\r\n", [b"A"]),        # Ctrl-Z ends the file
            (b"\nA\r\n", [b"\nA"]),
        ]
        for data, lines in cases:
            with self.subTest(data=data):
                self.assertEqual(
                    [l for l in catalogue.split_lines(data) if l], lines)

    def test_malformed_lines_are_exported_whole_with_a_warning(self):
        rows, report = catalogue.export_rows(b"GEO Ohne Fragezeichen\r\n",
                                             "015")
        self.assertEqual(rows[1], ["GEO", "Ohne Fragezeichen", ""])
        self.assertEqual(len(report.warnings), 1)
        self.assertTrue(report.warnings[0].startswith("015:1: warning:"))


class BundledCatalogue(unittest.TestCase):
    """What a whole game relies on: enough distinct questions, full decoy
    sets, and lines the game keeps whole."""

    def test_catalogue_shape(self):
        for pack in PACKS:
            with self.subTest(pack=pack):
                self.check_shape(os.path.join(CONTENT, pack, "015"))

    def check_shape(self, path):
        with open(path, "rb") as built:
            lines = [l for l in catalogue.split_lines(built.read()) if l]
        headers = [l for l in lines if l.startswith(b" ")]
        questions = [l for l in lines if not l.startswith(b" ")]
        self.assertIn(len(headers), (1, 2))
        self.assertTrue(200 <= len(questions) <= 210)
        self.assertEqual(len(set(questions)), len(questions))
        runs = []
        for line in questions:
            self.assertLessEqual(len(line), 80, line)
            self.assertEqual(line.count(b"?"), 1, line)
            code = line[:3]
            if not runs or runs[-1][0] != code:
                runs.append((code, []))
            runs[-1][1].append(line.split(b"? ", 1)[1])
        codes = [code for code, _ in runs]
        self.assertEqual(len(codes), len(set(codes)), "split category")
        self.assertGreaterEqual(len(runs), 20)
        for code, answers in runs:
            self.assertGreaterEqual(len(answers), 6, code)
            self.assertEqual(len(answers), len(set(answers)), code)


if __name__ == "__main__":
    unittest.main()


class Version(unittest.TestCase):
    def test_the_tool_names_the_changelogs_version(self):
        with open(os.path.join(TOOLS, "..", "debian", "changelog"), encoding="utf-8") as f:
            version = f.readline().split("(")[1].split("-")[0].split(")")[0]
        tool = "korvalint-catalogue"
        done = subprocess.run([sys.executable, os.path.join(TOOLS, tool), "--version"],
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, f"{tool} {version}\n"))
