"""The control tables of the native Windows front-end, from the windows' layouts, so that
geometry, texts, fonts, tab order, settings and the handlers that clicks call are written once,
in the .ui files. The layouts are ours and regular: every control placed by its geometry on the
window itself, none in another control or in a layout."""

from __future__ import annotations

import re

from connections import bound_handlers
from ui_reader import Layout, Widget

# The native control for each Qt class; a custom widget is the class it extends.
KINDS = {
    "QLabel": "kLabel", "QLineEdit": "kEdit", "QRadioButton": "kRadio",
    "QPushButton": "kButton", "QPlainTextEdit": "kMemo", "QProgressBar": "kProgressBar",
}

# What a connection's signal binds to: a click calls a handler of no arguments; a radio
# button's toggle calls one when the button becomes the checked one; a key press asks a handler
# whether the character passes.
TABLES = {"clicked()": "clicks", "toggled(bool)": "checks", "keyPress(QChar*)": "keyPresses"}

# Each field the layout can set, in the struct's order (designators must follow it): the
# property, the value that sets the field (None: any), and the field as written ("@": the value).
SETTINGS = [
    ("font.bold", "true", "bold = true"), ("navy", "true", "navy = true"),
    ("enabled", "false", "enabled = false"), ("readOnly", "true", "readOnly = true"),
    ("checked", "true", "checked = true"), ("default", "true", "isDefault = true"),
    ("tabStop", "true", "tabStop = true"), ("alignTop", "true", "alignTop = true"),
    ("verticalScrollBarPolicy", "Qt::ScrollBarAlwaysOn", "verticalScrollBar = true"),
    ("maxLength", None, "maxLength = @"), ("picture", None, "glyph = @"),
    ("modalResult", None, "modalResult = @"), ("elideMiddle", "true", "elideMiddle = true"),
]

HEADER = ("// Made by ui/win32/generate_layouts.cmake from the windows' .ui files: edit those.\n"
          "#pragma once\n\n#include \"ui/win32/form_layout.h\"\n\n"
          "namespace pcm::win32::layouts {\n")


def literal(value: str) -> str:
    """value as a C++ string literal."""
    value = value.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n")
    return f"\"{value}\""


def picture_name(widget: Widget) -> str:
    """A stock kind or a picture of our own, by the name of its file: "ok", "about"."""
    picture = widget.get("stockGlyph") or widget.get("glyph")
    return re.sub(r"^.*/|\.[a-z]+$", "", picture)


def creation_order(layout: Layout) -> list[str]:
    """The native tab order is the order the controls are made in. A label goes just before
    the control it names (its buddy), where the system looks for an edit's name; labels take no
    focus, so the tab stops keep their order."""
    ordered = []
    for name in layout.tab_order:
        widget = layout.widgets[name]
        if widget.label is not None:
            ordered.append(widget.label)
        if "buddy" not in widget.properties:
            ordered.append(name)
    return ordered


def _control_row(layout: Layout, name: str) -> str:
    widget = layout.widgets[name]
    if widget.parent != layout.window:
        raise layout.fail(f"{name} lies in {widget.parent}, not on the window")
    kind = KINDS.get(widget.base)
    if kind is None:
        raise layout.fail(f"{name}: no native control for {widget.cls}")
    p = dict(widget.properties)
    if "geometry.x" not in p:
        raise layout.fail(f"{name} has no geometry")
    row = f".name = \"{name}\", .id = {name}, .kind = ControlKind::{kind}"
    row += (f", .rect = {{{p['geometry.x']}, {p.get('geometry.y', '')}, "
            f"{p.get('geometry.width', '')}, {p.get('geometry.height', '')}}}")
    if p.get("text", ""):
        row += f", .text = {literal(p['text'])}"
    if "charHeight" in p:
        row += f", .charHeight = {p['charHeight']}"
    # What the table derives rather than reads: the colour from the style sheet, the tab stop
    # from the layout's tab order, the picture from either of its two properties.
    if "color: navy" in p.get("styleSheet", ""):
        p["navy"] = "true"
    if name in layout.tab_stops:
        p["tabStop"] = "true"
    picture = picture_name(widget)
    p["picture"] = literal(picture) if picture else ""
    for prop, sets, written in SETTINGS:
        value = p.get(prop, "")
        if value and (sets is None or value == sets):
            row += ", ." + written.replace("@", value)
    for setting in ("accessibleName", "accessibleDescription"):
        if p.get(setting, ""):
            row += f", .{setting} = {literal(p[setting])}"
    return row


def _form(layout: Layout) -> str:
    window = layout.widgets[layout.window]
    p = window.properties
    form = f".name = \"{layout.window}\""
    if p.get("windowTitle", ""):
        form += f", .title = {literal(p['windowTitle'])}"
    form += (f", .client = {{{p.get('geometry.x', '')}, {p.get('geometry.y', '')}, "
             f"{p.get('geometry.width', '')}, {p.get('geometry.height', '')}}}")
    if "font.family" in p:
        form += f", .fontFamily = {literal(p['font.family'])}"
    if "charHeight" in p:
        form += f", .charHeight = {p['charHeight']}"
    if "screenPos.x" in p:
        form += (f", .hasScreenPos = true, .screenX = {p['screenPos.x']}, "
                 f".screenY = {p.get('screenPos.y', '')}")
    return form + ", .controls = kControls"


def _bindings(layout: Layout) -> tuple[str, str]:
    """The connections, each to a handler of the window class: &Form::name fails to build
    where the class lacks it, so no control wired in the layout is silently dead here. The
    table's counts, and its initialisers."""
    rows: dict[str, list[str]] = {table: [] for table in TABLES.values()}
    for sender, table, name in bound_handlers(layout, TABLES, "native binding", True):
        rows[table].append(f"        {{.id = {sender}, .handler = &Form::{name}}},\n")
    counts = ", ".join(str(len(rows[table])) for table in rows)
    bindings = "".join(f"    .{table} = {{{{\n{''.join(lines)}    }}}},\n"
                       for table, lines in rows.items() if lines)
    return counts, bindings


def emit_form(layout: Layout) -> str:
    """The namespace of one window: its control ids, its controls, its form and the bindings
    of its connections. Designated initializers name every field they set and only those that
    differ from the defaults of ui/win32/form_layout.h, so a reordered struct fails to build
    rather than moving a value into another field."""
    window = layout.window
    if layout.widgets[window].base != "QDialog":
        raise layout.fail("the window is not a QDialog")
    if not layout.controls:
        raise layout.fail("no controls")
    ordered = creation_order(layout)
    ids = "".join(f"  {name} = {100 + i},\n" for i, name in enumerate(ordered))
    rows = "".join(f"    {{{_control_row(layout, name)}}},\n" for name in ordered)
    form = _form(layout)
    counts, bindings = _bindings(layout)
    return (f"\nnamespace {window} {{\n\nenum ControlId : int {{\n{ids}}};\n\n"
            f"inline constexpr ControlLayout kControls[] = {{\n{rows}}};\n\n"
            f"inline constexpr FormLayout kForm = {{{form}}};\n\n"
            "template <class Form>\n"
            f"inline constexpr LayoutBindings<Form, {counts}> kBindings = {{\n{bindings}}};\n\n"
            f"}}  // namespace {window}\n")


def emit_header(layouts: list[Layout]) -> str:
    body = "".join(emit_form(layout) for layout in layouts)
    return HEADER + body + "\n}  // namespace pcm::win32::layouts\n"
