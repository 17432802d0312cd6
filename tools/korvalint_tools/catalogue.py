# SPDX-License-Identifier: MIT
"""The question catalogue: spreadsheet rows to the game's 015 file and back.

A 015 file is a DOS text file in code page 437.  A line that starts with a
blank is a header line shown while the game loads; every other non-empty
line is a question: a three-character category code, a blank, the question
up to its only "?", a blank and the answer.  The game keeps 80 characters
of a line, so everything must end by column 80.
"""

import csv
import io

from .content_format import ENCODING, LINE_END, MAX_QUESTIONS, split_lines
from .content_format import QUESTION_CHARS as MAX_LINE  # characters of a question line the game keeps

MAX_HEADER = 81        # longer header lines cannot be centred
MIN_CATEGORY = 4       # one right answer and three decoys
HEADLINE_CHARS = 50    # beyond this the headline font gets hard to read

_NAMES = {
    "category": {"category", "kategorie", "code", "gebiet"},
    "question": {"question", "frage"},
    "answer": {"answer", "antwort"},
}


class Report:
    """Messages in compiler style; errors make the run fail."""

    def __init__(self, name):
        self.name = name
        self.errors = []
        self.warnings = []

    def error(self, line, message):
        self.errors.append(f"{self.name}:{line}: error: {message}")

    def warning(self, line, message):
        self.warnings.append(f"{self.name}:{line}: warning: {message}")

    def messages(self):
        return self.errors + self.warnings


def _delimiter(text, hint=None):
    if hint:
        return hint
    first = text.split("\n", 1)[0]
    counts = {d: first.count(d) for d in "\t;,"}
    best = max(counts, key=counts.get)
    return best if counts[best] else ","


def _is_column_header(row):
    cells = [c.strip().lower() for c in row[:3]]
    return (len(cells) == 3 and cells[0] in _NAMES["category"]
            and cells[1] in _NAMES["question"]
            and cells[2] in _NAMES["answer"])


def _encode(text, report, line, what):
    """CP437 bytes of text; each character the code page lacks is reported."""
    out = bytearray()
    for column, char in enumerate(text, 1):
        if char in "\r\n\x1a" or (ord(char) < 32 and char != "\t"):
            report.error(line, f"{what}: control character U+{ord(char):04X}"
                         f" at position {column} would break the file")
            continue
        try:
            out += char.encode(ENCODING)
        except UnicodeEncodeError:
            report.error(line, f"{what}: character {char!r} (U+{ord(char):04X}"
                         f") at position {column} does not exist in code "
                         f"page 437")
    return bytes(out)


def rows_to_lines(rows, report, first_line=1):
    """Spreadsheet rows to 015 lines (bytes without line ends)."""
    lines = []
    categories = []          # category code of each question, in order
    for number, row in enumerate(rows, first_line):
        if number == first_line and _is_column_header(row):
            continue
        cells = list(row) + [""] * (3 - len(row))
        if any(c.strip() for c in cells[3:]):
            report.error(number, "more than three columns (category, "
                         "question, answer); is a comma not quoted?")
            continue
        code, question, answer = cells[0].strip(), cells[1], cells[2]
        if not code and not question.strip() and not answer.strip():
            continue
        if not code:
            if answer.strip():
                report.error(number, "a header row (empty category) must "
                             "leave the answer column empty")
                continue
            header = question if question.startswith(" ") else " " + question
            data = _encode(header, report, number, "header")
            if len(data) > MAX_HEADER:
                report.error(number, f"header line has {len(data)} "
                             f"characters; at most {MAX_HEADER} can be shown")
            lines.append(data)
            continue
        question, answer = question.strip(), answer.strip()
        ok = True
        if len(code) != 3 or "?" in code:
            report.error(number, f"category code {code!r} must be exactly "
                         f"three characters, none of them '?'")
            ok = False
        if question.count("?") != 1 or not question.endswith("?"):
            report.error(number, "the question must end with its only '?'"
                         f" (found {question.count('?')})")
            ok = False
        if not answer:
            report.error(number, "the answer is empty")
            ok = False
        data = _encode(f"{code} {question} {answer}", report, number,
                       "question line")
        if len(data) > MAX_LINE:
            report.error(number, f"line has {len(data)} characters; the "
                         f"answer would be cut at column {MAX_LINE}")
            ok = False
        if len(question) - 1 > HEADLINE_CHARS:
            report.warning(number, f"question has {len(question)} "
                           f"characters; more than {HEADLINE_CHARS} get hard"
                           f" to read in the headline bar")
        if ok:
            lines.append(data)
            categories.append((code, number))
    _check_categories(categories, report)
    return lines


