#!/usr/bin/env python3
"""Writes the program's generated resources: the six parameter value lists, the speaker data
(presets.xml, from the firmware image's preset table), every SVG picture, the drawings that
QuilPictureRenderer turns into PNG and ICO files with their render list, and the .qrc files of
the picture, value-list and tutorial bundles.

    generate_resources.py [--root DIR]

DIR is the source tree to write into (default: the tree holding this script). The same table
always gives the same bytes.
"""

import argparse
import os
import sys
from fractions import Fraction

# Leaves no byte-code files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures  # noqa: E402

PRESET_TABLE = "app/resources/speakerPresets.txt"
RESOURCES = "app/resources"
DRAWINGS = "tools/drawings"


class Writer:
    def __init__(self, root):
        self.root = root

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = text.encode("utf-8")
        with open(path, "wb") as out:
            out.write(data)


# --- exact decimals ------------------------------------------------------------------------


def decimal_text(value, places):
    """value (a Fraction) rounded half up (away from zero) to places decimals."""
    value = Fraction(value)
    scaled = value * 10**places
    magnitude = abs(scaled)
    rounded = (magnitude.numerator * 2 + magnitude.denominator) // (2 * magnitude.denominator)
    if scaled < 0 and rounded != 0:
        rounded = -rounded
    sign = "-" if rounded < 0 else ""
    digits = str(abs(rounded)).rjust(places + 1, "0")
    if places == 0:
        return sign + digits
    return sign + digits[:-places] + "." + digits[-places:]


# --- value lists -----------------------------------------------------------------------------

R40 = ["1.00", "1.06", "1.12", "1.18", "1.25", "1.32", "1.40", "1.50", "1.60", "1.70",
       "1.80", "1.90", "2.00", "2.12", "2.24", "2.36", "2.50", "2.65", "2.80", "3.00",
       "3.15", "3.35", "3.55", "3.75", "4.00", "4.25", "4.50", "4.75", "5.00", "5.30",
       "5.60", "6.00", "6.30", "6.70", "7.10", "7.50", "8.00", "8.50", "9.00", "9.50"]

Q_VALUES = ["0.10", "0.11", "0.12", "0.14", "0.16", "0.18", "0.20", "0.22", "0.25", "0.28",
            "0.32", "0.35", "0.40", "0.45", "0.50", "0.56", "0.63", "0.70", "0.80", "0.90",
            "1.00", "1.10", "1.25", "1.40", "1.60", "1.80", "2.00", "2.20", "2.50", "2.80",
            "3.20", "3.50", "4.00", "4.50", "5.00", "5.60", "6.30", "7.00", "8.00", "9.00",
            "10.00"]

RATIOS = ["1", "1.1", "1.3", "1.4", "1.7", "2", "2.5", "3.3", "5", "10", "100"]
INVERSE_RATIOS = ["1", "0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.2", "0.1", "0"]


