"""The Qt windows as a screen reader reads them: through AT-SPI, with pyatspi.

Run inside run_with_screen_reader_bus.sh:
  screen_reader_test.py WINDOW FIXTURE NAMES_TSV RESOURCES_DIR
WINDOW is the program, FIXTURE the program that runs a batch in its window, NAMES_TSV the table
of every control's accessible name and description, RESOURCES_DIR the folder of the layouts.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import pyatspi
from gi.repository import GLib

WINDOW, FIXTURE, NAMES, RESOURCES = sys.argv[1:5]
del sys.argv[1:5]

# The AT-SPI role each class of the layouts is read with.
ROLES = {
    "QLineEdit": pyatspi.ROLE_TEXT,
    "TKeyPressEdit": pyatspi.ROLE_TEXT,
    "QPlainTextEdit": pyatspi.ROLE_TEXT,
    "QRadioButton": pyatspi.ROLE_RADIO_BUTTON,
    "QPushButton": pyatspi.ROLE_PUSH_BUTTON,
    "CountedProgressBar": pyatspi.ROLE_PROGRESS_BAR,
}
LAYOUTS = {
    "frm_Main": "frm_main.ui",
    "frm_About": "frm_about.ui",
    "frm_List": "frm_list.ui",
    "BatchProgressDialog": "batch_progress.ui",
}
KEYS = {"Tab": 0xFF09, "Down": 0xFF54, "Return": 0xFF0D}


def table_rows(window):
    """(control, name, description) of each row of the table for window."""
    rows = []
    with open(NAMES, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            form, control, name, description = line.split("\t")
            if form == window:
                rows.append((control, name, description))
    return rows


def layout_classes(window):
    """Each control of window's layout with its class."""
    tree = ElementTree.parse(os.path.join(RESOURCES, LAYOUTS[window]))
    return {w.get("name"): w.get("class") for w in tree.iter("widget")}


def pump(seconds, until=lambda: False):
    """Lets AT-SPI deliver events for up to seconds, or until until() holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end and not until():
        while context.pending():
            context.iteration(False)
        if until():
            break
        time.sleep(0.02)
    return until()


def descendants(root, role=None):
    found = []
    for child in root:
        if child is None:
            continue
        if role is None or child.getRole() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def relations(accessible, kind):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == kind:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def text_of(accessible):
    """What accessible's text interface reads, or None where it has none."""
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None


