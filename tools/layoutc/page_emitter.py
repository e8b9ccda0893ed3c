"""One window of a layout as the page draws it: its caption bar and its controls, each an
element with the widget's name in data-name, in the layout's tab order, placed by windows.css
at CSS's 96 pixels per inch."""

from __future__ import annotations

import re
from dataclasses import dataclass, field

from connections import bound_handlers
from page_text import font_stack, html_escape, mnemonic, scaled
from ui_reader import Layout, Widget

# The connections, as attributes the page's script binds its handlers by: a handler the script
# lacks is an error there, so no control wired in the layout is silently dead.
EVENTS = {"clicked()": "data-clicked", "toggled(bool)": "data-toggled",
          "keyPress(QChar*)": "data-key-press"}

_COLOUR = re.compile(r"(^|[;{ ])color: *([a-z]+|#[0-9A-Fa-f]+)")


@dataclass
class Window:
    """How the desktop front-ends make a window: frame "fixed" or "resizable"; icon: the
    caption shows the program's icon, and this is the main window, whose controls have their
    names as ids (another's are "WINDOW-NAME": two windows have a pb_Exit); the control named
    memo shows memo_text; title captions a layout without its own."""
    ppi: int
    face: str
    stand_ins: list[str]
    frame: str = "fixed"
    icon: bool = False
    title: str = ""
    memo: str = ""
    memo_text: str = ""


@dataclass
class _Markup:
    """What the controls add up to, in the tab order."""
    layout: Layout
    window: Window
    id_prefix: str
    bindings: dict[str, str]
    label_for: dict[str, str] = field(default_factory=dict)
    group_label: str = ""
    first_radio: str = ""
    last_radio: str = ""
    controls: str = ""
    descriptions: str = ""
    css: str = ""


def _client_css(layout: Layout, window: Window) -> str:
    p = layout.widgets[layout.window].properties
    if "geometry.width" not in p:
        raise layout.fail("the window has no geometry")
    css = (f"  width: {scaled(int(p['geometry.width']), window.ppi)}px;\n"
           f"  height: {scaled(int(p['geometry.height']), window.ppi)}px;\n")
    if "charHeight" in p:
        css += f"  font-size: {scaled(int(p['charHeight']), window.ppi)}px;\n"
    rules = ""
    # The layouts' face is every window's (font_css); another is this window's own.
    if "font.family" in p and p["font.family"] != window.face:
        stack = font_stack(p["font.family"], window.stand_ins)
        rules += f"#{layout.window} {{\n  font-family: {stack};\n}}\n"
    return rules + f"#{layout.window} > .client {{\n{css}}}\n"


def _event_attributes(layout: Layout) -> dict[str, str]:
    attributes: dict[str, str] = {}
    for sender, attribute, name in bound_handlers(layout, EVENTS, "page event", False):
        attributes[sender] = attributes.get(sender, "") + f" {attribute}=\"{name}\""
    return attributes


def _name_labels(markup: _Markup) -> None:
    """What names a control for screen readers: a label names its buddy (a <label for>), and
    the label of a radio button names the radio set as a group; the radio set must so be
    together in the tab order."""
    layout = markup.layout
    ordered = layout.tab_order
    radios = [n for n in ordered if layout.widgets[n].base == "QRadioButton"]
    for name in ordered:
        buddy = layout.widgets[name].properties.get("buddy")
        if buddy is None:
            continue
        if layout.widgets[buddy].base == "QRadioButton":
            markup.group_label = name
        else:
            markup.label_for[name] = buddy
    if markup.group_label == "":
        return
    markup.first_radio, markup.last_radio = radios[0], radios[-1]
    span = ordered.index(radios[-1]) - ordered.index(radios[0]) + 1
    if span != len(radios):
        raise layout.fail(f"{markup.group_label} names the radio buttons as a group, but "
                          "they are not together in the tab order")


def _spoken(markup: _Markup, widget: Widget, element_id: str) -> str:
    """What a screen reader is told beyond what it finds itself; a description is read after
    the name, from an element that shows nowhere."""
    p = widget.properties
    spoken = ""
    if p.get("accessibleName", ""):
        spoken += f" aria-label=\"{html_escape(p['accessibleName'])}\""
    if p.get("accessibleDescription", ""):
        spoken += f" aria-describedby=\"{element_id}-description\""
        markup.descriptions += (f"<span id=\"{element_id}-description\" hidden>"
                                f"{html_escape(p['accessibleDescription'])}</span>\n")
    if p.get("liveRegion", ""):
        spoken += f" aria-live=\"{html_escape(p['liveRegion'])}\""
    return spoken


