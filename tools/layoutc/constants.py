"""The constants a front-end shares with the generated windows, read from the data file the
C++ headers include: lines of PCM_NUMBER(name, 120), PCM_TEXT(name, "a" "b") (a long
text in pieces, as C++ joins them) and PCM_TEXTS(name, "a", "b"), with C++ comments."""

from __future__ import annotations

import re

_TOKEN = re.compile(r"""\s+|//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|[A-Za-z_][A-Za-z0-9_]*|
                        [0-9]+|[(),]""", re.S | re.X)
_ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", "\"": "\"", "'": "'"}



class ConstantsError(Exception):
    pass


def _tokens(file: str, text: str) -> list[str]:
    tokens, at = [], 0
    while at < len(text):
        found = _TOKEN.match(text, at)
        if not found:
            line = text.count("\n", 0, at) + 1
            raise ConstantsError(f"{file}:{line}: cannot read {text[at:at + 20]!r}")
        token = found.group(0)
        if not (token.isspace() or token.startswith(("//", "/*"))):
            tokens.append(token)
        at = found.end()
    return tokens


def _text(file: str, literal: str) -> str:
    def escape(found: re.Match[str]) -> str:
        if found.group(1) not in _ESCAPES:
            raise ConstantsError(f"{file}: an escape the data file does not use: {literal}")
        return _ESCAPES[found.group(1)]
    return re.sub(r"\\(.)", escape, literal[1:-1])


def _value(file: str, kind: str, name: str, args: list[list[str]]):
    pieces = [piece for arg in args for piece in arg]
    if kind == "PCM_NUMBER" and len(pieces) == 1 and pieces[0].isdigit():
        return int(pieces[0])
    if all(piece.startswith("\"") for piece in pieces) and pieces:
        if kind == "PCM_TEXT" and len(args) == 1:
            return "".join(_text(file, piece) for piece in pieces)
        if kind == "PCM_TEXTS" and all(len(arg) == 1 for arg in args):
            return [_text(file, arg[0]) for arg in args]
    raise ConstantsError(f"{file}: {name} is no {kind}(name, ...) the data file can hold")


def _call(file: str, tokens: list[str], at: int) -> tuple[str, object, int]:
    """The MACRO(name, value...) at tokens[at]: its name, value, and where the next begins."""
    kind = tokens[at]
    if kind not in ("PCM_NUMBER", "PCM_TEXT", "PCM_TEXTS") or tokens[at + 1:at + 2] != ["("]:
        raise ConstantsError(f"{file}: {kind} is no PCM_NUMBER, PCM_TEXT or PCM_TEXTS")
    try:
        end = tokens.index(")", at)
    except ValueError:
        raise ConstantsError(f"{file}: {kind} does not end") from None
    inside, args, arg = tokens[at + 2:end], [], []
    for token in inside + [","]:
        if token == ",":
            args.append(arg)
            arg = []
        else:
            arg.append(token)
    if len(args) < 2 or len(args[0]) != 1:
        raise ConstantsError(f"{file}: {kind} without a name and a value")
    name = args[0][0]
    return name, _value(file, kind, name, args[1:]), end + 1


def read_constants(file: str) -> dict[str, object]:
    with open(file, encoding="utf-8") as stream:
        tokens = _tokens(file, stream.read())
    constants: dict[str, object] = {}
    at = 0
    while at < len(tokens):
        name, value, at = _call(file, tokens, at)
        if name in constants:
            raise ConstantsError(f"{file}: {name} twice")
        constants[name] = value
    return constants
