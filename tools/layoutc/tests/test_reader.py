"""The .ui reader that the window generators share: what it reads from a layout, and the clear
error a broken one gets."""

from __future__ import annotations

import os
import unittest

from support import FIXTURES, LayoutCase, read_ui


class ReadsTheLayout(unittest.TestCase):
    def setUp(self) -> None:
        self.ui = read_ui(os.path.join(FIXTURES, "reader.ui"))
        self.widgets = self.ui.widgets

    def test_widgets_and_where_they_lie(self) -> None:
        self.assertEqual(self.ui.cls, "TProbe")
        self.assertEqual(self.ui.window, "frm_Probe")
        # The widget in the comment is none; the one in the container's layout lies in it.
        self.assertEqual(self.ui.controls, ["lbl_Empty", "df_Fancy", "box", "pb_Inner"])
        self.assertEqual(self.widgets["frm_Probe"].parent, "")
        self.assertEqual(self.widgets["box"].parent, "frm_Probe")
        self.assertEqual(self.widgets["pb_Inner"].parent, "box")

    def test_properties(self) -> None:
        # The layout's and the spacer's properties are no widget's.
        self.assertEqual(list(self.widgets["box"].properties), [])
        self.assertEqual(list(self.widgets["pb_Inner"].properties), ["text"])
        # Byte for byte, whatever the characters mean to XML.
        window = self.widgets["frm_Probe"].properties
        self.assertEqual(window["windowTitle"], "a;b [c] \\d &<>\"' ]x[")
        self.assertEqual(self.widgets["df_Fancy"].properties["text"], "x\\;y")
        self.assertEqual(self.widgets["pb_Inner"].properties["text"], "In&ner")
        # An empty value is there, and empty.
        self.assertEqual(self.widgets["lbl_Empty"].properties, {"text": "", "toolTip": ""})

    def test_compound_values_by_their_parts(self) -> None:
        window = self.widgets["frm_Probe"].properties
        self.assertEqual(list(window), ["geometry.x", "geometry.y", "geometry.width",
                                        "geometry.height", "windowTitle", "font.family",
                                        "font.bold"])
        self.assertEqual(window["geometry.y"], "-4")
        self.assertEqual(window["font.family"], "MS Sans Serif")
        self.assertEqual(window["font.bold"], "true")

    def test_custom_widgets_are_what_they_extend(self) -> None:
        self.assertEqual(self.widgets["df_Fancy"].cls, "TFancyEdit")
        self.assertEqual(self.widgets["df_Fancy"].base, "QLineEdit")
        self.assertEqual(self.widgets["box"].base, "QWidget")

    def test_tab_order_and_connections(self) -> None:
        self.assertEqual(self.ui.tab_stops, ["pb_Inner", "df_Fancy"])
        self.assertEqual(self.ui.tab_order, ["pb_Inner", "df_Fancy", "lbl_Empty", "box"])
        first, second = self.ui.connections
        self.assertEqual((first.sender, first.signal, first.receiver, first.slot),
                         ("pb_Inner", "clicked()", "frm_Probe", "pb_InnerClick()"))
        self.assertEqual((second.signal, second.slot),
                         ("keyPress(QChar*)", "df_FancyKeyPress(QChar*)"))


TOP = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"w\">"
LABEL_A = "<widget class=\"QLabel\" name=\"a\"/>"
CUSTOM = "<customwidget><class>T{0}</class><extends>T{1}</extends></customwidget>"

# A broken layout stops the build with what is wrong in it.
BROKEN = [
    ("unclosed", TOP + "<widget class=\"QLabel\" name=\"a\"></widget>", "<widget> does not end"),
    ("crossed", TOP + "<property name=\"text\"><string>x</property></string></widget></ui>",
     "</property> closes <string>"),
    ("entity", TOP + "<property name=\"text\"><string>R&D</string></property></widget></ui>",
     "an entity other than"),
    ("character reference", TOP + "<property name=\"text\"><string>&#65;</string></property>"
     "</widget></ui>", "an entity other than"),
    ("comment", TOP + "<!-- a </widget></ui>", "a comment that does not end"),
    ("closes nothing", TOP + "</widget></ui></widget>", "</widget> closes nothing"),
    ("twice", TOP + LABEL_A + LABEL_A + "</widget></ui>", "two widgets named a"),
    ("nameless", TOP + "<widget class=\"QLabel\"/></widget></ui>", "a QLabel without a name"),
    ("two windows", TOP + "</widget><widget class=\"QDialog\" name=\"v\"/></ui>",
     "a second top widget v"),
    ("loop", TOP + "<widget class=\"TA\" name=\"a\"/></widget><customwidgets>"
     + CUSTOM.format("A", "B") + CUSTOM.format("B", "A") + "</customwidgets></ui>",
     "a: custom widgets that extend each other"),
    ("empty", "<ui version=\"4.0\"></ui>", "no widget"),
    ("tabstop", TOP + LABEL_A + "</widget><tabstops><tabstop>b</tabstop></tabstops></ui>",
     "tab stop b names no control"),
]


def _buddy(label: str, buddy: str) -> str:
    return (f"<widget class=\"{label}\" name=\"l\"><property name=\"buddy\"><cstring>{buddy}"
            "</cstring></property></widget>")


EDIT = "<widget class=\"QLineEdit\" name=\"e\"/>"
BUDDIES = [
    ("of a button", TOP + _buddy("QPushButton", "e") + EDIT + "</widget></ui>",
     "l has a buddy but is no label"),
    ("of a tab stop", TOP + _buddy("QLabel", "e") + EDIT + "</widget><tabstops><tabstop>l"
     "</tabstop></tabstops></ui>", "l names e but is a tab stop itself"),
    ("gone", TOP + _buddy("QLabel", "x") + "</widget></ui>",
     "l's buddy x is no control it can name"),
    ("a label", TOP + _buddy("QLabel", "a") + LABEL_A + "</widget></ui>",
     "l's buddy a is no control it can name"),
    ("two labels", TOP + _buddy("QLabel", "e") + EDIT
     + _buddy("QLabel", "e").replace("name=\"l\"", "name=\"m\"") + "</widget></ui>",
     "e is the buddy of both l and m"),
]


class RefusesABrokenLayout(LayoutCase):
    def test_broken_files(self) -> None:
        for name, xml, says in BROKEN + BUDDIES:
            with self.subTest(name):
                self.assert_fails(self.write(name.replace(" ", "_") + ".ui", xml), says)

    def test_a_label_names_its_buddy(self) -> None:
        ui = read_ui(self.write("buddy.ui", TOP + _buddy("QLabel", "e") + EDIT + "</widget></ui>"))
        self.assertEqual(ui.widgets["e"].label, "l")
        self.assertIsNone(ui.widgets["l"].label)

    def test_a_deep_compound_value_is_named_by_every_part(self) -> None:
        xml = (TOP + "<property name=\"palette\"><palette><active><colorrole role=\"Text\">"
               "<brush><color><red>1</red></color></brush></colorrole></active></palette>"
               "</property></widget></ui>")
        ui = read_ui(self.write("deep.ui", xml))
        self.assertEqual(ui.widgets["w"].properties,
                         {"palette.active.colorrole.brush.color.red": "1"})

    def test_a_missing_file(self) -> None:
        self.assert_fails(os.path.join(self.work, "gone.ui"), "cannot read it")


if __name__ == "__main__":
    unittest.main()
