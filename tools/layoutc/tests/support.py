"""What the layout compiler's tests share: the compiler's modules on the path, the fixtures,
and a layout written from a changed fixture."""

from __future__ import annotations

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
FIXTURES = os.path.join(SOURCE_DIR, "tests", "ui", "layouts", "fixtures")

# pylint: disable=wrong-import-position
from ui_reader import LayoutError, read_ui  # noqa: E402


def fixture(name: str) -> str:
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as stream:
        return stream.read()


class LayoutCase(unittest.TestCase):
    """A test that writes layouts into a folder of its own."""

    def setUp(self) -> None:
        self._work = tempfile.TemporaryDirectory()
        self.work = self._work.name

    def tearDown(self) -> None:
        self._work.cleanup()

    def write(self, name: str, text: str) -> str:
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)
        return path

    def changed(self, good: str, change: tuple[str, str]) -> str:
        """good with one piece replaced: the piece must be there, or the case tests nothing."""
        before, after = change
        self.assertIn(before, good, "the fixture lacks what the case changes")
        return good.replace(before, after)

    def assert_fails(self, path: str, says: str, emit=lambda layout: None) -> None:
        with self.assertRaises(LayoutError) as caught:
            emit(read_ui(path))
        self.assertIn(says, str(caught.exception))
        self.assertTrue(str(caught.exception).startswith(path + ": "))
