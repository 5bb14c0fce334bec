#!/usr/bin/env python3
"""Writes RVCommon's protocol tables: the binary protocol's key constants and command descriptors
(rvcommon/Protocol/RVPWXTables.cpp), and the simple-subscription catalogue with the text-protocol
name tables (rvcommon/Protocol/RVSubscriptionsTables.cpp).

    generate_protocol_tables.py [--root DIR]

DIR is the source tree to write into (default: the tree holding this script). The fixed data is
written out below as it stands; what follows from a rule (the key texts, the per-channel, per-input
and per-band items, byte runs, one family's records from its parameter lists, the skip links, the
hashes and the length-sorted order) is computed here, so the output holds every record literally.
The same data always gives the same bytes.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

PROTOCOL_DIR = "rvcommon/Protocol"
HEADER_NOTE = (
    "// Written by tools/generate_protocol_tables.py: edit the generator, not this file.\n")


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(text.encode("utf-8"))


def cpp_string(text):
    assert all(32 <= ord(c) < 127 and c not in '"\\' for c in text), text
    return 'QStringLiteral("%s")' % text


def qstring_less_key(text):
    """QString's operator< compares UTF-16 code units."""
    return text.encode("utf-16-be")


# --- binary protocol vocabulary --------------------------------------------------------------

# (name, opcode), in opcode order.
OPCODE_COMMANDS = [
    ("KVB_null_command", 0),
    ("KVB_read_LCD", 1),
    ("KVB_bulk_globalsettings", 3),
    ("KVB_set_mutestatus", 7),
    ("KVB_load_revision", 8),
    ("KVB_read_cab_names", 9),
    ("KVB_set_standby", 10),
    ("KVB_bulk_settings2", 11),
    ("KVB_read_cabinet_xo_mode_list", 12),
    ("KVB_read_recall_custom", 13),
    ("KVB_identify", 15),
    ("KVB_read_write_protect", 16),
    ("KVB_eq_settings", 24),
    ("KVB_read_store_scene", 25),
    ("KVB_security", 26),
    ("KVB_save_recall_scene", 27),
    ("KVB_read_recall_setup_1", 28),
    ("KVB_read_recall_setup_2", 29),
    ("KVB_read_series_cabinet_list", 30),
]

DIRECT_COMMANDS = ["Amp_status", "Debug", "Leds", "Sense_Info", "VU_meters"]

OPCODE_INFO_KEYS = [
    # KVB_read_LCD
    "LCDPartToRead", "LCD",
    # KVB_bulk_globalsettings
    "None", "Reserved", "SecurityStatus", "GPIOMode", "SceneNumber",
    # KVB_load_revision
    "MainOrBoot",
    # KVB_bulk_settings2
    "DelayChPattern", "SetupNumber", "DelayAddChPattern",
    # KVB_read_cabinet_xo_mode_list
    "CabinetXOModeRead", "CabinetModeDescriptorRead", "XOModeDescriptorRead", "CabinetXONameRead",
    "XOModeCount",
    # KVB_read_recall_custom
    "DescriptorChPattern", "XODescriptorChPattern",
    # KVB_read_write_protect
    "ProtectTypeR", "ProtectChNumR", "ProtectStatus", "ProtectThreshold", "ProtectGain",
    "ProtectAttack", "ProtectRelease", "ProtectChNumW", "ProtectTypeW",
    # KVB_eq_settings
    "EqNotOnlyOnRead", "EqChNumberRead", "EqOn", "EqTypeBandPattern", "EqOnBandPattern",
    "EqUsedBandPattern", "EqFreqBandPattern", "EqGainBandPattern", "EqQBandPattern",
    "EqChNumberWrite", "EqNotOnlyOnWrite",
    # KVB_read_store_scene
    "SceneParamCopy", "ScenePartCopy", "SceneDataCopy", "SceneChecksumCopy", "TarvoSettingsRev",
    "SceneMaxPartCopy", "SceneParamPaste", "ScenePartPaste", "SceneDataPaste",
    "SceneChecksumPaste", "Zero", "SceneNextPartPaste",
    # KVB_save_recall_scene
    "SceneParamRead", "SceneFamily", "SceneStatus", "SceneNameRead", "SceneBridgeMode",
    "SceneDescriptorChPattern", "SceneXODescriptorChPattern", "SceneParamSave", "SceneNameSave",
    # KVB_read_recall_setup_1 and KVB_read_recall_setup_2
    "SetupParamPattern", "SetupFamily", "SetupName", "SetupNumberPattern",
    # KVB_read_series_cabinet_list
    "CabinetSeriesParam", "CabinetSeriesDescriptor", "CabinetSeriesName", "CabinetSeriesCount",
]

DIRECT_INFO_KEYS = [
    "BridgePattern", "AmpVCA", "DspOutLevel", "SpeakerVCA", "VcaInterTrigger", "VcaPhysioTrigger",
    "VcaPkLim1Trigger", "VcaPkLim2Trigger", "VcaTemp2Trigger", "VcaTempTrigger", "VceqPattern",
    "VceqTemp",
]


def key_text(name):
    """An info key's text from its constant's name."""
    if name.endswith("Pattern"):
        name = name[: -len("Pattern")] + "%1"
    if len(name) >= 2 and name[0].isupper() and name[1].isupper():
        return name
    return name[0].lower() + name[1:]


def filled(name, number):
    return key_text(name).replace("%1", str(number))


# --- binary protocol command descriptors -----------------------------------------------------


class Item:
    def __init__(self, key, fields, param=False, mark=False):
        assert fields
        self.key = key
        self.fields = fields
        self.param = param
        self.mark = mark


def field(word, first, count):
    assert 0 <= first <= 15 and 1 <= count <= 16 and first + count <= 16
    return (word, first, count)


def bytes_low(a, b):
    return [field(w, s, 8) for w in range(a, b + 1) for s in (0, 8)]


def bytes_high(a, b):
    return [field(w, s, 8) for w in range(a, b + 1) for s in (8, 0)]


def words(a, b):
    return [field(w, 0, 16) for w in range(a, b + 1)]


CHANNELS = range(1, 5)
BANDS = range(1, 9)


def t(n):
    return (n - 1) // 2


def o(n):
    return 0 if n % 2 == 1 else 8


def ch(n, key):
    return "channels.%d.%s" % (n, key)


