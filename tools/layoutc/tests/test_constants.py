"""The constants the page takes from the data files the C++ includes, as they are written
there, and the clear error a file the C++ would read otherwise gets."""

from __future__ import annotations

import os
import unittest

from support import SOURCE_DIR, LayoutCase

# pylint: disable=wrong-import-order
from constants import ConstantsError, read_constants


class ReadsTheDataFiles(LayoutCase):
    def test_the_layout_metrics(self) -> None:
        metrics = read_constants(os.path.join(SOURCE_DIR, "ui", "layout_metrics.def"))
        self.assertEqual(metrics["kLayoutPixelsPerInch"], 120)
        self.assertEqual(metrics["kLayoutFace"], "MS Sans Serif")
        self.assertEqual(metrics["kLayoutStandInFaces"][0], "Liberation Sans Narrow")

    def test_pieces_lists_and_comments(self) -> None:
        # A long text in pieces is one text, as C++ joins them; a list stays a list; a comment
        # is none of them, even one that names a constant, and "//" in a text is the text's.
        path = self.write("texts.def", "// PCM_NUMBER(kGone, 1)\nPCM_TEXT(kPieces,\n"
                          "    \"one, \\\"two\\\" \" /* PCM_TEXT(kGone, \"x\") */\n"
                          "    \"and three: http://x\")\nPCM_TEXTS(kList, \"a b\", \"c\")\n")
        self.assertEqual(read_constants(path), {"kPieces": "one, \"two\" and three: http://x",
                                                "kList": ["a b", "c"]})

    def test_what_it_cannot_hold(self) -> None:
        for name, text, says in (
                ("number", "PCM_NUMBER(kA, \"1\")\n", "kA is no PCM_NUMBER"),
                ("text", "PCM_TEXT(kA, 1)\n", "kA is no PCM_TEXT"),
                ("list", "PCM_TEXTS(kA, \"a\" \"b\", \"c\")\n", "kA is no PCM_TEXTS"),
                ("macro", "PCM_WORD(kA, 1)\n", "PCM_WORD is no PCM_NUMBER"),
                ("twice", "PCM_NUMBER(kA, 1)\nPCM_NUMBER(kA, 2)\n", "kA twice"),
                ("unended", "PCM_NUMBER(kA, 1\n", "PCM_NUMBER does not end"),
                ("escape", "PCM_TEXT(kA, \"\\x41\")\n", "an escape the data file does not use"),
                ("stray", "PCM_NUMBER(kA, 1);\n", "cannot read ';"),
        ):
            with self.subTest(name):
                with self.assertRaises(ConstantsError) as caught:
                    read_constants(self.write(name + ".def", text))
                self.assertIn(says, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
