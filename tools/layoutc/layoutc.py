#!/usr/bin/env python3
"""The windows' layout compiler: the Qt Designer .ui files made into what the other front-ends
build their windows from.

  layoutc.py win32 OUTPUT FORM.ui...   the native control tables and click bindings (a header)
  layoutc.py page SOURCE_DIR SITE_DIR  the page's index.html, windows.css, manifest.webmanifest

A layout the front-end cannot show stops it with FILE: what is wrong, and writes nothing."""

from __future__ import annotations

import os
import sys

# Run from the source tree by the build: no compiled modules left in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# pylint: disable=wrong-import-position
from constants import ConstantsError  # noqa: E402
from page_site import write_page  # noqa: E402
from ui_reader import LayoutError, read_ui  # noqa: E402
from win32_emitter import emit_header  # noqa: E402


def write_if_changed(file: str, text: str) -> None:
    """Written only when it changes, so that nothing rebuilds for nothing."""
    try:
        with open(file, encoding="utf-8", newline="") as stream:
            if stream.read() == text:
                return
    except OSError:
        pass
    # A fresh build tree has not made the header's folder yet.
    folder = os.path.dirname(file)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(file, "w", encoding="utf-8", newline="") as stream:
        stream.write(text)


def main(args: list[str]) -> int:
    usage = "usage: layoutc.py win32 OUTPUT FORM.ui... | page SOURCE_DIR SITE_DIR"
    try:
        if len(args) >= 3 and args[0] == "win32":
            write_if_changed(args[1], emit_header([read_ui(form) for form in args[2:]]))
        elif len(args) == 3 and args[0] == "page":
            write_page(args[1], args[2])
        else:
            print(usage, file=sys.stderr)
            return 2
    except (LayoutError, ConstantsError, OSError) as error:
        print(f"layoutc: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
