#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The AppStream metadata with its releases taken from the changelog.

Every changelog entry becomes a <release> with the entry's upstream version
(without the Debian revision), the day of its trailer line and its items as
a list; the newest comes first, as in the changelog. The addresses come
from packaging/addresses: @NAME@ in the template stands for its NAME, and
the screenshots are those of the newest release.

Usage: make_metainfo.py TEMPLATE CHANGELOG ADDRESSES OUT
"""
import email.utils
import re
import sys
from xml.sax.saxutils import escape

HEADER = re.compile(r"^\S+ \(([^)-]+)(?:-[^)]*)?\) ")
TRAILER = re.compile(r"^ -- .+?  (.+)$")


def releases(changelog):
    """(version, ISO day, [item text]) of each entry, newest first."""
    out, version, items = [], None, []
    for line in changelog.splitlines():
        m = HEADER.match(line)
        if m:
            version, items = m.group(1), []
        elif line.startswith("  * "):
            items.append(line[4:].strip())
        elif line.startswith("    ") and items:
            items[-1] += " " + line.strip()
        elif TRAILER.match(line) and version:
            day = email.utils.parsedate_to_datetime(TRAILER.match(line).group(1)).date()
            out.append((version, day.isoformat(), items))
            version = None
    return out


def addresses(text):
    """NAME -> address of each line of packaging/addresses."""
    out = {}
    for line in text.splitlines():
        if line.strip() and not line.startswith("#"):
            name, value = line.split(None, 1)
            out[name] = value.strip()
    return out


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        template = f.read()
    with open(argv[2], encoding="utf-8") as f:
        entries = releases(f.read())
    if not entries:
        print("make_metainfo.py: no entries in %s" % argv[2], file=sys.stderr)
        return 1
    blocks = []
    for version, day, items in entries:
        lis = "".join("          <li>%s</li>\n" % escape(i) for i in items)
        blocks.append('    <release version="%s" date="%s">\n      <description>\n'
                      "        <ul>\n%s        </ul>\n      </description>\n    </release>"
                      % (escape(version), day, lis))
    with open(argv[3], encoding="utf-8") as f:
        names = addresses(f.read())
    names["SCREENSHOTS"] = names["SCREENSHOTS"].rstrip("/") + "/" + entries[0][0]
    text = template.replace("@RELEASES@", "\n".join(blocks))
    for name, value in names.items():
        text = text.replace("@%s@" % name, escape(value))
    with open(argv[4], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
