#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A whole run of the real executable played by the robot: the title screens
once, two games, the closing notice, exit code 0 and a valid high-score file.

Usage: full_run.py EXE CONTENT_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    exe, content = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "content")
        shutil.copytree(content, data)
        trace = os.path.join(tmp, "trace.jsonl")
        for adapter in ("vga", "cga", "hercules"):
            code = subprocess.call(["/usr/bin/python3", os.path.join(HERE, "robot.py"),
                                    "--exe", exe, "--data", data, "--games", "2", "--seed", "7",
                                    "--adapter", adapter, "--trace", trace])
            events = [json.loads(line) for line in open(trace, encoding="utf-8")]

            def count(ev, s):
                return sum(1 for e in events if e["ev"] == ev and e.get("s") == s)

            checks = {
                "exit code 0": code == 0,
                "size screen once": count("text", "Umfang:") == 1,
                "welcome screen once": count("text", " Herzlich") == 1,
                "81 title cells": sum(1 for e in events if e["ev"] == "reveal") >= 81,
                "two games": count("headline", "Noch ein Spielchen? (Ja/Nein)") == 2,
                "two winners": count("text", "Sieger ist:") == 2,
                "closing notice after graphics": any(e["ev"] == "closegraph" for e in events)
                and any(e["ev"] == "line" and e.get("s", "").strip().startswith("D A S   S H A R E W A R E")
                        for e in events[[e["ev"] for e in events].index("closegraph"):]),
            }
            size = os.path.getsize(os.path.join(data, "KORVLINT.HSC"))
            checks["high-score file of 115 bytes"] = size == 115
            for name, ok in checks.items():
                if not ok:
                    failures.append("%s: %s" % (adapter, name))
    for f in failures:
        print("FAIL", f)
    print("full run: %s" % ("ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
