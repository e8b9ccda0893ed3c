"""The native tables' checks that the build of the probe (tests/ui/layouts) cannot reach: what
only the generator refuses, and its C++ literals. The tables' values are checked by building
against them there."""

from __future__ import annotations

import unittest

from support import LayoutCase, fixture

# pylint: disable=wrong-import-order
from win32_emitter import emit_form, literal

NO_CONTROLS = ("<ui version=\"4.0\"><widget class=\"QDialog\" name=\"w\"></widget></ui>",
               "no controls")


class Refuses(LayoutCase):
    def test_what_the_native_windows_cannot_show(self) -> None:
        good = fixture("bindings.ui")
        geometry = ("<property name=\"geometry\"><rect><x>1</x><y>1</y><width>1</width>"
                    "<height>1</height></rect></property>")
        # A control the native windows could show, but in another one.
        inner = ("<widget class=\"QLabel\" name=\"lbl_Note\">",
                 f"<widget class=\"QLabel\" name=\"box\">{geometry}<widget class=\"QLabel\" "
                 f"name=\"lbl_Inner\">{geometry}</widget></widget>"
                 "<widget class=\"QLabel\" name=\"lbl_Note\">")
        for name, xml, says in (
                ("inner", self.changed(good, inner), "lbl_Inner lies in box, not on the window"),
                ("empty", *NO_CONTROLS)):
            with self.subTest(name):
                self.assert_fails(self.write(name + ".ui", xml), says, emit_form)


class Literals(unittest.TestCase):
    def test_texts_as_cpp_writes_them(self) -> None:
        self.assertEqual(literal("a \"b\" \\ c\nd"), "\"a \\\"b\\\" \\\\ c\\nd\"")


if __name__ == "__main__":
    unittest.main()
