"""A small stroke font: capital letters, digits and a few signs as centre lines on a 4 x 6 cell
(y down), so that every picture draws its text as plain paths and looks the same everywhere."""

import re

CELL_WIDTH = 4.0
CELL_HEIGHT = 6.0
GAP = 1.7
SPACE = 3.2

_O = "M2 0 C0.5 0 0 1.5 0 3 C0 4.5 0.5 6 2 6 C3.5 6 4 4.5 4 3 C4 1.5 3.5 0 2 0 Z"

GLYPHS = {
    "A": "M0 6 L2 0 L4 6 M0.67 4 L3.33 4",
    "B": "M0 6 L0 0 L2.6 0 C4 0 4 3 2.6 3 L0 3 M2.6 3 C4.3 3 4.3 6 2.6 6 L0 6",
    "C": "M4 1 C3.4 0.3 2.8 0 2 0 C0.5 0 0 1.5 0 3 C0 4.5 0.5 6 2 6 C2.8 6 3.4 5.7 4 5",
    "D": "M0 0 L0 6 L1.8 6 C3.6 6 4 4.5 4 3 C4 1.5 3.6 0 1.8 0 Z",
    "E": "M4 0 L0 0 L0 6 L4 6 M0 3 L3 3",
    "F": "M4 0 L0 0 L0 6 M0 3 L3 3",
    "G": "M4 1 C3.4 0.3 2.8 0 2 0 C0.5 0 0 1.5 0 3 C0 4.5 0.5 6 2 6 C3.5 6 4 5 4 3.5 L2.3 3.5",
    "H": "M0 0 L0 6 M4 0 L4 6 M0 3 L4 3",
    "I": "M2 0 L2 6 M1 0 L3 0 M1 6 L3 6",
    "J": "M4 0 L4 4.3 C4 5.5 3.2 6 2 6 C0.8 6 0 5.5 0 4.3",
    "K": "M0 0 L0 6 M4 0 L0 3.8 M1.4 2.6 L4 6",
    "L": "M0 0 L0 6 L4 6",
    "M": "M0 6 L0 0 L2 3.5 L4 0 L4 6",
    "N": "M0 6 L0 0 L4 6 L4 0",
    "O": _O,
    "P": "M0 6 L0 0 L2.6 0 C4.2 0 4.2 3.2 2.6 3.2 L0 3.2",
    "Q": _O + " M2.6 4.4 L4.2 6.4",
    "R": "M0 6 L0 0 L2.6 0 C4.2 0 4.2 3.2 2.6 3.2 L0 3.2 M2.2 3.2 L4 6",
    "S": "M4 0.8 C3.5 0.2 2.8 0 2 0 C0.9 0 0.1 0.6 0.1 1.5 C0.1 3.6 3.9 2.4 3.9 4.5 "
         "C3.9 5.4 3.1 6 2 6 C1.1 6 0.4 5.7 0 5.1",
    "T": "M0 0 L4 0 M2 0 L2 6",
    "U": "M0 0 L0 4.2 C0 5.4 0.8 6 2 6 C3.2 6 4 5.4 4 4.2 L4 0",
    "V": "M0 0 L2 6 L4 0",
    "W": "M0 0 L1 6 L2 2.5 L3 6 L4 0",
    "X": "M0 0 L4 6 M4 0 L0 6",
    "Y": "M0 0 L2 3 L4 0 M2 3 L2 6",
    "Z": "M0 0 L4 0 L0 6 L4 6",
    "0": _O + " M3.2 1.2 L0.8 4.8",
    "1": "M1 1.2 L2.4 0 L2.4 6 M1 6 L3.8 6",
    "2": "M0.2 1.2 C0.6 0.4 1.2 0 2 0 C3.2 0 4 0.8 4 1.8 C4 3.4 0 4.2 0 6 L4 6",
    "3": "M0.2 0.6 C0.7 0.2 1.3 0 2 0 C3.2 0 3.9 0.7 3.9 1.5 C3.9 2.4 3.1 3 2 3 L1.4 3 "
         "M2 3 C3.3 3 4 3.7 4 4.5 C4 5.4 3.2 6 2 6 C1.2 6 0.5 5.7 0 5.2",
    "4": "M3 6 L3 0 L0 4.2 L4 4.2",
    "5": "M3.8 0 L0.4 0 L0.2 2.6 C0.7 2.3 1.3 2.2 2 2.2 C3.2 2.2 4 3 4 4.1 C4 5.3 3.1 6 2 6 "
         "C1.2 6 0.5 5.7 0 5.2",
    "6": "M3.6 0.5 C3.1 0.2 2.6 0 2 0 C0.7 0 0 1.4 0 3.4 C0 5 0.8 6 2 6 C3.2 6 4 5.2 4 4.1 "
         "C4 3 3.2 2.3 2 2.3 C1 2.3 0.3 2.8 0 3.6",
    "7": "M0 0 L4 0 L1.5 6",
    "8": "M2 3 C0.9 3 0.3 2.4 0.3 1.5 C0.3 0.6 1 0 2 0 C3 0 3.7 0.6 3.7 1.5 C3.7 2.4 3.1 3 2 3 "
         "C0.8 3 0 3.7 0 4.5 C0 5.4 0.9 6 2 6 C3.1 6 4 5.4 4 4.5 C4 3.7 3.2 3 2 3 Z",
    "9": "M0.4 5.5 C0.9 5.8 1.4 6 2 6 C3.3 6 4 4.6 4 2.6 C4 1 3.2 0 2 0 C0.8 0 0 0.8 0 1.9 "
         "C0 3 0.8 3.7 2 3.7 C3 3.7 3.7 3.2 4 2.4",
    ".": "M2 5.75 L2 6",
    ",": "M2 5.6 L1.5 6.9",
    ":": "M2 1.75 L2 2 M2 5.75 L2 6",
    "-": "M0.8 3 L3.2 3",
    "+": "M0.6 3 L3.4 3 M2 1.6 L2 4.4",
    "/": "M3.5 0 L0.5 6",
    "?": "M0.3 1.2 C0.7 0.4 1.3 0 2 0 C3.2 0 4 0.7 4 1.7 C4 3 2 3 2 4.3 M2 5.75 L2 6",
    "!": "M2 0 L2 4.2 M2 5.75 L2 6",
    "'": "M2 0 L2 1.4",
}

