"""The browser page's windows made from a layout: lengths scaled to CSS pixels and rounded as
lround rounds, every text shown as it is rather than read as markup, mnemonics as access keys,
the layout's tab order as the elements' order; a layout the page cannot show stops the build
saying why; and the page the real layouts make holds nothing its security policy refuses."""

from __future__ import annotations

import os
import re
import unittest

from support import FIXTURES, SOURCE_DIR, LayoutCase, fixture, read_ui

# pylint: disable=wrong-import-order
from page_emitter import Window, window_markup
from page_site import write_page
from page_text import mnemonic, scaled

FACE = "MS Sans Serif"
STAND_INS = ["Liberation Sans Narrow", "Arial Narrow"]


class Texts(unittest.TestCase):
    def test_scaling_rounds_half_away_from_zero(self) -> None:
        # Truncation, or rounding half towards zero or to even, gets some of them wrong.
        for value, ppi, css in ((6, 120, 5), (7, 120, 6), (13, 120, 10), (301, 120, 241),
                                (-6, 120, -5), (-4, 120, -3), (0, 120, 0), (1, 64, 2),
                                (-1, 64, -2), (3, 64, 5), (434, 96, 434)):
            self.assertEqual(scaled(value, ppi), css, f"{value} at {ppi} pixels per inch")

    def test_mnemonics(self) -> None:
        for text, html, key in (("E&xit", "E<u>x</u>it", "x"), ("&Convert", "<u>C</u>onvert", "c"),
                                ("a && b", "a &amp; b", ""), ("R&&&D", "R&amp;<u>D</u>", "d"),
                                ("<b>\"", "&lt;b&gt;&quot;", ""), ("...", "...", "")):
            self.assertEqual(mnemonic(text), (html, key), text)


MAIN_HTML = [
    "<span class=\"caption-text\" id=\"frm_Page-caption\">Title &lt;i&gt;&amp;</span>",
    "<div class=\"label\" id=\"lbl_Note\" data-name=\"lbl_Note\">&lt;b&gt;R&amp;D&lt;/b&gt; "
    "&quot;q&quot; '</div>",
    "<button type=\"button\" class=\"button default\" id=\"pb_Go\" data-name=\"pb_Go\" disabled "
    "data-clicked=\"pb_GoClick\" accesskey=\"g\"><span class=\"glyph glyph-list\"></span>"
    "<span class=\"button-text\">Save &amp; <u>G</u>o</span></button>",
    "<input type=\"radio\" class=\"radio\" name=\"frm_Page\" id=\"rb_One\" data-name=\"rb_One\" "
    "tabindex=\"-1\" data-toggled=\"rb_OneClick\" accesskey=\"o\" checked><label "
    "class=\"radio-text\" for=\"rb_One\"><span><u>O</u>ne</span></label>",
    "id=\"df_Digits\" data-name=\"df_Digits\" value=\"&quot;1&quot;\"",
    "data-key-press=\"df_DigitsKeyPress\" maxlength=\"2\">",
    # The parser drops the newline after the tag: the text's own first newline stays.
    "aria-readonly=\"true\" inputmode=\"none\">\n\n&lt;first&gt; &amp; line</textarea>",
    "<progress class=\"bar\" id=\"bar_Done\" data-name=\"bar_Done\"></progress>",
    "<div class=\"grip grip-se\" data-edge=\"se\"></div>",
]
MAIN_CSS = [
    "#frm_Page > .client {\n  width: 241px;\n  height: 159px;\n  font-size: 11px;\n}",
    "#frm_Page #lbl_Note {\n  left: 5px;\n  top: 6px;\n  width: 10px;\n  height: 2px;\n"
    "  font-size: 12px;\n  color: navy;\n}",
    "#frm_Page #pb_Go {\n  left: -3px;\n  top: -5px;\n  width: 78px;\n  height: 27px;\n"
    "  font-weight: bold;\n}",
    "#frm_Page #rb_One,\n#frm_Page #rb_One + .radio-text {\n  left: 7px;\n  top: 8px;",
    # Anchored across the window, as a resized window keeps it.
    "#frm_Page #Memo1 {\n  left: 0;\n  top: 0;\n  right: 0;\n  height: 80px;\n}",
]