def value_list(name, labels, single_label, rows):
    """rows: (device value, [(column, text), ...]) in file order."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<paramList>",
             "    <paramName>%s</paramName>" % name, "    <uofLabels>"]
    if single_label:
        lines.append("        <uofLabel>%s</uofLabel>" % labels[0])
    else:
        for label in labels:
            lines.append("        <uofLabel>")
            lines.append("            <labelValue>%s</labelValue>" % label)
            lines.append("        </uofLabel>")
    lines.append("    </uofLabels>")
    for device, columns in rows:
        lines.append("    <paramValue>")
        lines.append("        <deviceValue>%d</deviceValue>" % device)
        for column, text in columns:
            lines.append("        <%s>%s</%s>" % (column, text, column))
        lines.append("    </paramValue>")
    lines.append("</paramList>")
    return "\n".join(lines) + "\n"


def value_lists():
    lists = {}
    lists["gainList.xml"] = value_list("gain", ["dB"], True, [
        (d, [("displayValue", decimal_text(Fraction(-18) + Fraction(d, 2), 2))])
        for d in range(73)])

    # The R40 preferred numbers from 20 Hz to 20 kHz.
    frequencies = [Fraction(step) * decade for decade in (10, 100, 1000, 10000) for step in R40]
    frequencies = [f for f in frequencies if 20 <= f <= 20000]
    lists["frequencyList.xml"] = value_list("frequency", ["Hz"], True, [
        (d, [("displayValue", decimal_text(f, 2))]) for d, f in enumerate(frequencies)])

    lists["qList.xml"] = value_list("threshold", [""], True, [
        (40 - i, [("displayValue", q)]) for i, q in enumerate(Q_VALUES)])

    rows = []
    for d in range(2281):
        time = Fraction(d, 12)
        metres = time * Fraction(34, 100)
        feet = metres / Fraction(3048, 10000)
        rows.append((d, [("timeValue", decimal_text(time, 2)),
                         ("meterValue", decimal_text(metres, 2)),
                         ("feetValue", decimal_text(feet, 2))]))
    lists["delayList.xml"] = value_list("delay", ["ms", "m", "ft"], False, rows)

    lists["thresholdList.xml"] = value_list("threshold", ["dB"], False, [
        (d, [("displayValue", decimal_text(Fraction(-60) + Fraction(d, 2), 1))])
        for d in range(121)])

    lists["compressionRatio.xml"] = value_list("cr", [":1"], False, [
        (d, [("compressionRatio", decimal_text(Fraction(RATIOS[d]), 2)),
             ("inverseCompressionRatio", decimal_text(Fraction(INVERSE_RATIOS[d]), 2))])
        for d in range(11)])
    assert len(frequencies) == 121 and frequencies[0] == 20 and frequencies[-1] == 20000
    return lists


# --- speaker data ----------------------------------------------------------------------------

# Invented names of the nine speaker ranges, by family letter.
FAMILY_NAMES = {
    "A": "AVELO", "B": "BRENTA", "C": "CALDRA", "D": "DUNMER", "E": "ESKARA",
    "F": "FOLVEN", "H": "HALMIR", "K": "KESTRO", "L": "LUVARO",
}
PASS_SIZES = ["5", "8", "10", "12", "15"]
SUB_SIZES = ["S12", "S15", "S18"]
PASS_MODE_NAMES = ["Standard", "Monitor", "Near Field", "Long Throw", "Install"]
SUB_MODE_NAMES = ["Standard", "Cardioid", "Infra"]
# A mode whose name is a single blank: the views hide such a name.
BLANK_MODE = "LB1"

PASS_LOW_CUTS = [40, 50, 60, 70, 80, 90, 100, 120]
SUB_RANGES = [(40, 85), (40, 100), (35, 120), (30, 90), (45, 150), (50, 200)]
# Variants per mode, cycled over the modes in table order and then trimmed to the total.
VARIANT_PATTERN = [3, 4, 2, 3, 5, 1, 3, 4, 2, 6, 3, 2, 3]
VARIANT_TOTAL = 283


def read_preset_table(path):
    presets = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2 or fields[1] not in ("PASS", "SUB"):
                raise SystemExit("%s:%d: malformed line" % (path, number))
            presets.append((fields[0], fields[1]))
    return presets


def speaker_families(presets):
    """families: [(id, name, [(cab id, name, kind, [(mode id, name, [(var, name, min, max)])])])]"""
    cabinets = {}
    order = []
    for mode_id, kind in presets:
        cab_id = mode_id[:2]
        if cab_id not in cabinets:
            cabinets[cab_id] = (kind, [])
            order.append(cab_id)
        if cabinets[cab_id][0] != kind:
            raise SystemExit("cabinet %s mixes PASS and SUB presets" % cab_id)
        cabinets[cab_id][1].append(mode_id)

    generic = [mode for mode, _ in presets if mode[0] in "XY"]
    if sorted(generic) != ["XX0", "YY0"]:
        raise SystemExit("the table must hold XX0 and YY0 as its only X and Y presets")

    others = [m for m, _ in presets if m[0] not in "XY"]
    counts = [VARIANT_PATTERN[i % len(VARIANT_PATTERN)] for i in range(len(others))]
    excess = sum(counts) - (VARIANT_TOTAL - 2)
    i = len(counts) - 1
    while excess != 0:
        if excess > 0 and counts[i] > 1:
            counts[i] -= 1
            excess -= 1
        elif excess < 0 and counts[i] < 6:
            counts[i] += 1
            excess += 1
        i = (i - 1) % len(counts)
    variant_counts = dict(zip(others, counts))

    families = []
    letters = sorted({cab[0] for cab in order if cab[0] not in "XY"})
    families.append(("X", "FLAT", [("XX", "FLAT", "PASS",
                                     [("XX0", "Flat", [(0, "No EQ", 0, 20000)])])]))
    for letter in letters:
        if letter not in FAMILY_NAMES:
            raise SystemExit("family %s has no name" % letter)
        family_name = FAMILY_NAMES[letter]
        title = family_name.capitalize()
        cabs = []
        pass_index = sub_index = 0
        for cab_id in sorted(c for c in order if c[0] == letter):
            kind, modes = cabinets[cab_id]
            if kind == "PASS":
                cab_name = "%s %s" % (title, PASS_SIZES[pass_index % len(PASS_SIZES)])
                pass_index += 1
            else:
                cab_name = "%s %s" % (title, SUB_SIZES[sub_index % len(SUB_SIZES)])
                sub_index += 1
            mode_entries = []
            for mode_id in sorted(modes):
                digit = int(mode_id[2])
                names = PASS_MODE_NAMES if kind == "PASS" else SUB_MODE_NAMES
                mode_name = " " if mode_id == BLANK_MODE else names[digit % len(names)]
                variants = []
                count = variant_counts[mode_id]
                for v in range(count):
                    if kind == "PASS":
                        low = PASS_LOW_CUTS[(v + digit) % len(PASS_LOW_CUTS)]
                        variants.append((v, "%d-20k" % low, low, 20000))
                    else:
                        low, high = SUB_RANGES[(v + digit) % len(SUB_RANGES)]
                        variants.append((v, "%d-%d" % (low, high), low, high))
                mode_entries.append((mode_id, mode_name, variants))
            cabs.append((cab_id, cab_name, kind, mode_entries))
        families.append((letter, family_name, cabs))
    families.append(("Y", "STD SUB", [("YY", "Standard Sub", "SUB",
                                        [("YY0", "Standard Sub", [(0, "40-85", 40, 85)])])]))
    if BLANK_MODE not in variant_counts:
        raise SystemExit("the blank-named mode %s is not in the table" % BLANK_MODE)
    return families


def presets_xml(families):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<families>"]

    def add(depth, text):
        out.append("    " * depth + text)

    for family_id, family_name, cabs in families:
        add(1, "<family>")
        add(2, "<id>%s</id>" % family_id)
        add(2, "<name>%s</name>" % family_name)
        add(2, "<cabs>")
        for cab_id, cab_name, kind, modes in cabs:
            add(3, "<cab>")
            add(4, "<id>%s</id>" % cab_id)
            add(4, "<name>%s</name>" % cab_name)
            add(4, "<type>%s</type>" % kind)
            add(4, "<modes>")
            for mode_id, mode_name, variants in modes:
                add(5, "<mode>")
                add(6, "<id>%s</id>" % mode_id)
                add(6, "<name>%s</name>" % mode_name)
                add(6, "<vars>")
                for var_id, var_name, low, high in variants:
                    add(7, "<var>")
                    add(8, "<id>%d</id>" % var_id)
                    add(8, "<name>%s</name>" % var_name)
                    add(8, "<minFr>%d</minFr>" % low)
                    add(8, "<maxFr>%d</maxFr>" % high)
                    add(7, "</var>")
                add(6, "</vars>")
                add(5, "</mode>")
            add(4, "</modes>")
            add(3, "</cab>")
        add(2, "</cabs>")
        add(1, "</family>")
    out.append("</families>")
    return "\n".join(out) + "\n"


# --- bundles ---------------------------------------------------------------------------------


def qrc(files, prefix="/"):
    lines = ["<!DOCTYPE RCC><RCC version=\"1.0\">", "<qresource prefix=\"%s\">" % prefix]
    lines += ["    <file>%s</file>" % f for f in files]
    lines += ["</qresource>", "</RCC>"]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=None,
                        help="preset table (default: the one of this script's tree)")
    args = parser.parse_args()

    table = args.table or os.path.join(os.path.dirname(here), PRESET_TABLE)
    writer = Writer(args.root)

    xml_files = []
    for name, text in value_lists().items():
        writer.write("%s/xml/%s" % (RESOURCES, name), text)
        xml_files.append("xml/" + name)
    families = speaker_families(read_preset_table(table))
    writer.write(RESOURCES + "/xml/presets.xml", presets_xml(families))
    xml_files.append("xml/presets.xml")

    cabinets = [(cab_id, kind) for _, _, cabs in families for cab_id, _, kind, _ in cabs]
    art = pictures.Pictures(cabinets)
    for relative, text in art.svgs():
        writer.write(RESOURCES + "/" + relative, text)
    render_lines = []
    for drawing, text, output, sizes in art.drawings():
        writer.write(DRAWINGS + "/" + drawing, text)
        render_lines.append("%s %s %s" % (drawing, RESOURCES + "/" + output,
                                          ",".join("%dx%d" % s for s in sizes)))
    writer.write(DRAWINGS + "/render.txt",
                 "# drawing, output under the source root, sizes (an .ico holds them all)\n"
                 + "\n".join(render_lines) + "\n")

    image_files = sorted(f for f in art.bundle_files() if not f.startswith("images/Presenter/"))
    tutorial_files = [f for f in art.bundle_files() if f.startswith("images/Presenter/")]
    writer.write(RESOURCES + "/QuilImages.qrc", qrc(image_files))
    writer.write(RESOURCES + "/QuilXml.qrc", qrc(xml_files))
    writer.write(RESOURCES + "/QuilTutorial.qrc", qrc(tutorial_files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