# Narrow signs take less room than a full cell.
_NARROW = {".": 1.2, ",": 1.2, ":": 1.2, "!": 1.2, "'": 1.2, "I": 2.0, "1": 3.0}


def _fmt(value):
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def _transform(path, dx, dy, scale):
    out = []
    tokens = re.findall(r"[A-Za-z]|-?[0-9.]+", path)
    expect_x = True
    for token in tokens:
        if token.isalpha():
            out.append(token)
            expect_x = True
            continue
        value = float(token)
        if expect_x:
            out.append(_fmt(dx + value * scale))
        else:
            out.append(_fmt(dy + value * scale))
        expect_x = not expect_x
    return " ".join(out)


def _advance(char):
    if char == " ":
        return SPACE
    narrow = _NARROW.get(char)
    return (narrow if narrow is not None else CELL_WIDTH) + GAP


def text_width(text, height):
    scale = height / CELL_HEIGHT
    if not text:
        return 0.0
    width = sum(_advance(c) for c in text) - GAP
    return width * scale


def text_path(text, x, y, height, anchor="start"):
    """The path data of text whose capitals stand on baseline y, height units tall."""
    scale = height / CELL_HEIGHT
    width = text_width(text, height)
    if anchor == "middle":
        x -= width / 2
    elif anchor == "end":
        x -= width
    top = y - height
    parts = []
    for char in text:
        if char != " ":
            glyph = GLYPHS[char]
            narrow = _NARROW.get(char)
            shift = -(CELL_WIDTH - narrow) / 2 * scale if narrow is not None else 0.0
            parts.append(_transform(glyph, x + shift, top, scale))
        x += _advance(char) * scale
    return " ".join(parts)