class MainWindow(unittest.TestCase):
    """The main one (it has the icon): its controls' ids are their layout names."""

    def test_markup_and_css(self) -> None:
        window = Window(120, FACE, STAND_INS, "resizable", True, "App", "Memo1",
                        "\n<first> & line")
        html, css = window_markup(read_ui(os.path.join(FIXTURES, "page.ui")), window)
        for part in MAIN_HTML:
            self.assertIn(part, html)
        self.assertEqual(re.findall(r" id=\"[A-Za-z0-9_]+\"", html),
                         [f" id=\"{name}\"" for name in ("frm_Page", "df_Digits", "pb_Go",
                                                         "lbl_Note", "rb_One", "Memo1",
                                                         "bar_Done")])
        for part in MAIN_CSS:
            self.assertIn(part, css)


def _box(widget: str, name: str, more: str = "") -> str:
    return (f"<widget class=\"{widget}\" name=\"{name}\"><property name=\"geometry\"><rect><x>1"
            "</x><y>1</y><width>1</width><height>1</height></rect></property>"
            f"{more}</widget>")


KIND_LABEL = _box("QLabel", "lbl_Kind", "<property name=\"buddy\"><cstring>rb_One</cstring>"
                  "</property>")
END_OF_WINDOW = " </widget>\n <customwidgets>"
SPOKEN_CHANGES = [
    ("<property name=\"charHeight\" stdset=\"0\"><number>15</number></property>",
     "<property name=\"buddy\"><cstring>df_Digits</cstring></property>"),
    ("<property name=\"default\"><bool>true</bool></property>",
     "<property name=\"accessibleName\"><string>a \"b\" &lt;c&gt;</string></property>"),
    ("<property name=\"maxLength\"><number>2</number></property>",
     "<property name=\"accessibleDescription\"><string>d &amp; e</string></property>"),
    ("<property name=\"maximum\"><number>0</number></property>",
     "<property name=\"liveRegion\" stdset=\"0\"><string>polite</string></property>"),
    (END_OF_WINDOW, KIND_LABEL + "\n" + END_OF_WINDOW),
]
SPOKEN_HTML = [
    "role=\"dialog\" aria-labelledby=\"frm_Page-caption\" aria-modal=\"true\" hidden>",
    "<label class=\"label\" id=\"frm_Page-lbl_Note\" data-name=\"lbl_Note\" "
    "for=\"frm_Page-df_Digits\">&lt;b&gt;R&amp;D&lt;/b&gt;",
    "id=\"frm_Page-pb_Go\" data-name=\"pb_Go\" disabled data-clicked=\"pb_GoClick\" "
    "accesskey=\"g\" aria-label=\"a &quot;b&quot; &lt;c&gt;\">",
    "data-key-press=\"df_DigitsKeyPress\" aria-describedby=\"frm_Page-df_Digits-description\">",
    "<span id=\"frm_Page-df_Digits-description\" hidden>d &amp; e</span>",
    "<progress class=\"bar\" id=\"frm_Page-bar_Done\" data-name=\"bar_Done\" "
    "aria-live=\"polite\"></progress>",
    "<div class=\"radio-group\" role=\"radiogroup\" aria-labelledby=\"frm_Page-lbl_Kind\">\n"
    "<input type=\"radio\" class=\"radio\" name=\"frm_Page\" id=\"frm_Page-rb_One\" "
    "data-name=\"rb_One\"",
    "<label class=\"radio-text\" for=\"frm_Page-rb_One\"><span><u>O</u>ne</span></label>\n"
    "</div>\n",
    "<div class=\"label\" id=\"frm_Page-lbl_Kind\" data-name=\"lbl_Kind\"></div>",
]

