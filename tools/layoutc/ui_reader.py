"""Reads a Qt Designer .ui file into a Layout, for the generators that make a window from its
layout in another toolkit. Neutral: names and texts as the layout holds them (entities
decoded), nothing of any one toolkit. A broken or inconsistent layout raises LayoutError with
the file's name and what is wrong in it."""

from __future__ import annotations

import re
import xml.parsers.expat
from dataclasses import dataclass, field


class LayoutError(Exception):
    """What stops the build: FILE: what is wrong."""


@dataclass
class Widget:
    name: str
    cls: str                      # as written (TKeyPressEdit)
    parent: str                   # the widget it lies in; empty for the window
    base: str = ""                # the Qt class, custom widgets followed to what they extend
    label: str | None = None      # the label whose buddy it is
    # A property's name, and for a compound value the part's too: text, geometry.x, font.bold.
    properties: dict[str, str] = field(default_factory=dict)

    def get(self, key: str) -> str:
        return self.properties.get(key, "")


@dataclass
class Connection:
    sender: str = ""
    signal: str = ""
    receiver: str = ""
    slot: str = ""


@dataclass
class Layout:
    file: str
    cls: str = ""
    window: str = ""
    controls: list[str] = field(default_factory=list)   # every other widget, in file order
    widgets: dict[str, Widget] = field(default_factory=dict)
    tab_stops: list[str] = field(default_factory=list)
    connections: list[Connection] = field(default_factory=list)
    extends: dict[str, str] = field(default_factory=dict)

    def fail(self, message: str) -> LayoutError:
        return LayoutError(f"{self.file}: {message}")

    @property
    def tab_order(self) -> list[str]:
        """Every control in the order its window takes them in: the tab stops, then the
        controls that take no focus, in file order."""
        return self.tab_stops + [c for c in self.controls if c not in self.tab_stops]


# Only the entities XML itself defines: a layout of ours needs no other.
_ENTITY = re.compile(r"&(?!(?:lt|gt|quot|apos|amp);)")
_COMMENT = re.compile(r"<!--.*?-->", re.S)


def _check_text(layout: Layout, xml: str) -> None:
    if xml.count("<!--") > len(_COMMENT.findall(xml)):
        raise layout.fail("a comment that does not end")
    bare = _COMMENT.sub("", xml)
    found = _ENTITY.search(bare)
    if found:
        at = found.start()
        in_tag = bare.rfind("<", 0, at) > bare.rfind(">", 0, at)
        start = bare.rfind("<" if in_tag else ">", 0, at) + (0 if in_tag else 1)
        end = bare.find(">" if in_tag else "<", at)
        piece = bare[start:end + 1 if in_tag else end] if end != -1 else bare[start:]
        raise layout.fail("an entity other than &lt; &gt; &quot; &apos; &amp; "
                          f"in \"{piece}\"")


class _Reader:
    """The parser's events, gathered into the Layout the way the file nests them."""

    def __init__(self, layout: Layout) -> None:
        self.layout = layout
        self.path: list[str] = []       # the open elements, outermost first
        self.owners: list[str] = []     # open widgets ("widget:NAME"), layouts, spacers
        self.open_widgets: list[str] = []
        self.property = ""              # the open property, its owner and where it opened
        self.property_owner = ""
        self.property_depth = -1
        self.leaf = False               # the element opened last has, so far, no element in it
        self.text = ""
        self.custom = ""

    def start(self, element: str, attributes: dict[str, str]) -> None:
        depth = len(self.path)
        self.path.append(element)
        self.leaf = True
        self.text = ""
        if element == "widget":
            self._open_widget(attributes.get("class", ""), attributes.get("name", ""))
        elif element in ("layout", "spacer", "action"):
            self.owners.append(element + ":")
        elif element == "property" and self.property_depth == -1:
            self.property = attributes.get("name", "")
            owner = self.owners[-1] if self.owners else ""
            self.property_owner = owner[len("widget:"):] if owner.startswith("widget:") else ""
            self.property_depth = depth
        elif element == "connection":
            self.layout.connections.append(Connection())
        elif element == "customwidget":
            self.custom = ""

    def _open_widget(self, cls: str, name: str) -> None:
        layout = self.layout
        if name == "":
            raise layout.fail(f"a {cls} without a name")
        if name in layout.widgets:
            raise layout.fail(f"two widgets named {name}")
        parent = ""
        if self.open_widgets:
            parent = self.open_widgets[-1]
            layout.controls.append(name)
        elif layout.window == "":
            layout.window = name
        else:
            raise layout.fail(f"a second top widget {name}")
        layout.widgets[name] = Widget(name, cls, parent)
        self.open_widgets.append(name)
        self.owners.append("widget:" + name)

    def characters(self, data: str) -> None:
        if self.leaf:
            self.text += data

    def end(self, element: str) -> None:
        self.path.pop()
        depth = len(self.path)
        was_leaf, self.leaf = self.leaf, False
        value, self.text = self.text, ""
        within = self.path[-1] if self.path else ""
        if element == "widget":
            self.open_widgets.pop()
            self.owners.pop()
        elif element in ("layout", "spacer", "action"):
            self.owners.pop()
        elif element == "property" and depth == self.property_depth:
            self.property_depth = -1
        elif was_leaf and self.property_depth > -1:
            self._property_value(element, depth, value)
        elif was_leaf:
            self._leaf_value(element, within, value)

    def _property_value(self, element: str, depth: int, value: str) -> None:
        """A value of the open property: the type element itself (<string>), or a part of a
        compound one (<x> in <rect>), named by the elements between the type and the part."""
        if self.property_owner == "":
            return
        first = self.property_depth + 2
        key = self.property
        if depth >= first:
            key += "." + ".".join(self.path[first:] + [element])
        self.layout.widgets[self.property_owner].properties[key] = value

    def _leaf_value(self, element: str, within: str, value: str) -> None:
        layout = self.layout
        if element == "class" and within == "ui":
            layout.cls = value
        elif element == "tabstop":
            layout.tab_stops.append(value)
        elif within == "connection" and element in ("sender", "signal", "receiver", "slot"):
            setattr(layout.connections[-1], element, value)
        elif within == "customwidget" and element == "class":
            self.custom = value
        elif within == "customwidget" and element == "extends":
            layout.extends[self.custom] = value