def _common_attributes(markup: _Markup, widget: Widget) -> str:
    p = widget.properties
    attrs = " disabled" if p.get("enabled") == "false" else ""
    if widget.name not in markup.layout.tab_stops:
        attrs += " tabindex=\"-1\""
    attrs += markup.bindings.get(widget.name, "")
    if "modalResult" in p:
        attrs += f" data-modal-result=\"{p['modalResult']}\""
    key = mnemonic(p.get("text", ""))[1]
    if key:
        attrs += f" accesskey=\"{key}\""
    return attrs


def _glyph(layout: Layout, widget: Widget) -> str:
    """A stock kind or a picture of our own, by the name of its file: "ok", "about"."""
    glyph = widget.get("stockGlyph") or widget.get("glyph")
    glyph = re.sub(r"^.*/|\.[a-z]+$", "", glyph)
    if glyph == "":
        return ""
    if not re.fullmatch(r"[a-z0-9_]+", glyph):
        raise layout.fail(f"{widget.name}'s glyph {glyph} is no picture's name")
    return f"<span class=\"glyph glyph-{glyph}\"></span>"


def _label_html(markup: _Markup, widget: Widget, named: str, spoken: str, text: str) -> str:
    if widget.name in markup.label_for:
        return (f"<label class=\"label\"{named} for=\"{markup.id_prefix}"
                f"{markup.label_for[widget.name]}\"{spoken}>{text}</label>\n")
    return f"<div class=\"label\"{named}{spoken}>{text}</div>\n"


def _memo_html(markup: _Markup, widget: Widget, named: str, attrs: str) -> str:
    p = widget.properties
    cls = "memo"
    if p.get("verticalScrollBarPolicy") == "Qt::ScrollBarAlwaysOn":
        cls += " scroll-always"
    # Read-only for the page's script to enforce (windows.js): a readonly textarea has no caret
    # for the arrow keys in every engine, and a screen reader reads a memo by its caret. No
    # on-screen keyboard for a text that takes no typing.
    if p.get("readOnly") == "true":
        attrs += " aria-readonly=\"true\" inputmode=\"none\""
    content = ""
    if widget.name == markup.window.memo:
        content = html_escape(markup.window.memo_text)
    # The newline after the tag is the parser's: a text that begins with one keeps it.
    return (f"<textarea class=\"{cls}\"{named} spellcheck=\"false\"{attrs}>\n"
            f"{content}</textarea>\n")


def _control_html(markup: _Markup, widget: Widget, element_id: str) -> tuple[str, str]:
    """A control's element, and the selector its rule applies to."""
    p, window = widget.properties, markup.layout.window
    named = f" id=\"{element_id}\" data-name=\"{widget.name}\""
    spoken = _spoken(markup, widget, element_id)
    attrs = _common_attributes(markup, widget) + spoken
    text, text_html = html_escape(p.get("text", "")), mnemonic(p.get("text", ""))[0]
    selector = f"#{window} #{element_id}"
    base = widget.base
    if base == "QLabel":
        return _label_html(markup, widget, named, spoken, text), selector
    if base == "QLineEdit":
        attrs += " readonly" if p.get("readOnly") == "true" else ""
        attrs += f" maxlength=\"{p['maxLength']}\"" if "maxLength" in p else ""
        return (f"<input type=\"text\" class=\"edit\"{named} value=\"{text}\" "
                f"autocomplete=\"off\" spellcheck=\"false\"{attrs}>\n"), selector
    if base == "QRadioButton":
        attrs += " checked" if p.get("checked") == "true" else ""
        # One set per window, as Qt makes the radio buttons of one parent exclusive.
        return (f"<input type=\"radio\" class=\"radio\" name=\"{window}\"{named}{attrs}>"
                f"<label class=\"radio-text\" for=\"{element_id}\"><span>{text_html}</span>"
                f"</label>\n"), f"{selector},\n#{window} #{element_id} + .radio-text"
    if base == "QPushButton":
        cls = "button default" if p.get("default") == "true" else "button"
        return (f"<button type=\"button\" class=\"{cls}\"{named}{attrs}>"
                f"{_glyph(markup.layout, widget)}<span class=\"button-text\">{text_html}"
                f"</span></button>\n"), selector
    if base == "QPlainTextEdit":
        return _memo_html(markup, widget, named, attrs), selector
    if base == "QProgressBar":
        maximum = p.get("maximum", "0")
        maximum = f" max=\"{maximum}\"" if maximum != "0" else ""
        return f"<progress class=\"bar\"{named}{maximum}{spoken}></progress>\n", selector
    raise markup.layout.fail(f"{widget.name}: no page control for {widget.cls}")