# What the page cannot show: each a change to the good layout, and what the generator says.
CANNOT_SHOW = [
    ("class", ("class=\"QProgressBar\"", "class=\"QSlider\""), "no page control for QSlider"),
    ("signal", ("<signal>clicked()</signal>", "<signal>pressed()</signal>"),
     "no page event for that signal"),
    ("sender", ("<sender>pb_Go</sender>", "<sender>pb_Nowhere</sender>"),
     "a connection from pb_Nowhere"),
    ("receiver", ("<receiver>frm_Page</receiver><slot>pb_GoClick()",
                  "<receiver>lbl_Note</receiver><slot>pb_GoClick()"), "not the window"),
    ("slot", ("<slot>pb_GoClick()</slot>", "<slot>1pb_GoClick()</slot>"), "which is no handler"),
    ("tabstop", ("<tabstop>pb_Go</tabstop>", "<tabstop>pb_Gone</tabstop>"),
     "tab stop pb_Gone names no control"),
    ("glyph", ("glyphs/list.xpm", "glyphs/l\"&gt;ist.xpm"), "is no picture's name"),
    ("window", ("class=\"QDialog\"", "class=\"QMainWindow\""), "the window is not a QDialog"),
    ("window geometry", ("<property name=\"geometry\"><rect><x>0</x><y>0</y><width>301</width>"
                         "<height>199</height></rect></property>", ""),
     "the window has no geometry"),
    ("geometry", ("<property name=\"geometry\"><rect><x>17</x><y>18</y><width>19</width>"
                  "<height>20</height></rect></property>", ""), "bar_Done has no geometry"),
    ("buddy", SPOKEN_CHANGES[0][:1] + ("<property name=\"buddy\"><cstring>df_Gone</cstring>"
                                       "</property>",),
     "buddy df_Gone is no control it can name"),
    ("buddy of a button", (SPOKEN_CHANGES[1][0], SPOKEN_CHANGES[0][1]),
     "pb_Go has a buddy but is no label"),
    ("group", (END_OF_WINDOW.replace(" </widget>", "</widget>"),
               _box("QRadioButton", "rb_Two") + KIND_LABEL + "</widget>\n <customwidgets>"),
     "they are not together in the tab order"),
]


class OtherWindows(LayoutCase):
    """One that opens over the main one: a modal dialog, whose controls' ids are prefixed with
    the window's name, as are the ids that point at them."""

    def test_what_a_screen_reader_is_told(self) -> None:
        spoken = fixture("page.ui")
        for change in SPOKEN_CHANGES:
            spoken = self.changed(spoken, change)
        window = Window(120, FACE, STAND_INS, "fixed", False, "App")
        html, css = window_markup(read_ui(self.write("spoken.ui", spoken)), window)
        for part in SPOKEN_HTML:
            self.assertIn(part, html)
        # The group changes no place: its button's rule is the one of a button on the window.
        self.assertIn("#frm_Page #frm_Page-rb_One,\n#frm_Page #frm_Page-rb_One + .radio-text {",
                      css)
        self.assertEqual(re.findall(r" data-name=\"([A-Za-z0-9_]+)\"", html),
                         ["df_Digits", "pb_Go", "lbl_Note", "rb_One", "Memo1", "bar_Done",
                          "lbl_Kind"])

    def test_what_the_page_cannot_show(self) -> None:
        good = fixture("page.ui")
        window = Window(120, "face", [])
        for name, change, says in CANNOT_SHOW:
            with self.subTest(name):
                path = self.write(name.replace(" ", "_") + ".ui", self.changed(good, change))
                self.assert_fails(path, says, lambda layout: window_markup(layout, window))


class RealPage(LayoutCase):
    def test_every_control_and_nothing_the_policy_refuses(self) -> None:
        """Every control of each real layout, by its id (the main window's by its layout name,
        another's prefixed with its window's), and nothing the page's policy (style-src and
        script-src 'self') would refuse: no style attribute or element, no inline script; and
        the texts of the C++ in place."""
        write_page(SOURCE_DIR, self.work)
        with open(os.path.join(self.work, "index.html"), encoding="utf-8") as stream:
            page = stream.read()
        for form in ("frm_main", "frm_about", "frm_list", "batch_progress"):
            ui = read_ui(os.path.join(SOURCE_DIR, "resources", form + ".ui"))
            prefix = "" if form == "frm_main" else ui.window + "-"
            for name in ui.controls:
                self.assertIn(f" id=\"{prefix}{name}\" data-name=\"{name}\"", page)
        for refused in ("style=", "<style", "<script>", "javascript:"):
            self.assertNotIn(refused, page)
        self.assertIn("<title>Pembrix PCM to WAV Converter</title>", page)
        self.assertIsNone(re.search(r"@[A-Z_]+@", page), "a placeholder left in the page")


if __name__ == "__main__":
    unittest.main()
