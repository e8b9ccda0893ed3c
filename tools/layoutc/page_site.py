"""The page's windows, written from the same layouts the desktop editions are made from
(index.html and windows.css), and its manifest, which names the installed app as the
program's windows name it. The layouts are drawn at the pixels per inch of
ui/layout_metrics.def; the page draws them at CSS's 96, each value rounded as the desktop
editions round their scaling."""

from __future__ import annotations

import os
import re

from constants import read_constants
from page_emitter import Window, window_markup
from page_text import font_css, html_escape
from ui_reader import read_ui

# The windows, as the desktop front-ends make them: the frame each has, the main window's
# caption icon, and the control that shows a resource text, with the text.
FORMS = [
    ("frm_main.ui", "fixed", True, "", ""),
    ("frm_about.ui", "fixed", False, "Memo1", "about.txt"),
    ("frm_list.ui", "resizable", False, "Memo1", "file_list.txt"),
    ("batch_progress.ui", "fixed", False, "", ""),
]

CSS_HEADER = "/* Made by web/page/write_page.cmake from the windows' .ui files: edit those. */\n"


def resource_text(file: str) -> str:
    """A text shipped in the resources, without the newline that ends its last line, as the
    desktop editions show it."""
    with open(file, encoding="utf-8", newline="") as stream:
        return re.sub(r"\r?\n$", "", stream.read())


def _windows(source: str, metrics: dict, title: str) -> tuple[str, str, str]:
    """The main window's HTML, the others', and the CSS of them all."""
    resources = os.path.join(source, "resources")
    main_html, html, css = "", "", ""
    for ui_file, frame, icon, memo, memo_file in FORMS:
        memo_text = resource_text(os.path.join(resources, memo_file)) if memo else ""
        window = Window(metrics["kLayoutPixelsPerInch"], metrics["kLayoutFace"],
                        metrics["kLayoutStandInFaces"], frame, icon, title, memo, memo_text)
        window_html, window_css = window_markup(read_ui(os.path.join(resources, ui_file)),
                                                window)
        # The main window is the one with the icon; the others open over it.
        if icon:
            main_html += window_html
        else:
            html += window_html
        css += window_css
    return main_html, html, css


def _read(file: str) -> str:
    with open(file, encoding="utf-8", newline="") as stream:
        return stream.read()


def _write(file: str, text: str) -> None:
    with open(file, "w", encoding="utf-8", newline="") as stream:
        stream.write(text)


def write_page(source: str, site: str) -> None:
    page_dir = os.path.join(source, "web", "page")
    metrics = read_constants(os.path.join(source, "ui", "layout_metrics.def"))
    title = read_constants(os.path.join(source, "ui", "window_texts.def"))["kApplicationTitle"]
    start = read_constants(os.path.join(source, "web", "start_texts.def"))
    main_html, html, css = _windows(source, metrics, title)
    # What stops the page where none of its scripts can ask the engine, with the full stop
    # that the error report ends a message with (ui::ErrorReportText).
    page = _read(os.path.join(page_dir, "index.html.in"))
    for placeholder, text in (
            ("@TITLE@", html_escape(title)),
            ("@FOLDER_HINT@", html_escape(start["kDropHint"])),
            ("@OPENED_FROM_DISK@", html_escape(start["kOpenedFromDiskError"] + ".")),
            ("@PAGE_NOT_LOADED@", html_escape(start["kPageNotLoadedError"] + ".")),
            ("@MAIN_WINDOW@", main_html), ("@WINDOWS@", html)):
        page = page.replace(placeholder, text)
    os.makedirs(site, exist_ok=True)
    _write(os.path.join(site, "index.html"), page)
    fonts = font_css(metrics["kLayoutFace"], metrics["kLayoutStandInFaces"])
    _write(os.path.join(site, "windows.css"), CSS_HEADER + fonts + css)
    manifest = _read(os.path.join(page_dir, "manifest.webmanifest.in"))
    title_json = title.replace("\\", "\\\\").replace("\"", "\\\"")
    _write(os.path.join(site, "manifest.webmanifest"), manifest.replace("@TITLE@", title_json))
