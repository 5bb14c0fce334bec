#!/usr/bin/python3
"""Writes the settings files that Qt's own settings reader cannot take into the settings fuzz
corpus (fuzz/corpus/settings). The end-to-end test starts the program on each of them. Values are
escaped as Qt writes them ("@Variant(" and the stream bytes of a value), except that ',', ';' and
'=' are escaped too, so that no value needs quotes.

    tools/settings_seeds.py [--root <source folder>]
"""

import argparse
import os
import struct
import zlib

# Keeps the runs quiet: no tutorial, no version check.
QUIET = "\n[FirstUse]\nIsFirstUse=false\n\n[OnlineAppVersion]\nVersionCheckEnabled=false\n"

# QMetaType ids as Qt's stream writes them.
TYPE_INT = 2
TYPE_LIST = 9
TYPE_STRING_LIST = 11
TYPE_IMAGE = 70
TYPE_POLYGON = 71

SIMPLE_ESCAPES = {0x07: "\\a", 0x08: "\\b", 0x0c: "\\f", 0x0a: "\\n", 0x0d: "\\r", 0x09: "\\t",
                  0x0b: "\\v", 0x22: '\\"', 0x5c: "\\\\"}


def escaped(data):
    """The bytes as Qt escapes a "@Variant(" value: a hex escape runs on over hex digits, so the
    digit after one is escaped as well."""
    out = []
    escape_next_digit = False
    for byte in data:
        char = chr(byte)
        if escape_next_digit and char in "0123456789abcdefABCDEF":
            out.append("\\x%x" % byte)
            continue
        escape_next_digit = False
        if byte == 0:
            out.append("\\0")
            escape_next_digit = True
        elif byte in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[byte])
        elif byte <= 0x1f or byte >= 0x7f or char in ",;=":
            out.append("\\x%x" % byte)
            escape_next_digit = True
        else:
            out.append(char)
    return "".join(out)


def variant(data):
    return "@Variant(" + escaped(data) + ")"


def u32(value):
    return struct.pack(">I", value)


def nested_lists(depth):
    """Lists of one item nested depth deep around an int: a reader that recurses overflows."""
    return (u32(TYPE_LIST) + u32(1)) * depth + u32(TYPE_INT) + u32(1)


def png_chunk(kind, data):
    return u32(len(data)) + kind + data + u32(zlib.crc32(kind + data) & 0xffffffff)


def png_claiming(width, height):
    """A small PNG whose header claims width x height RGBA pixels."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    rows = zlib.compress(bytes(range(256)) * 3, 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", rows)
            + png_chunk(b"IEND", b""))


def seeds():
    # A polygon claiming 2^31 - 1 points: Qt's decoder crashes on it.
    yield "variant-polygon-of-2g-points", (
        "[WindowSettings]\nWindowSize=" + variant(u32(TYPE_POLYGON) + u32(0x7fffffff)) + "\n")
    deep = variant(nested_lists(200000))
    yield "variant-lists-nested-200000-deep", "[WindowSettings]\nWindowSize=" + deep + "\n"
    yield "variant-lists-nested-200000-deep-unused-key", "[Other]\nKey=" + deep + "\n"
    # An image stream (a flag, then PNG data) whose PNG claims 30000 x 30000 pixels.
    yield "variant-image-claiming-30000x30000", (
        "[WindowSettings]\nWindowSize="
        + variant(u32(TYPE_IMAGE) + u32(1) + png_claiming(30000, 30000)) + "\n")
    # The key of the recovery codes as a quoted list claiming 2^31 - 1 texts: Qt's reader
    # allocates them all when the recovery code is checked.
    yield "variant-list-of-2g-texts-recovery-key", (
        "[RecoverySettings]\nRecoveryKey=\"" + variant(u32(TYPE_STRING_LIST) + u32(0x7fffffff))
        + "\"\n")
    # A quote left open in an entry of the program takes in the lines after it: another
    # program's group and the keys of the program that follow, which a save must leave as they
    # stand.
    yield "program-entry-quote-left-open-over-lines-of-others", (
        "[LogSettings]\nLogLevel=\"4\n[OtherTool]\ngeometry=@Rect(0 0 10 10)\nrecent=a.txt\n")
    # A line-end backslash in an entry of the program takes in another program's header: the
    # entry after it is read in the program's group.
    yield "program-entry-backslash-before-a-header-of-others", (
        "[WindowSettings]\nWindowSize=@Size(700 500)\\\n[Other]\nx=1\n")
    # The same after an entry of the key that Qt's decoder takes for an image of 30000 x 30000
    # pixels: the key is not written, and its entries stay as they stand.
    yield "program-entry-backslash-after-an-encoded-entry-of-its-key", (
        "[WindowSettings]\nWindowSize="
        + variant(u32(TYPE_IMAGE) + u32(1) + png_claiming(30000, 30000))
        + "\nWindowSize=@Size(700 500)\\\n[Other]\nx=1\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    folder = os.path.join(args.root, "fuzz", "corpus", "settings")
    for name, text in seeds():
        with open(os.path.join(folder, name), "w", encoding="latin-1", newline="\n") as seed:
            seed.write(text + QUIET)


if __name__ == "__main__":
    main()