def direct_commands():
    """name -> (flag, interval, items)."""
    amp_status = []
    for n in CHANNELS:
        w, b = 156 + t(n), o(n)
        amp_status += [
            Item(ch(n, "supOvertemp"), [field(w, b, 1)], param=True),
            Item(ch(n, "supMainsError"), [field(w, b + 1, 1)], param=True),
            Item(ch(n, "supOnOffStatus"), [field(w, b + 2, 1)], param=True),
            Item(ch(n, "supStartingStatus"), [field(w, b + 3, 1)], param=True),
            Item(ch(n, "supOutVoltageError"), [field(w, b + 4, 1)], param=True),
            Item(ch(n, "ampDCOutAlert"), [field(w, b + 5, 1)], param=True),
            Item(ch(n, "ampOvertemp"), [field(w, b + 6, 2)], param=True),
            Item(ch(n, "lowLoadAlert"), [field(154, 2 * n - 2, 1)], param=True),
            Item(ch(n, "highLoadAlert"), [field(154, 2 * n - 1, 1)], param=True),
            Item(ch(n, "mute"), [field(154, 11 + n, 1)], param=True),
        ]
    for key, f in [
        ("limitingOutput", field(154, 8, 1)),
        ("mutingOutput", field(154, 9, 1)),
        ("standBy", field(154, 10, 1)),
        ("overmute", field(154, 11, 1)),
        ("power", field(153, 12, 1)),
        ("revision", field(155, 4, 4)),
        ("gpioStatus", field(155, 8, 8)),
        ("setupNumber", field(158, 0, 9)),
        ("sceneNumber", field(158, 11, 5)),
        ("deviceID", field(192, 0, 12)),
        ("digitalSync", field(194, 8, 4)),
    ]:
        amp_status.append(Item(key, [f], param=True))

    debug = [Item(key, words(word, word)) for key, word in [
        ("dspOutLevel", 134), ("vceq1", 135), ("vceq2", 136), ("vceq3", 137), ("vceqTemp", 138),
        ("speakerVCA", 139), ("vcaTempTrigger", 140), ("vcaInterTrigger", 141),
        ("vcaPhysioTrigger", 142), ("vcaTemp2Trigger", 143), ("vcaPkLim1Trigger", 144),
        ("vcaPkLim2Trigger", 145), ("ampVCA", 146),
    ]]

    leds = []
    for n in CHANNELS:
        leds += [
            Item(ch(n, "sense"), [field(153, n - 1, 1)], param=True),
            Item(ch(n, "protect"), [field(153, n + 3, 1)], param=True),
            Item(ch(n, "peak"), [field(153, n + 7, 1)], param=True),
        ]
    leds.append(Item("ampProtect", [field(153, 14, 1)], param=True))

    sense_info = [
        Item("mainsAVoltage", [field(128, 0, 16)], param=True),
        Item("mainsBVoltage", [field(129, 0, 16)], param=True),
    ]
    for n in CHANNELS:
        sense_info += [
            Item(ch(n, "supVoltage"), [field(130 + t(n), o(n), 8)], param=True),
            Item(ch(n, "ampTemp"), [field(132 + t(n), o(n), 8)], param=True),
            Item(ch(n, "avgOutputCurrent"), [field(135 + n, 0, 16)], param=True),
        ]

    vu_meters = []
    for n in range(1, 9):
        vu_meters.append(Item("inputs.%d.level" % n,
                              [field(148 + (n - 1) // 4, 4 * ((n - 1) % 4), 4)], param=True))
    for n in CHANNELS:
        vu_meters += [
            Item(ch(n, "outVoltage"), [field(150 + t(n), o(n) // 2, 4)], param=True),
            Item(ch(n, "outCurrent"), [field(150 + t(n), 8 + o(n) // 2, 4)], param=True),
        ]

    return {
        "Amp_status": (False, 0.5, amp_status),
        "Debug": (True, 0.04, debug),
        "Leds": (False, 0.1, leds),
        "Sense_Info": (False, 1.0, sense_info),
        "VU_meters": (False, 0.04, vu_meters),
    }


def opcode_commands():
    """name -> (flagA, flagB, interval, readRequest, readReply, writeRequest, writeReply)."""
    commands = {}

    def add(name, interval, read_request=(), read_reply=(), write_request=(), write_reply=(),
            flag_a=False, flag_b=False):
        commands[name] = (flag_a, flag_b, interval, list(read_request), list(read_reply),
                          list(write_request), list(write_reply))

    add("KVB_null_command", 0.5, flag_a=True, flag_b=True)

    add("KVB_read_LCD", 1000.0,
        read_request=[Item("LCDPartToRead", [field(159, 0, 8)])],
        read_reply=[Item("LCD", bytes_low(160, 175))])

    global_none = Item("none", words(160, 163))
    global_reserved = Item("reserved", words(164, 167))
    global_security = Item("securityStatus", [field(168, 8, 8)])
    global_delay_unit = Item("delayUnit", [field(169, 8, 8)], param=True)
    global_gpio_mode = Item("gpioMode", [field(170, 8, 8)], param=True)
    add("KVB_bulk_globalsettings", 2.0,
        read_reply=[
            global_none, global_reserved, global_security,
            Item("GPIOMode", [field(170, 8, 8)]),
            Item("analogFallback", [field(171, 8, 1)], param=True),
            global_delay_unit,
        ],
        write_request=[
            Item("passwordNew", bytes_low(160, 163), param=True),
            Item("password", bytes_low(164, 167), param=True),
            Item("sceneNumber", [field(168, 0, 8)], param=True, mark=True),
            global_security,
        ] + [Item(ch(n, "mute"), [field(169, n - 1, 1)], param=True) for n in CHANNELS] + [
            global_delay_unit, global_gpio_mode,
        ],
        write_reply=[global_none, global_reserved, global_security, global_delay_unit,
                     global_gpio_mode])

    add("KVB_set_mutestatus", 1.0,
        write_request=[Item(ch(n, "mute"), [field(159, n - 1, 1)], param=True) for n in CHANNELS]
        + [Item("overmute", [field(159, 4, 1)], param=True)])

    add("KVB_load_revision", 5.0,
        read_request=[Item("mainOrBoot", [field(159, 0, 8)])],
        read_reply=[Item("load", bytes_low(160, 163), param=True)])

    add("KVB_read_cab_names", 1.0,
        read_reply=[Item(ch(n, "cab"), bytes_high(172 - 3 * n, 174 - 3 * n), param=True)
                    for n in CHANNELS])

    add("KVB_set_standby", 5.0, flag_a=True,
        write_request=[Item("standBy", [field(159, 0, 8)], param=True)])

    def settings2(setup_param, setup_mark):
        items = [Item(filled("DelayChPattern", n), [field(159 + n, 0, 16)]) for n in CHANNELS]
        for key, base in [("gain", 164), ("shelf", 166), ("inpatch", 168), ("volume", 170),
                          ("headroom", 173)]:
            # Odd channels take the high byte of the shared word, even channels the low byte.
            items += [Item(ch(n, key), [field(base + t(n), 8 - o(n), 8)], param=True)
                      for n in CHANNELS]
        items.append(Item("setupNumber", [field(172, 0, 16)], param=setup_param, mark=setup_mark))
        items += [Item(filled("DelayAddChPattern", n), [field(175, 2 * n - 2, 2)])
                  for n in CHANNELS]
        return items

    add("KVB_bulk_settings2", 1.0,
        read_reply=settings2(False, True),
        write_request=settings2(True, False),
        write_reply=settings2(True, False))

    xo_request = [
        Item("cabinetXOModeRead", [field(159, 0, 1)]),
        Item("cabinetModeDescriptorRead", [field(160, 8, 8), field(160, 0, 8), field(161, 8, 8)]),
        Item("XOModeDescriptorRead", [field(161, 0, 8)]),
    ]
    add("KVB_read_cabinet_xo_mode_list", 1.0,
        read_request=xo_request,
        read_reply=xo_request + [
            Item("cabinetXONameRead", bytes_high(162, 169)),
            Item("XOModeCount", [field(170, 0, 8)]),
        ])

    custom = [Item("bridgeMode", [field(159, 0, 8)], param=True)]
    for n in CHANNELS:
        w = 158 + 2 * n
        custom += [
            Item(filled("DescriptorChPattern", n), [field(w, 8, 8), field(w, 0, 8),
                                                     field(w + 1, 8, 8)]),
            Item(filled("XODescriptorChPattern", n), [field(w + 1, 0, 8)]),
        ]
    add("KVB_read_recall_custom", 1.0, read_reply=custom, write_request=custom,
        write_reply=custom)

    identify = [Item(ch(n, "identifying"), [field(159, n - 1, 1)], param=True) for n in CHANNELS]
    add("KVB_identify", 1.0, read_reply=identify, write_request=identify, write_reply=identify)

    def three_bytes(word):
        return [field(word, 0, 8), field(word, 8, 8), field(word + 1, 0, 8)]

    protect = [
        Item("protectStatus", [field(160, 0, 8)]),
        Item("protectThreshold", three_bytes(161)),
        Item("protectGain", three_bytes(163)),
        Item("protectAttack", three_bytes(165)),
        Item("protectRelease", three_bytes(167)),
    ]
    add("KVB_read_write_protect", 1.0,
        read_request=[Item("protectTypeR", [field(159, 2, 3)]),
                      Item("protectChNumR", [field(159, 0, 2)])],
        read_reply=protect,
        write_request=[Item("protectChNumW", [field(159, 0, 2)]),
                       Item("protectTypeW", [field(159, 2, 3)])] + protect,
        write_reply=protect)

    bands = []
    for n in BANDS:
        w = 158 + 2 * n
        bands += [
            Item(filled("EqTypeBandPattern", n), [field(w, 0, 4)]),
            Item(filled("EqOnBandPattern", n), [field(w, 6, 1)]),
            Item(filled("EqUsedBandPattern", n), [field(w, 7, 1)]),
            Item(filled("EqFreqBandPattern", n), [field(w, 8, 8)]),
            Item(filled("EqGainBandPattern", n), [field(w + 1, 0, 8)]),
            Item(filled("EqQBandPattern", n), [field(w + 1, 8, 8)]),
        ]
    eq_on = Item("eqOn", [field(159, 6, 1)])
    eq_write = [Item("eqChNumberWrite", [field(159, 0, 4)]), eq_on,
                Item("eqNotOnlyOnWrite", [field(159, 7, 1)])] + bands
    add("KVB_eq_settings", 0.5,
        read_request=[Item("eqNotOnlyOnRead", [field(159, 7, 1)]),
                      Item("eqChNumberRead", [field(159, 0, 4)])],
        read_reply=[Item("eqChNumberRead", [field(159, 0, 4)]), eq_on,
                    Item("eqNotOnlyOnRead", [field(159, 7, 1)])] + bands,
        write_request=eq_write,
        write_reply=eq_write)

    paste = [
        Item("sceneParamPaste", [field(159, 0, 8)]),
        Item("scenePartPaste", [field(160, 0, 8)]),
        Item("sceneDataPaste", bytes_high(161, 172)),
        Item("sceneChecksumPaste", [field(173, 0, 16)]),
    ]
    add("KVB_read_store_scene", 1.0,
        read_request=[Item("sceneParamCopy", [field(159, 0, 8)]),
                      Item("scenePartCopy", [field(160, 0, 8)])],
        read_reply=[
            Item("sceneParamCopy", [field(159, 0, 8)]),
            Item("scenePartCopy", [field(160, 0, 8)]),
            Item("sceneDataCopy", bytes_high(161, 172)),
            Item("sceneChecksumCopy", [field(173, 0, 16)]),
            Item("tarvoSettingsRev", [field(174, 0, 16)]),
            Item("sceneMaxPartCopy", [field(175, 0, 8)]),
        ],
        write_request=paste + [Item("zero", words(174, 175))],
        write_reply=paste + [Item("tarvoSettingsRev", [field(174, 0, 16)]),
                             Item("sceneNextPartPaste", [field(175, 0, 16)])])

    add("KVB_security", 1.0,
        write_request=[
            Item("securityStatus", [field(159, 0, 8)]),
            Item("passwordNew", bytes_low(160, 163), param=True),
            Item("password", bytes_low(164, 167), param=True),
        ],
        write_reply=[Item("securityStatus", [field(159, 0, 8)])])

    scene_read = [
        Item("sceneParamRead", [field(159, 0, 8)]),
        Item("sceneFamily", [field(160, 0, 8)]),
        Item("sceneStatus", [field(160, 8, 1)]),
        Item("sceneNameRead", bytes_low(161, 165)),
        Item("sceneBridgeMode", [field(166, 0, 8)]),
    ]
    for n in CHANNELS:
        w = 165 + 2 * n
        scene_read += [
            Item(filled("SceneDescriptorChPattern", n), [field(w, 8, 8), field(w, 0, 8),
                                                          field(w + 1, 8, 8)]),
            Item(filled("SceneXODescriptorChPattern", n), [field(w + 1, 0, 8)]),
        ]
    add("KVB_save_recall_scene", 1.0,
        read_request=[Item("sceneParamRead", [field(159, 0, 8)])],
        read_reply=scene_read,
        write_request=[Item("sceneParamSave", [field(159, 0, 8)]),
                       Item("reserved", [field(160, 0, 16)]),
                       Item("sceneNameSave", bytes_low(161, 165))],
        write_reply=[Item("sceneParamSave", [field(159, 0, 8)]),
                     Item("sceneFamily", [field(160, 0, 8)]),
                     Item("sceneNameSave", bytes_low(161, 165))])

    for k in (1, 2):
        add("KVB_read_recall_setup_%d" % k, 1.0,
            read_request=[Item(filled("SetupParamPattern", k), [field(159, 0, 8)])],
            read_reply=[Item("setupFamily", [field(159, 0, 8)]),
                        Item("setupName", bytes_low(160, 175))],
            write_request=[Item(filled("SetupNumberPattern", k), [field(159, 0, 8)])],
            write_reply=[Item("setupFamily", [field(159, 0, 8)])])

    add("KVB_read_series_cabinet_list", 1.0,
        read_request=[Item("cabinetSeriesParam", [field(159, 0, 8)])],
        read_reply=[
            Item("cabinetSeriesParam", [field(159, 0, 8)]),
            Item("cabinetSeriesDescriptor", [field(160, 8, 8), field(160, 0, 8)]),
            Item("cabinetSeriesName", bytes_high(161, 167)),
            Item("cabinetSeriesCount", [field(168, 0, 8)]),
        ])

    return commands


PWX_COUNTS = {
    "KVB_null_command": (0, 0, 0, 0),
    "KVB_read_LCD": (1, 1, 0, 0),
    "KVB_bulk_globalsettings": (0, 6, 10, 5),
    "KVB_set_mutestatus": (0, 0, 5, 0),
    "KVB_load_revision": (1, 1, 0, 0),
    "KVB_read_cab_names": (0, 4, 0, 0),
    "KVB_set_standby": (0, 0, 1, 0),
    "KVB_bulk_settings2": (0, 29, 29, 29),
    "KVB_read_cabinet_xo_mode_list": (3, 5, 0, 0),
    "KVB_read_recall_custom": (0, 9, 9, 9),
    "KVB_identify": (0, 4, 4, 4),
    "KVB_read_write_protect": (2, 5, 7, 5),
    "KVB_eq_settings": (2, 51, 51, 51),
    "KVB_read_store_scene": (2, 6, 5, 6),
    "KVB_security": (0, 0, 3, 1),
    "KVB_save_recall_scene": (1, 13, 3, 3),
    "KVB_read_recall_setup_1": (1, 2, 1, 1),
    "KVB_read_recall_setup_2": (1, 2, 1, 1),
    "KVB_read_series_cabinet_list": (1, 4, 0, 0),
}


def check_pwx(direct, opcode):
    texts = {}
    for namespace in (OPCODE_INFO_KEYS, DIRECT_INFO_KEYS):
        for name in namespace:
            assert key_text(name) not in texts, name
            texts[key_text(name)] = name
    protocol_keys = set()
    for name in OPCODE_INFO_KEYS + DIRECT_INFO_KEYS:
        text = key_text(name)
        if "%1" in text:
            protocol_keys.update(text.replace("%1", str(n)) for n in range(1, 9))
        else:
            protocol_keys.add(text)

    def check_map(items):
        keys = [item.key for item in items]
        assert len(keys) == len(set(keys)), keys
        for item in items:
            if not item.param:
                assert item.key in protocol_keys, item.key
        return len(items)

    assert [c for c in direct] == DIRECT_COMMANDS
    assert sum(check_map(items) for _, _, items in direct.values()) == 107
    assert [len(direct[c][2]) for c in DIRECT_COMMANDS] == [51, 13, 13, 14, 16]
    total = 0
    assert sorted(opcode) == sorted(name for name, _ in OPCODE_COMMANDS)
    for name, counts in PWX_COUNTS.items():
        maps = opcode[name][3:]
        assert tuple(check_map(items) for items in maps) == counts, name
        total += sum(counts)
    assert total == 401
    marks = [(name, index, item.key) for name, descr in opcode.items()
             for index, items in enumerate(descr[3:]) for item in items if item.mark]
    assert marks == [("KVB_bulk_globalsettings", 2, "sceneNumber"),
                     ("KVB_bulk_settings2", 1, "setupNumber")], marks


def double_text(value):
    return repr(float(value))


def info_map_text(items, indent):
    pad = " " * indent
    lines = []
    for item in sorted(items, key=lambda i: qstring_less_key(i.key)):
        fields = ["{%d, %d, %d}" % f for f in item.fields]
        head = "%s{%s, {%s, %s, {" % (
            pad, cpp_string(item.key), "true" if item.param else "false",
            "true" if item.mark else "false")
        line = head + ", ".join(fields) + "}}},"
        if len(line) <= 100:
            lines.append(line)
            continue
        # Long runs of bytes: six fields a line.
        lines.append(head)
        for start in range(0, len(fields), 6):
            lines.append(pad + "    " + ", ".join(fields[start:start + 6]) + ",")
        lines.append(pad + "}}},")
    return "\n".join(lines)


def pwx_tables_cpp():
    direct = direct_commands()
    opcode = opcode_commands()
    check_pwx(direct, opcode)

    out = [HEADER_NOTE, """
// The key constants and the two command tables, built at load in this order after the empty
// descriptor. They share this file because C++ orders dynamic initialisation within one
// translation unit only. Every text is a literal: nothing here allocates at load.

#include "RVPWXConstants.h"
#include "RVPWXConstants_p.h"

using namespace RVFamilyUtils;

namespace RVPWXConstants {

const RVPWXInfoDescr kRVPWXEmptyInfoDescr = {false, false, {}};
"""]

    def constants(namespace, names, text):
        out.append("\nnamespace %s {\n" % namespace)
        for name in names:
            out.append("const QString %s = %s;\n" % (name, cpp_string(text(name))))
        out.append("} // namespace %s\n" % namespace)

    constants("PWXDirectCommandName", DIRECT_COMMANDS, lambda n: n)
    constants("PWXOpcodeCommandName", [n for n, _ in OPCODE_COMMANDS], lambda n: n)
    constants("PWXDirectInfoKey", DIRECT_INFO_KEYS, key_text)
    constants("PWXOpcodeInfoKey", OPCODE_INFO_KEYS, key_text)

    out.append("\nconst QMap<RVDeviceFamily, RVPWXDirectCommandDescrMap> kRVPWXDirectCommandDescrs"
               " = {\n    {RVFamilyTarvo, {\n")
    for name in DIRECT_COMMANDS:
        flag, interval, items = direct[name]
        out.append("        {%s, {%s, %s, {\n%s\n        }}},\n" % (
            cpp_string(name), "true" if flag else "false", double_text(interval),
            info_map_text(items, 12)))
    out.append("    }},\n};\n")

    out.append("\nconst QMap<RVDeviceFamily, RVPWXOpcodeCommandDescrMap> kRVPWXOpcodeCommandDescrs"
               " = {\n    {RVFamilyTarvo, {\n")
    for name, number in OPCODE_COMMANDS:
        flag_a, flag_b, interval, *maps = opcode[name]
        out.append("        {%s, {%d, %s, %s, %s,\n" % (
            cpp_string(name), number, "true" if flag_a else "false",
            "true" if flag_b else "false", double_text(interval)))
        parts = []
        for items in maps:
            if items:
                parts.append("            {\n%s\n            }" % info_map_text(items, 16))
            else:
                parts.append("            {}")
        out.append(",\n".join(parts) + "}},\n")
    out.append("    }},\n};\n\n} // namespace RVPWXConstants\n")
    return "".join(out)


# --- simple-subscription catalogue -----------------------------------------------------------

STATE_0, STATE_04, STATE_10, STATE_18, STATE_1C, STATE_3C = 0, 0x04, 0x10, 0x18, 0x1C, 0x3C

# (proxy type, parameter, slot 1 (verb, item, argument), slot 2 item or None, state mask).
TARVO_ROWS = [
    ("Device", "GPIOMode", ("rv", "KVB_bulk_globalsettings"), "KVB_bulk_globalsettings", 0),
    ("Device", "GPIOStatus", ("direct", "155"), "Amp_status", 0),
    ("Device", "LockedFrontPanel", ("get",), "KVB_bulk_globalsettings", STATE_1C),
    ("Device", "LockedRemote", ("get",), "KVB_bulk_globalsettings", STATE_1C),
    ("Device", "StandBy", ("get", "AMP:Power"), "Amp_status", STATE_3C),
    ("Device", "AnalogFallback", ("rv", "KVB_bulk_globalsettings"), "KVB_bulk_globalsettings", 0),
    ("Device", "DigitalSync", ("direct", "194"), "Amp_status", 0),
    ("Device", "Overmute", ("get", "AMP:Overmute"), "Amp_status", 0),
    ("Device", "DelayUnit", ("rv", "KVB_bulk_globalsettings"), "KVB_bulk_globalsettings", 0),
    ("Device", "BridgeMode", ("get", "AMP:Ch/Link", "x"), "KVB_read_recall_custom", 0),
    ("Device", "SetupNumber", ("get",), "Amp_status", 0),
    ("Device", "Revision", ("direct", "155"), "Amp_status", STATE_04),
    ("Device", "Load", ("rv", "KVB_load_revision", "mainOrBoot=0"), "KVB_load_revision", STATE_04),
    ("Device", "SceneNumber", ("sscurrent",), "Amp_status", 0),
    ("Device", "MainsAVoltage", ("direct", "128"), "Sense_Info", 0),
    ("Device", "MainsBVoltage", ("direct", "129"), "Sense_Info", 0),
    ("Device", "AmpProtect", ("get", "Tarvo:AlertStatus"), "Leds", 0),
    ("Device", "Power", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Device", "LimitingOutput", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Device", "MutingOutput", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Device", "Identifying", ("rv", "KVB_identify"), "KVB_identify", STATE_10),
    ("Device", "Name", ("devinfo", "devicename"), None, STATE_3C),
    ("Device", "DeviceID", ("devinfo", "deviceid"), "Amp_status", STATE_3C),
    ("Input", "Level", ("mtr",), "Sense_Info", 0),
    ("Channel", "Mute", ("get",), "Amp_status", 0),
    ("Channel", "Delay", ("rv", "KVB_bulk_settings2"), "KVB_bulk_settings2", 0),
    ("Channel", "Volume", ("get",), "KVB_bulk_settings2", 0),
    ("Channel", "Gain", ("rv", "KVB_bulk_settings2"), "KVB_bulk_settings2", 0),
    ("Channel", "Headroom", ("rv", "KVB_bulk_settings2"), "KVB_bulk_settings2", 0),
    ("Channel", "Shelf", ("rv", "KVB_bulk_settings2"), "KVB_bulk_settings2", 0),
    ("Channel", "Inpatch", ("rv", "KVB_bulk_settings2"), "KVB_bulk_settings2", 0),
    ("Channel", "Descriptor", ("get",), "KVB_read_recall_custom", 0),
    ("Channel", "Bridged", ("get",), "KVB_read_recall_custom", STATE_18),
    ("Channel", "OutVoltage", ("mtr",), "VU_meters", 0),
    ("Channel", "OutCurrent", ("mtr",), "VU_meters", 0),
    ("Channel", "Peak", ("mtr", "Tarvo:Ch/Status"), "Leds", 0),
    ("Channel", "Sense", ("mtr", "Tarvo:Ch/Status"), "Leds", 0),
    ("Channel", "Protect", ("mtr", "Tarvo:Ch/Status"), "Leds", 0),
    ("Channel", "SupVoltage", ("direct", "130", "2"), "Sense_Info", 0),
    ("Channel", "AmpTemp", ("direct", "132", "2"), "Sense_Info", 0),
    ("Channel", "AvgOutputCurrent", ("direct", "136", "4"), "Sense_Info", 0),
    ("Channel", "HighLoadAlert", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "LowLoadAlert", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "SupOvertemp", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "SupMainsError", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "SupOutVoltageError", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "SupStartingStatus", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "SupOnOffStatus", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "AmpDCOutAlert", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "AmpOvertemp", ("get", "Tarvo:AlertStatus"), "Amp_status", 0),
    ("Channel", "Identifying", ("rv", "KVB_identify"), "KVB_identify", 0),
]

# (proxy type, parameter, slot 3 (group, item, argument), state mask).
ZRQ_ROWS = [
    ("Device", "SetupMode", ("preset", "modes"), 0),
    ("Device", "BootMode", ("deviceInfo", "deviceStatus"), STATE_3C),
    ("Device", "DeviceID", ("deviceInfo", "name"), STATE_3C),
    ("Device", "Name", ("deviceInfo", "name"), STATE_3C),
    ("Device", "MainFirmwareVersion", ("deviceInfo", "mainFirmVer"), STATE_04),
    ("Device", "DSPFirmwareVersion", ("deviceInfo", "dspFirmVer"), STATE_04),
    ("Device", "PrsFirmwareVersion", ("deviceInfo", "prsFirmVer"), STATE_04),
    ("Device", "DSPFirmwareUpdateStatus", ("deviceFirmware", "dspStatus"), STATE_3C),
    ("Device", "LockedRemote", ("deviceInfo", "security"), STATE_3C),
    ("Device", "DigitalMuxStatus", ("specific", "mux"), STATE_18),
    ("Channel", "Descriptor", ("preset", "info"), 0),
    ("Channel", "Delay", ("delays", "channel"), 0),
    ("Channel", "Gain", ("gains", "channel"), 0),
    ("Channel", "FrontPanelGain", ("gains", "frontPanel"), 0),
    ("Channel", "Level", ("deviceInfo", "outMeters"), 0),
    ("Channel", "Sense", ("deviceInfo", "outMeters"), 0),
    ("Channel", "UserCompLevel", ("deviceInfo", "outUserComp"), 0),
    ("Channel", "Inpatch", ("patch", "channel", "x"), 0),
    ("Input", "Level", ("deviceInfo", "inMeters"), 0),
    ("Preproc", "Inpatch", ("patch", "preproc", "x"), 0),
]

DEDAZIR2_LISTS = [
    ("Device", [
        "GPIOMode", "GPIOStatus", "Revision", "BootFirmwareVersion", "Boot2FirmwareVersion",
        "DataVersion", "SceneVersion", "LockedFrontPanel", "LockedRemote", "StandBy",
        "AnalogFallback", "DigitalMuxStatus", "DigitalSync", "Overmute", "DelayUnit",
        "BridgeMode", "SetupNumber", "Load", "SceneNumber", "MainsAVoltage", "MainsBVoltage",
        "SupAVoltage", "SupBVoltage", "MutingOutput", "LimitingOutput", "AmpProtect",
        "SupAMainsError", "SupBMainsError", "SupAOutVoltageError", "SupBOutVoltageError",
        "SupAOvertemp", "SupBOvertemp", "Fan1NotRotated", "Fan2NotRotated", "Fan3NotRotated",
        "Identifying", "Name", "DeviceID", "LockAskPassword", "LockMuteAvailable",
        "LockReadOnly", "InactiveTimeout", "SleepTimeout", "EditingLuminosity",
        "InactiveLuminosity", "AlertLuminosity", "TintColor", "TintColorFactoryIndex",
        "TintColorDependsOnGroup", "PreferredRemoteClient", "OutputMode", "DanteLatency",
        "DantePortMode", "EnergySaverEnabled", "EnergySaverMute", "EnergySaverInterval",
        "EnergySaverThreshold", "VeskMode", "LogAvgInterval", "EnergySaverInLevel",
    ]),
    ("Input", ["Level", "Gain", "Delay"]),
    ("Channel", [
        "Mute", "Delay", "Volume", "Gain", "AirAbsorption", "ArrayEQLow", "ArrayEQHigh",
        "Inpatch", "Descriptor", "Bridged", "OutVoltage", "OutCurrent", "DispLevel", "TempLevel",
        "ProtectLevel", "Impedance", "Peak", "Sense", "Protect", "AmpTemp", "HighLoadAlert",
        "LowLoadAlert", "AmpDCOutAlert", "AmpOvertemp", "Identifying", "EQOn", "LoadMonMode",
        "LoadMonFrequency", "LoadMonLevel", "LoadMonHighLimit", "LoadMonLowLimit",
    ]),
    ("EQBand", ["Used", "On", "Type", "Frequency", "Gain", "Q"]),
    ("GPIO", ["Function", "Param1", "Param2", "Polarity"]),
]

DEDAZIR2_FIRST = 213
DEDAZIR2_DEFAULT = (("get",), 0)

# (first index, last index, parameters, slot 1, state mask); a range steps by three.
DEDAZIR2_EXCEPTIONS = [
    (216, 216, ["GPIOStatus"], ("mtr",), 0),
    (219, 219, ["Revision"], ("devinfo", "paramsetver"), STATE_04),
    (222, 222, ["BootFirmwareVersion"], ("devinfo", "version", "BOOT"), STATE_04),
    (225, 225, ["Boot2FirmwareVersion"], ("devinfo", "version", "BOOT2"), STATE_04),
    (228, 228, ["DataVersion"], ("devinfo", "version", "CURRENT"), STATE_04),
    (231, 231, ["SceneVersion"], ("devinfo", "version", "SCENE"), STATE_04),
    (234, 234, ["LockedFrontPanel"], ("get",), STATE_1C),
    (237, 237, ["LockedRemote"], ("get",), STATE_1C),
    (240, 240, ["StandBy"], ("get", "AMP:Power"), STATE_3C),
    (258, 258, ["BridgeMode"], ("get", "AMP:Ch/Link", "x"), 0),
    (264, 264, ["Load"], ("devinfo", "version"), 0),
    (267, 267, ["SceneNumber"], ("sscurrent",), 0),
    (282, 315, ["MutingOutput", "LimitingOutput", "AmpProtect", "SupAMainsError",
                "SupBMainsError", "SupAOutVoltageError", "SupBOutVoltageError", "SupAOvertemp",
                "SupBOvertemp", "Fan1NotRotated", "Fan2NotRotated", "Fan3NotRotated"],
     ("get", "Tarvo:AlertStatus"), 0),
    (318, 318, ["Identifying"], ("get",), STATE_10),
    (321, 321, ["Name"], ("devinfo", "devicename"), STATE_3C),
    (324, 324, ["DeviceID"], ("devinfo", "deviceid"), STATE_3C),
    (360, 360, ["PreferredRemoteClient"], ("get",), STATE_10),
    (375, 375, ["EnergySaverMute"], ("get",), STATE_1C),
    (390, 390, ["EnergySaverInLevel"], ("mtr",), 0),
    (393, 393, ["Level"], ("mtr",), 0),
    (429, 429, ["Bridged"], ("get",), STATE_18),
    (432, 447, ["OutVoltage", "OutCurrent", "DispLevel", "TempLevel", "ProtectLevel",
                "Impedance"], ("mtr",), 0),
    (450, 456, ["Peak", "Sense", "Protect"], ("mtr", "Tarvo:Ch/Status"), 0),
    (462, 471, ["HighLoadAlert", "LowLoadAlert", "AmpDCOutAlert", "AmpOvertemp"],
     ("get", "Tarvo:AlertStatus"), 0),
]

# (family, proxy type, first index, group end, parameters, next family index), as the groups
# must come out.
CATALOGUE_GROUPS = [
    ("Tarvo", "Device", 0, 69, 23, 153),
    ("Tarvo", "Input", 69, 72, 1, 153),
    ("Tarvo", "Channel", 72, 153, 27, 153),
    ("Zrq", "Device", 153, 183, 10, 213),
    ("Zrq", "Channel", 183, 207, 8, 213),
    ("Zrq", "Input", 207, 210, 1, 213),
    ("Zrq", "Preproc", 210, 213, 1, 213),
    ("Dedazir2", "Device", 213, 393, 60, 525),
    ("Dedazir2", "Input", 393, 402, 3, 525),
    ("Dedazir2", "Channel", 402, 495, 31, 525),
    ("Dedazir2", "EQBand", 495, 513, 6, 525),
    ("Dedazir2", "GPIO", 513, 525, 4, 525),
]

CATALOGUE_COUNT = 525


def slot(strings=()):
    strings = tuple(strings) + ("",) * (3 - len(strings))
    assert len(strings) == 3
    return strings + ("",)


def catalogue_parameters():
    """The parameters in index order: (family, proxy type, name, (slot1, slot2, slot3), mask)."""
    empty = slot()
    parameters = []
    for proxy, name, native, qzs, mask in TARVO_ROWS:
        parameters.append(("Tarvo", proxy, name,
                           (slot(native), slot(("qzs", qzs)) if qzs else empty, empty), mask))
    for proxy, name, group_item, mask in ZRQ_ROWS:
        parameters.append(("Zrq", proxy, name, (empty, empty, slot(group_item)), mask))

    exceptions = {}
    for first, last, names, native, mask in DEDAZIR2_EXCEPTIONS:
        indices = list(range(first, last + 1, 3))
        assert len(indices) == len(names), (first, last)
        for index, name in zip(indices, names):
            assert index not in exceptions
            exceptions[index] = (name, native, mask)
    index = DEDAZIR2_FIRST
    for proxy, names in DEDAZIR2_LISTS:
        for name in names:
            native, mask = DEDAZIR2_DEFAULT
            if index in exceptions:
                expected, native, mask = exceptions.pop(index)
                assert expected == name, (index, expected, name)
            parameters.append(("Dedazir2", proxy, name, (slot(native), empty, empty), mask))
            index += 3
    assert not exceptions, exceptions
    return parameters


def catalogue_records():
    parameters = catalogue_parameters()
    count = 3 * len(parameters)
    assert count == CATALOGUE_COUNT
    # Skip links: the first index after the record's family, and after its family and type run.
    family_end, group_end = {}, {}
    groups = []
    for position, (family, proxy, name, _, _) in enumerate(parameters):
        index = 3 * position
        if not groups or tuple(groups[-1][:2]) != (family, proxy):
            groups.append([family, proxy, index, index, 0])
        groups[-1][3] = index + 3
        groups[-1][4] += 1
        family_end[family] = index + 3
    seen = set()
    for family, proxy, _, _, _ in groups:
        assert (family, proxy) not in seen, (family, proxy)
        seen.add((family, proxy))
    actual = [(f, p, first, end, n, family_end[f]) for f, p, first, end, n in groups]
    assert actual == CATALOGUE_GROUPS, actual
    for family, proxy, first, end, n in groups:
        names = [parameters[i][2] for i in range(first // 3, end // 3)]
        assert len(names) == len(set(names)), (family, proxy)
        for i in range(first, end):
            group_end[i] = end

    records = []
    for position, (family, proxy, name, slots, mask) in enumerate(parameters):
        for protocol, strings in enumerate(slots, start=1):
            records.append((family, proxy, name, protocol, strings, mask, family_end[family],
                            group_end[3 * position]))
    assert {mask for *_, mask, _, _ in records} == {0, 0x04, 0x10, 0x18, 0x1C, 0x3C}
    return records


# --- text-protocol name equivalents ----------------------------------------------------------

# (depth, parents nearest first, argComponent1, argComponent2, [(name, parameter)...]).
SCP_GROUPS = [
    (0, [], -1, -1, [
        ("Tarvo:DeviceName", "Name"),
        ("Tarvo:DeviceID", "DeviceID"),
        ("Tarvo:AnalogFallback", "AnalogFallback"),
        ("Tarvo:Slot/DigitalSource", "DigitalMuxStatus"),
        ("AMP:Overmute", "Overmute"),
        ("Tarvo:SetupNumber", "SetupNumber"),
        ("Tarvo:DelayUnit", "DelayUnit"),
        ("AMP:Identified", "Identifying"),
        ("Tarvo:LCD", "LCD"),
        ("Tarvo:GPIOMode", "GPIOMode"),
        ("Tarvo:RemoteCtrlRev", "Revision"),
        ("Tarvo:Password", "Password"),
        ("Tarvo:FrontPanelLock", "LockedFrontPanel"),
        ("Tarvo:NetworkLock", "LockedRemote"),
        ("Tarvo:LockOption/AskPassword", "LockAskPassword"),
        ("Tarvo:LockOption/MuteAvailable", "LockMuteAvailable"),
        ("Tarvo:LockOption/ReadOnly", "LockReadOnly"),
        ("Tarvo:InactiveTimeout", "InactiveTimeout"),
        ("Tarvo:SleepTimeout", "SleepTimeout"),
        ("Tarvo:Luminosity/Editing", "EditingLuminosity"),
        ("Tarvo:Luminosity/Inactive", "InactiveLuminosity"),
        ("Tarvo:Luminosity/Alert", "AlertLuminosity"),
        ("Tarvo:TintColor/RGB", "TintColor"),
        ("Tarvo:TintColor/Factory", "TintColorFactoryIndex"),
        ("Tarvo:TintColor/DependsOnGroup", "TintColorDependsOnGroup"),
        ("Tarvo:PreferredRemoteClient", "PreferredRemoteClient"),
        ("Tarvo:OutputMode", "OutputMode"),
        ("Tarvo:DanteLatency", "DanteLatency"),
        ("Tarvo:DantePortMode", "DantePortMode"),
        ("Tarvo:Mains1Voltage", "MainsAVoltage"),
        ("Tarvo:Mains2Voltage", "MainsBVoltage"),
        ("Tarvo:PS1Voltage", "SupAVoltage"),
        ("Tarvo:PS2Voltage", "SupBVoltage"),
        ("Tarvo:DigitalSync", "DigitalSync"),
        ("Tarvo:GPIOStatus", "GPIOStatus"),
        ("Tarvo:EnergySaver/Enable", "EnergySaverEnabled"),
        ("Tarvo:EnergySaver/Mute", "EnergySaverMute"),
        ("Tarvo:EnergySaver/Threshold", "EnergySaverThreshold"),
        ("Tarvo:EnergySaver/Interval", "EnergySaverInterval"),
        ("Tarvo:EnergySaverIn", "EnergySaverInLevel"),
        ("Tarvo:VeskMode", "VeskMode"),
        ("Tarvo:LogAvgInterval", "LogAvgInterval"),
    ]),
    (1, ["Channels"], 0, -1, [
        ("Tarvo:Ch/Setup", "Descriptor"),
        ("AMP:Ch/Link", "Bridged"),
        ("Tarvo:Ch/Inpatch", "Inpatch"),
        ("AMP:Ch/Mute", "Mute"),
        ("AMP:Ch/Volume", "Volume"),
        ("Tarvo:Ch/Delay", "Delay"),
        ("Tarvo:Ch/Gain", "Gain"),
        ("Tarvo:Ch/AirAbsorption", "AirAbsorption"),
        ("Tarvo:Ch/ArrayEQ", "Shelf"),
        ("Tarvo:Ch/ArrayEQ/Low", "ArrayEQLow"),
        ("Tarvo:Ch/ArrayEQ/High", "ArrayEQHigh"),
        ("Tarvo:Ch/Identified", "Identifying"),
        ("Tarvo:Ch/Headroom", "Headroom"),
        ("Tarvo:Ch/SupVoltage", "SupVoltage"),
        ("Tarvo:Ch/AmpTemp", "AmpTemp"),
        ("AMP:Ch/OutputVoltage", "OutVoltage"),
        ("AMP:Ch/OutputCurrent", "OutCurrent"),
        ("Tarvo:Ch/Disp", "DispLevel"),
        ("Tarvo:Ch/Temp", "TempLevel"),
        ("Tarvo:Ch/Protect", "ProtectLevel"),
        ("Tarvo:Ch/Impedance", "Impedance"),
        ("Tarvo:Ch/LoadMonitor/Mode", "LoadMonMode"),
        ("Tarvo:Ch/LoadMonitor/Freq", "LoadMonFrequency"),
        ("Tarvo:Ch/LoadMonitor/Level", "LoadMonLevel"),
        ("Tarvo:Ch/LoadMonitor/HighLimit", "LoadMonHighLimit"),
        ("Tarvo:Ch/LoadMonitor/LowLimit", "LoadMonLowLimit"),
        ("Tarvo:Ch/UserEQ/On", "EQOn"),
    ]),
    (1, ["GPIs"], 0, -1, [
        ("Tarvo:GPIn/Function", "Function"),
        ("Tarvo:GPIn/Param1", "Param1"),
        ("Tarvo:GPIn/Param2", "Param2"),
        ("Tarvo:GPIn/Polarity", "Polarity"),
    ]),
    (1, ["GPOs"], 0, -1, [
        ("Tarvo:GPOut/Function", "Function"),
        ("Tarvo:GPOut/Param1", "Param1"),
        ("Tarvo:GPOut/Param2", "Param2"),
        ("Tarvo:GPOut/Polarity", "Polarity"),
    ]),
    (1, ["Inputs"], 0, -1, [
        ("AMP:In/Level", "Level"),
        ("Tarvo:In/Gain", "Gain"),
        ("Tarvo:In/Delay", "Delay"),
    ]),
    (3, ["Bands", "OutputEQs", "EQBanks"], 1, 2, [
        ("Tarvo:Ch/UserEQ/Band/Used", "Used"),
        ("Tarvo:Ch/UserEQ/Band/On", "On"),
        ("Tarvo:Ch/UserEQ/Band/Type", "Type"),
        ("Tarvo:Ch/UserEQ/Band/Freq", "Frequency"),
        ("Tarvo:Ch/UserEQ/Band/Gain", "Gain"),
        ("Tarvo:Ch/UserEQ/Band/Q", "Q"),
    ]),
]

SCP_KIND_1 = {"Tarvo:GPIOStatus", "Tarvo:EnergySaverIn", "AMP:Ch/OutputVoltage",
              "AMP:Ch/OutputCurrent", "Tarvo:Ch/Disp", "Tarvo:Ch/Temp", "Tarvo:Ch/Protect",
              "AMP:In/Level"}
SCP_KIND_2 = {"Tarvo:Ch/Impedance"}
SCP_COUNT = 86


def scp_hash(text):
    """64-bit hash of a byte string: h = h * 33 + byte, bytes sign-extended to 32 bits."""
    value = 5381
    for byte in text.encode("latin-1"):
        if byte == 0:
            break
        widened = byte if byte < 0x80 else byte + 2**32 - 256
        value = (value * 33 + widened) % 2**64
    return value


def scp_records():
    """The records in parent order, each a dict with every field."""
    records = []
    for depth, parents, arg1, arg2, names in SCP_GROUPS:
        assert len(parents) == depth and arg1 < depth + 1 and arg2 < depth + 1
        for name, parameter in names:
            kind = 1 if name in SCP_KIND_1 else 2 if name in SCP_KIND_2 else 0
            records.append({
                "name": name, "paramName": parameter, "depth": depth,
                "parents": parents + ["Unknown"] * (4 - depth), "arg1": arg1, "arg2": arg2,
                "kind": kind, "hash": scp_hash(name),
            })
    assert len(records) == SCP_COUNT
    assert len({r["name"] for r in records}) == SCP_COUNT
    assert sum(1 for r in records if r["kind"] == 1) == 8
    assert sum(1 for r in records if r["kind"] == 2) == 1
    assert len({r["hash"] for r in records}) == SCP_COUNT, "two names share a hash"

    def run_ends(key):
        ends = [0] * len(records)
        end = len(records)
        for index in range(len(records) - 1, -1, -1):
            if index + 1 < len(records) and key(records[index]) != key(records[index + 1]):
                end = index + 1
            ends[index] = end
        return ends

    # Each run is one group of the listing: check that no key comes back after its run.
    for key in (lambda r: r["depth"], lambda r: (r["depth"], tuple(r["parents"]))):
        runs = [key(r) for i, r in enumerate(records) if i == 0 or key(records[i - 1]) != key(r)]
        assert len(runs) == len(set(runs))
    parent_ends = run_ends(lambda r: (r["depth"], tuple(r["parents"])))
    depth_ends = run_ends(lambda r: r["depth"])
    by_parent = [dict(r, parentGroupEnd=p, depthGroupEnd=d, lengthGroupEnd=0)
                 for r, p, d in zip(records, parent_ends, depth_ends)]
    assert [r["depthGroupEnd"] for r in by_parent] == [42] * 42 + [80] * 38 + [86] * 6
    assert sorted(set(parent_ends)) == [42, 69, 73, 77, 80, 86]

    by_length = sorted(records, key=lambda r: (len(r["name"]), r["hash"]))
    length_ends = [0] * len(by_length)
    end = len(by_length)
    for index in range(len(by_length) - 1, -1, -1):
        if index + 1 < len(by_length) and \
                len(by_length[index]["name"]) != len(by_length[index + 1]["name"]):
            end = index + 1
        length_ends[index] = end
    by_length = [dict(r, parentGroupEnd=0, depthGroupEnd=0, lengthGroupEnd=e)
                 for r, e in zip(by_length, length_ends)]
    return by_parent, by_length


def scp_record_text(record):
    parents = ", ".join("RVPP" + p for p in record["parents"])
    return ("    {%s, RVPP%s, %d,\n        {%s},\n"
            "        %d, %d, %d, Q_UINT64_C(0x%016X), %du, %du, %du}," % (
        cpp_string(record["name"]), record["paramName"], record["depth"], parents,
        record["arg1"], record["arg2"], record["kind"], record["hash"],
        record["parentGroupEnd"], record["depthGroupEnd"], record["lengthGroupEnd"]))


PROTOCOL_NAMES = {1: "RVProtocolNative", 2: "RVProtocolQzs", 3: "RVProtocolGroupItem"}


def subscriptions_tables_cpp():
    records = catalogue_records()
    by_parent, by_length = scp_records()

    out = [HEADER_NOTE, """
// The simple-subscription catalogue, then the two text-protocol name tables and the "all"
// argument, built at load in this order in one translation unit. Every text is a literal; an
// empty slot string is empty, not null.

#include "RVSCPNameEquivalents.h"
#include "RVSubscriptionsConstants.h"

using namespace RVFamilyUtils;
using namespace RVProxyParamConstants;

namespace RVSubscriptionsConstants {

const RVSimpleSubscriptionDescr kRVSimpleSubscriptionDescrs[kRVSimpleSubscriptionDescrsCount] = {
"""]
    for index, (family, proxy, name, protocol, strings, mask, family_end, group_end) in \
            enumerate(records):
        if protocol == 1:
            out.append("    // %d: %s %s RVPP%s\n" % (index, family, proxy, name))
        out.append("    {RVFamily%s, RVProxyType%s, RVPP%s, %s,\n        %s, %s,\n"
                   "        %s, %s, 0x%02Xu, %du, %du},\n" % (
                       family, proxy, name, PROTOCOL_NAMES[protocol],
                       *(cpp_string(text) for text in strings), mask, family_end, group_end))
    out.append("};\n\n")

    out.append("const RVSCPNameEquivalent\n"
               "    kRVSCPNameEquivalent_SortedLength[kRVSCPNameEquivalentCount] = {\n")
    out.extend(scp_record_text(r) + "\n" for r in by_length)
    out.append("};\n\n")
    out.append("const RVSCPNameEquivalent\n"
               "    kRVSCPNameEquivalent_SortedParent[kRVSCPNameEquivalentCount] = {\n")
    out.extend(scp_record_text(r) + "\n" for r in by_parent)
    out.append("};\n\n")
    out.append("""namespace {
const QString kArgumentAll = QStringLiteral("all");
} // namespace

const QString& kRVSCPArgumentAll = kArgumentAll;

} // namespace RVSubscriptionsConstants
""")
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()
    write(args.root, PROTOCOL_DIR + "/RVPWXTables.cpp", pwx_tables_cpp())
    write(args.root, PROTOCOL_DIR + "/RVSubscriptionsTables.cpp", subscriptions_tables_cpp())


if __name__ == "__main__":
    main()