class Events:
    """The AT-SPI events of the given types, as they come."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        for kind in types:
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            self.seen.append((event.type, event.source, event.detail1, event.source.name))
        except Exception:  # an object gone before it was read
            pass

    def stop(self):
        for kind in self.types:
            pyatspi.Registry.deregisterEventListener(self.on_event, kind)

    def of(self, prefix, source=None):
        return [e for e in self.seen if e[0].startswith(prefix) and (source is None or e[1] == source)]


class ScreenReaderTest(unittest.TestCase):
    def launch(self, *argv):
        process = subprocess.Popen(list(argv))
        self.addCleanup(lambda: (process.kill(), process.wait()))
        found = []

        def app():
            desktop = pyatspi.Registry.getDesktop(0)
            found[:] = [a for a in desktop if a is not None and a.get_process_id() == process.pid]
            return bool(found)

        self.assertTrue(pump(20, app), "the program never reached the accessibility bus")
        return found[0]

    def window(self, app, name, role=pyatspi.ROLE_DIALOG, seconds=10):
        found = []

        def shown():
            # A window that closes while the list is read is gone from it: ask again.
            try:
                found[:] = [
                    w for w in app if w is not None and w.name == name and w.getRole() == role
                ]
                return bool(found) and found[0].getState().contains(pyatspi.STATE_SHOWING)
            except GLib.GError:
                return False

        self.assertTrue(pump(seconds, shown), f"no {name!r} window")
        return found[0]

    def press(self, key):
        pyatspi.Registry.generateKeyboardEvent(KEYS[key], None, pyatspi.KEY_SYM)
        pump(0.3)

    def click(self, window, name):
        (button,) = [b for b in descendants(window, pyatspi.ROLE_PUSH_BUTTON) if b.name == name]
        button.queryAction().doAction(0)

    def check_rows(self, window, form):
        classes = layout_classes(form)
        for control, name, description in table_rows(form):
            with self.subTest(window=form, control=control):
                role = ROLES[classes[control]]
                matches = [a for a in descendants(window, role) if a.name == name]
                self.assertEqual(len(matches), 1, f"{control}: {name!r} as {role}")
                self.assertEqual(matches[0].description, description)

    def check_no_stray_labels(self, window):
        # A label tied to nothing is read with the window's own name, before any control.
        self.assertEqual(window.description, "")
        for label in descendants(window, pyatspi.ROLE_LABEL):
            if len(label.name.split()) >= 3:
                self.assertTrue(label.getRelationSet(), f"{label.name!r} is tied to nothing")

    def test_main_window_every_control_and_the_type_group(self):
        app = self.launch(WINDOW)
        main = self.window(app, "Pembrix PCM to WAV Converter - 32 bit")
        self.check_rows(main, "frm_Main")
        self.check_no_stray_labels(main)
        for button, description in (("RAW Data", "(usable by WaveStudio-Software)"),
                                    ("WAV File", "(usable by MS Windows)")):
            with self.subTest(button=button):
                (radio,) = [r for r in descendants(main, pyatspi.ROLE_RADIO_BUTTON)
                            if r.name == button]
                self.assertEqual(radio.parent.getRole(), pyatspi.ROLE_PANEL)
                self.assertEqual(radio.parent.name, "Save as Type:")
                self.assertEqual(relations(radio.parent, pyatspi.RELATION_LABELLED_BY),
                                 ["Save as Type:"])
                (label,) = [l for l in descendants(main, pyatspi.ROLE_LABEL)
                            if l.name == description]
                self.assertEqual(relations(label, pyatspi.RELATION_LABEL_FOR), [button])

    def test_tab_goes_round_the_main_window_with_a_focus_event_each(self):
        app = self.launch(WINDOW)
        self.window(app, "Pembrix PCM to WAV Converter - 32 bit")
        focus = Events("object:state-changed:focused")
        self.addCleanup(focus.stop)
        pump(1, lambda: focus.of("object:state-changed:focused"))
        # The output field and Convert wait for an input; of the types, the checked one only.
        expected = ["WAV File", "Frequency:", "Exit", "About", "Choose the input file",
                    "Choose the output folder", "File List", "Input PCM File:"]
        for step, name in enumerate(expected):
            focus.seen.clear()
            self.press("Tab")
            gained = [e[3] for e in focus.of("object:state-changed:focused") if e[2] == 1]
            self.assertEqual(gained, [name], f"Tab {step + 1}")

    def check_memo_reads_line_by_line(self, button, title, form):
        app = self.launch(WINDOW)
        main = self.window(app, "Pembrix PCM to WAV Converter - 32 bit")
        self.click(main, button)
        window = self.window(app, title)
        self.check_rows(window, form)
        (memo,) = descendants(window, pyatspi.ROLE_TEXT)
        self.assertTrue(pump(5, lambda: memo.getState().contains(pyatspi.STATE_FOCUSED)))
        text = text_of(memo)
        line_starts = [i + 1 for i, c in enumerate(text) if c == "\n"][:3]
        caret = Events("object:text-caret-moved")
        self.addCleanup(caret.stop)
        for line, start in enumerate(line_starts, 2):
            caret.seen.clear()
            self.press("Down")
            moved = [e[2] for e in caret.of("object:text-caret-moved", memo)]
            self.assertEqual(moved, [start], f"Down to line {line}")
            self.assertEqual(memo.queryText().caretOffset, start)
            read, begin, _ = memo.queryText().getTextAtOffset(start, pyatspi.TEXT_BOUNDARY_LINE_START)
            self.assertEqual(begin, start)
            self.assertEqual(read.rstrip("\n"), text[start:].split("\n")[0])
        self.assertEqual(text_of(memo), text, "read-only: the keys change nothing")

    def test_down_reads_the_about_text_line_by_line(self):
        self.check_memo_reads_line_by_line("About", "About Pembrix PCM to WAV Converter",
                                           "frm_About")

    def test_down_reads_the_file_list_line_by_line(self):
        self.check_memo_reads_line_by_line("File List", "Pembrix: Quorrin PCM File List",
                                           "frm_List")

    def test_the_progress_bar_is_named_and_reports_each_count(self):
        inputs = tempfile.TemporaryDirectory()
        outputs = tempfile.TemporaryDirectory()
        self.addCleanup(inputs.cleanup)
        self.addCleanup(outputs.cleanup)
        for n in (1, 2, 3):
            with open(os.path.join(inputs.name, f"T{n}.PCM"), "wb") as f:
                f.write(bytes.fromhex("00800000007f008100ff"))
        events = Events("object:property-change:accessible-name",
                        "object:property-change:accessible-value", "object:value-changed")
        self.addCleanup(events.stop)
        readings = []

        def read_bar(event):
            source = event.source
            if source.getRole() == pyatspi.ROLE_PROGRESS_BAR:
                value = source.queryValue()
                readings.append((source.name, text_of(source), value.currentValue,
                                 value.maximumValue))

        for kind in ("object:property-change:accessible-value", "object:value-changed"):
            pyatspi.Registry.registerEventListener(read_bar, kind)
            self.addCleanup(pyatspi.Registry.deregisterEventListener, read_bar, kind)
        app = self.launch(FIXTURE, inputs.name, outputs.name, "400")
        progress = self.window(app, "Pembrix PCM to WAV Converter")
        self.check_rows(progress, "BatchProgressDialog")
        summary = self.window(app, "Pembrix PCM to WAV Converter", pyatspi.ROLE_ALERT)
        counts = ["1 of 3", "2 of 3", "3 of 3"]
        named = [e[3] for e in events.of("object:property-change:accessible-name")
                 if e[3] in counts]
        self.assertEqual(sorted(set(named)), counts, "the count line's changes")
        # Each state, once or more, in order; the name throughout.
        seen = []
        for reading in readings:
            if not seen or seen[-1] != reading:
                seen.append(reading)
        self.assertEqual(seen, [("Conversion progress", c, float(n), 3.0)
                                for n, c in enumerate(counts)])
        texts = [l.name for l in descendants(summary, pyatspi.ROLE_LABEL)]
        self.assertIn("3 converted, 0 failed", texts)

    def test_the_error_box_reads_its_message(self):
        # A name on the command line that is not there is reported as the window opens.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        missing = os.path.join(folder.name, "T1.PCM")
        app = self.launch(WINDOW, missing)
        box = self.window(app, "Pembrix PCM to WAV Converter", pyatspi.ROLE_ALERT)
        texts = [l.name for l in descendants(box, pyatspi.ROLE_LABEL) if l.name]
        self.assertEqual(texts, ["File not found."])
        self.assertEqual([b.name for b in descendants(box, pyatspi.ROLE_PUSH_BUTTON)], ["OK"])

if __name__ == "__main__":
    unittest.main(verbosity=2)