def _control_css(widget: Widget, selector: str, ppi: int) -> str:
    """A control's place and size in CSS pixels; anchored at the window's top left across its
    whole width, as the desktop windows keep such a control when they are resized."""
    p = widget.properties
    x, y, width, height = (scaled(int(p[f"geometry.{part}"]), ppi)
                           for part in ("x", "y", "width", "height"))
    if p.get("alignTop") == "true":
        rule = f"  left: 0;\n  top: 0;\n  right: 0;\n  height: {height}px;\n"
    else:
        rule = f"  left: {x}px;\n  top: {y}px;\n  width: {width}px;\n  height: {height}px;\n"
    if "charHeight" in p:
        rule += f"  font-size: {scaled(int(p['charHeight']), ppi)}px;\n"
    if p.get("font.bold") == "true":
        rule += "  font-weight: bold;\n"
    colour = _COLOUR.search(p.get("styleSheet", ""))
    if colour:
        rule += f"  color: {colour.group(2)};\n"
    return f"{selector} {{\n{rule}}}\n"


def _add_control(markup: _Markup, name: str) -> None:
    layout = markup.layout
    widget = layout.widgets[name]
    if widget.parent != layout.window:
        raise layout.fail(f"{name} lies in {widget.parent}, not on the window")
    if "geometry.x" not in widget.properties:
        raise layout.fail(f"{name} has no geometry")
    element_id = markup.id_prefix + name
    if name == markup.first_radio:
        markup.controls += ("<div class=\"radio-group\" role=\"radiogroup\""
                            f" aria-labelledby=\"{markup.id_prefix}{markup.group_label}\">\n")
    html, selector = _control_html(markup, widget, element_id)
    markup.controls += html
    if name == markup.last_radio:
        markup.controls += "</div>\n"
    markup.css += _control_css(widget, selector, markup.window.ppi)


def _frame(markup: _Markup) -> str:
    """The window around the controls: its caption (the layout's title, else the program's),
    and the grips of a resizable one."""
    layout, window = markup.layout, markup.window
    name = layout.window
    caption = html_escape(layout.widgets[name].get("windowTitle") or window.title)
    picture, hidden = "", ""
    if window.icon:
        picture = "<img class=\"caption-icon\" src=\"icons/pcmconvert-16.png\" alt=\"\">"
    else:
        # A window that opens over the main one, which takes no input while it is open.
        hidden = " aria-modal=\"true\" hidden"
    grips = ""
    if window.frame == "resizable":
        grips = "".join(f"<div class=\"grip grip-{edge}\" data-edge=\"{edge}\"></div>\n"
                        for edge in ("n", "s", "e", "w", "ne", "nw", "se", "sw"))
    return (f"<div class=\"window {window.frame}\" id=\"{name}\" role=\"dialog\""
            f" aria-labelledby=\"{name}-caption\"{hidden}>\n"
            f"<div class=\"caption\">{picture}<span class=\"caption-text\""
            f" id=\"{name}-caption\">{caption}</span><button type=\"button\""
            " class=\"caption-close\" tabindex=\"-1\" aria-hidden=\"true\"></button></div>\n"
            f"<div class=\"client\">\n{markup.controls}{markup.descriptions}</div>\n"
            f"{grips}</div>\n")


def window_markup(layout: Layout, window: Window) -> tuple[str, str]:
    """The window's HTML and its CSS."""
    if layout.widgets[layout.window].base != "QDialog":
        raise layout.fail("the window is not a QDialog")
    # No dot in the prefix: a dot in an id needs escaping in every selector.
    id_prefix = "" if window.icon else layout.window + "-"
    css = _client_css(layout, window)
    markup = _Markup(layout, window, id_prefix, _event_attributes(layout), css=css)
    _name_labels(markup)
    for name in layout.tab_order:
        _add_control(markup, name)
    return _frame(markup), markup.css