def _check_categories(categories, report):
    if len(categories) > MAX_QUESTIONS:
        report.error(categories[MAX_QUESTIONS][1],
                     f"{len(categories)} questions; the game holds at most "
                     f"{MAX_QUESTIONS}")
    seen, sizes, previous = {}, {}, None
    for code, line in categories:
        sizes[code] = sizes.get(code, 0) + 1
        if code != previous and code in seen:
            report.warning(line, f"category {code} continues here after "
                           f"other categories (first at line {seen[code]});"
                           f" these questions never serve as decoys")
        seen.setdefault(code, line)
        previous = code
    for code, count in sizes.items():
        if count < MIN_CATEGORY:
            report.warning(seen[code], f"category {code} has {count} "
                           f"question(s); {MIN_CATEGORY} give a full set of "
                           f"three decoys")


def import_text(text, name, delimiter=None):
    """CSV/TSV text to (015 bytes or None, Report)."""
    report = Report(name)
    if text.startswith("\ufeff"):
        text = text[1:]
    reader = csv.reader(io.StringIO(text, newline=""),
                        delimiter=_delimiter(text, delimiter))
    try:
        rows = list(reader)
    except csv.Error as err:
        report.error(reader.line_num, f"unreadable CSV: {err}")
        return None, report
    lines = rows_to_lines(rows, report)
    if not report.errors and not any(not l.startswith(b" ") for l in lines):
        report.error(max(1, len(rows)), "no question rows; the game needs at least "
                     "one question")
    if report.errors:
        return None, report
    return b"".join(line + LINE_END for line in lines), report


def export_rows(data, name):
    """015 bytes to ([category, question, answer] rows, Report)."""
    report = Report(name)
    rows = [["category", "question", "answer"]]
    for number, raw in enumerate(split_lines(data), 1):
        if not raw:
            continue
        line = raw.decode(ENCODING)
        if "\n" in line:
            report.warning(number, "line feed without carriage return; the "
                           "game reads it as part of the line")
        if line.startswith(" "):
            rows.append(["", line[1:], ""])
            continue
        if len(raw) > MAX_LINE:
            report.warning(number, f"line has {len(raw)} characters; the "
                           f"game keeps only {MAX_LINE}")
        mark = line.find("?")
        if mark < 4 or line[3:4] != " " or line[mark + 1:mark + 2] != " ":
            report.warning(number, "not of the form 'COD question? answer';"
                           " exported whole into the question column")
            rows.append([line[:3], line[4:], ""])
            continue
        rows.append([line[:3], line[4:mark + 1], line[mark + 2:]])
    return rows, report


def rows_to_csv(rows, delimiter=","):
    """Rows as CSV text; tab-separated output stays unquoted where it can,
    so that the file reads well in an editor and diffs line by line."""
    def plain(cell):
        return not (set(cell) & {"\t", "\r", "\n"} or cell.startswith('"'))
    if delimiter == "\t" and all(plain(c) for row in rows for c in row):
        return "".join("\t".join(row) + "\r\n" for row in rows)
    out = io.StringIO(newline="")
    writer = csv.writer(out, delimiter=delimiter, lineterminator="\r\n")
    writer.writerows(rows)
    return out.getvalue()
