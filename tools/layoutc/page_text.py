"""Texts and lengths of a layout as the page shows them."""

from __future__ import annotations

import re


def scaled(value: int, ppi: int) -> int:
    """A layout length in CSS pixels (96 per inch), rounded half away from zero as lround
    does in the desktop editions."""
    twice = value * 96 * 2
    if twice < 0:
        return -((-twice + ppi) // (2 * ppi))
    return (twice + ppi) // (2 * ppi)


def html_escape(text: str) -> str:
    """text as HTML that shows it as it is, in content and in attributes."""
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\"", "&quot;"))


def _ascii_lower(text: str) -> str:
    return "".join(c.lower() if c.isascii() else c for c in text)


def mnemonic(text: str) -> tuple[str, str]:
    """A layout text with its mnemonic ("E&xit") as HTML with the letter underlined, and the
    letter for the access key (empty where there is none). "&&" is an ampersand; as in Qt, the
    first single "&" marks the letter."""
    amp = "\x01"  # no layout text holds it: XML has no such character
    text = text.replace("&&", amp)
    found = re.match(r"^([^&]*)&([^&])(.*)$", text, re.S)
    key = ""
    if found:
        before, key, after = found.groups()
        html = (f"{html_escape(before)}<u>{html_escape(key)}</u>"
                f"{html_escape(after.replace('&', ''))}")
        key = _ascii_lower(key)
    else:
        html = html_escape(text.replace("&", ""))
    return html.replace(amp, "&amp;"), key.replace(amp, "&")


def font_stack(family: str, stand_ins: list[str]) -> str:
    """A CSS font-family list: the face, its stand-ins, a last resort."""
    faces = [f"\"{family}\""] + [f"\"{face}\"" for face in stand_ins if face != family]
    return ", ".join(faces) + ", sans-serif"


def font_css(face: str, stand_ins: list[str]) -> str:
    """The layouts' face, drawn everywhere by the stand-in the site ships: a face of a page's
    own @font-face hides a system's face of that name, so the page draws the same on every
    system, as the labels and buttons, drawn for a narrow face, need."""
    css = ""
    for file, weight in (("Regular", "normal"), ("Bold", "bold")):
        css += (f"@font-face {{\n  font-family: \"{face}\";\n"
                f"  src: url(\"fonts/LiberationSansNarrow-{file}.ttf\") format(\"truetype\");\n"
                f"  font-weight: {weight};\n}}\n")
    return css + f"body {{\n  font-family: {font_stack(face, stand_ins)};\n}}\n"
