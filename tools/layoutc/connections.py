"""The connections of a layout, checked the same for every front-end: each from a control to a
handler of the window."""

from __future__ import annotations

import re

from ui_reader import Connection, Layout

_SIGNATURE = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\(([^()]*)\)$")
_NAME = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\(")


def _check_ends(layout: Layout, connection: Connection) -> tuple[str, str]:
    """The sender and signal of a connection from a control of the window to the window."""
    sender, signal = connection.sender, connection.signal
    if sender not in layout.controls:
        raise layout.fail(f"a connection from {sender}, which is no control")
    if connection.receiver != layout.window:
        raise layout.fail(f"{sender}'s {signal} goes to {connection.receiver}, not the window")
    return sender, signal


def bound_handlers(layout: Layout, events: dict[str, str], none_for: str,
                   whole_slot: bool) -> list[tuple[str, str, str]]:
    """(sender, event, handler) for each connection, the event its signal is in events. With
    whole_slot, a slot must be a handler's whole signature, with arguments the signal gives."""
    bound = []
    for connection in layout.connections:
        sender, signal = _check_ends(layout, connection)
        event = events.get(signal)
        if event is None:
            raise layout.fail(f"{sender}'s {signal}: no {none_for} for that signal")
        slot = connection.slot
        found = (_SIGNATURE if whole_slot else _NAME).match(slot)
        if not found:
            raise layout.fail(f"{sender}'s {signal} goes to {slot}, which is no handler")
        if whole_slot and not _gives(signal, found.group(2)):
            raise layout.fail(f"{sender}'s {signal} goes to {slot}, with arguments that "
                              f"{signal} does not give")
        bound.append((sender, event, found.group(1)))
    return bound


def _gives(signal: str, arguments: str) -> bool:
    """Qt calls a slot with the signal's first arguments and never one that wants others: such
    a connection is dead there, so it must not work here either."""
    wanted = re.sub(r"[ \t]", "", arguments)
    given = re.sub(r"^[^(]*\(|\)$|[ \t]", "", signal)
    return wanted == "" or (given + ",").startswith(wanted + ",")
