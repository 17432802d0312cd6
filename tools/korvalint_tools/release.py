# SPDX-License-Identifier: MIT
"""The tools' version: the installed package's, or in the source tree the
newest entry of debian/changelog, which the build takes it from too."""
import os
import re


def version():
    try:
        from korvalint_tools import _release  # written by the installation
        return _release.VERSION
    except ImportError:
        pass
    changelog = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             os.pardir, os.pardir, "debian", "changelog")
    try:
        with open(changelog, encoding="utf-8") as f:
            m = re.match(r"\S+ \(([^)-]+)", f.readline())
    except OSError:
        m = None
    return m.group(1) if m else "unknown"