def _syntax_error(reader: _Reader, data: bytes, error: xml.parsers.expat.ExpatError,
                  index: int) -> LayoutError:
    """The parser's error in the words of the layout: which element is broken."""
    layout = reader.layout
    # The parser points into the tag it stopped at, or past its end: the tag is what it names.
    at = max(data.rfind(b"<", 0, index + 1), 0) if index < len(data) else len(data)
    rest = data[at:].decode("utf-8", "replace")
    closing = re.match(r"</([A-Za-z_][A-Za-z0-9_.:-]*)", rest)
    errors = xml.parsers.expat.errors
    if error.code == errors.codes[errors.XML_ERROR_TAG_MISMATCH] and closing:
        return layout.fail(f"</{closing.group(1)}> closes <{reader.path[-1]}>")
    if closing and not reader.path:
        return layout.fail(f"</{closing.group(1)}> closes nothing")
    if at >= len(data.rstrip()) and reader.path:
        return layout.fail(f"<{reader.path[-1]}> does not end")
    if rest.startswith("<"):
        return layout.fail(f"cannot read the tag {rest.split('>', 1)[0]}>")
    return layout.fail(f"not well-formed at line {error.lineno}: "
                       f"{xml.parsers.expat.ErrorString(error.code)}")


def _parse(layout: Layout, data: bytes) -> None:
    reader = _Reader(layout)
    parser = xml.parsers.expat.ParserCreate()
    parser.StartElementHandler = reader.start
    parser.EndElementHandler = reader.end
    parser.CharacterDataHandler = reader.characters
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError as error:
        raise _syntax_error(reader, data, error, parser.ErrorByteIndex) from None
    if layout.window == "":
        raise layout.fail("no widget")


def _resolve_bases(layout: Layout) -> None:
    """Each widget's Qt class: a custom one is what it extends, perhaps another custom one."""
    for widget in layout.widgets.values():
        base = widget.cls
        seen: list[str] = []
        while base in layout.extends:
            seen.append(base)
            base = layout.extends[base]
            if base in seen:
                raise layout.fail(f"{widget.name}: custom widgets that extend each other")
        widget.base = base


def _resolve_buddies(layout: Layout) -> None:
    """A label names its buddy; no control has two, and the label itself takes no focus."""
    for name in layout.controls:
        widget = layout.widgets[name]
        if "buddy" not in widget.properties:
            continue
        buddy = widget.properties["buddy"]
        if widget.base != "QLabel":
            raise layout.fail(f"{name} has a buddy but is no label")
        if name in layout.tab_stops:
            raise layout.fail(f"{name} names {buddy} but is a tab stop itself")
        if buddy not in layout.controls or layout.widgets[buddy].base == "QLabel":
            raise layout.fail(f"{name}'s buddy {buddy} is no control it can name")
        named = layout.widgets[buddy]
        if named.label is not None:
            raise layout.fail(f"{buddy} is the buddy of both {named.label} and {name}")
        named.label = name


def read_ui(file: str) -> Layout:
    layout = Layout(file)
    try:
        with open(file, "rb") as stream:
            data = stream.read()
    except OSError as error:
        raise layout.fail(f"cannot read it: {error.strerror}") from None
    _check_text(layout, data.decode("utf-8", "replace"))
    _parse(layout, data)
    _resolve_bases(layout)
    _resolve_buddies(layout)
    for stop in layout.tab_stops:
        if stop not in layout.controls:
            raise layout.fail(f"tab stop {stop} names no control")
    return layout
