"""The program's pictures as SVG: simple stroke glyphs in the views' blues on a transparent
ground, for the dark blue gradient of the views ("#26536b" to "#223e4c")."""

import math

from strokefont import text_path, text_width

BLUE = "#479efc"
LIGHT = "#83DBFC"
DARK = "#2c6fb8"
WHITE = "#ffffff"
GRAY = "#8b97a3"
# The views' text colours for titles and labels, which stand at 4.5:1 or more on the ground and
# on the panels.
TITLE = "#9acfff"
LABEL = "#c4c9d1"
OFF = "#5f7281"
BLACK = "#1f262d"
GROUND_TOP = "#26536b"
GROUND_BOTTOM = "#223e4c"
PANEL = "#1b3442"

# Idle, hover (lighter) and pressed (darker) looks of a button picture.
LOOKS = [("", BLUE), ("_hover", LIGHT), ("_pressed", DARK)]

STROKE = 3.5


def fmt(value):
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def svg(width, height, body, view=None):
    view = view or (width, height)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n'
            '%s</svg>\n' % (fmt(width), fmt(height), fmt(view[0]), fmt(view[1]), body))


def stroke(color, d, width=STROKE, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"%s/>\n' % (d, color, fmt(width), extra))


def fill(color, d, extra=""):
    return '<path d="%s" fill="%s"%s/>\n' % (d, color, extra)


def circle(cx, cy, r, color, width=STROKE, filled=False):
    if filled:
        return '<circle cx="%s" cy="%s" r="%s" fill="%s"/>\n' % (fmt(cx), fmt(cy), fmt(r), color)
    return ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>\n'
            % (fmt(cx), fmt(cy), fmt(r), color, fmt(width)))


def rect(x, y, w, h, r, color, width=STROKE, filled=None, extra=""):
    paint = 'fill="%s"' % filled if filled else 'fill="none"'
    outline = ' stroke="%s" stroke-width="%s"' % (color, fmt(width)) if color else ""
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s%s%s/>\n'
            % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), paint, outline, extra))


def text(color, string, x, y, height, anchor="middle", width=None):
    """A line of capitals height high; marked as text, for the checks of its contrast."""
    width = width if width is not None else max(1.2, height * 0.15)
    return stroke(color, text_path(string, x, y, height, anchor), width, ' class="text"')


def rotate(points, degrees, cx=24.0, cy=24.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)
            for x, y in points]


def polyline(points):
    return "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in points)


# --- glyphs on a 48 x 48 field ----------------------------------------------------------------

def arrow(color, direction):
    # Drawn pointing left, then turned.
    angle = {"left": 0, "up": 90, "right": 180, "down": 270}[direction]
    shaft = rotate([(34, 24), (14, 24)], angle)
    head = rotate([(23, 15), (14, 24), (23, 33)], angle)
    return (circle(24, 24, 21.5, color, 2.5) + stroke(color, polyline(shaft))
            + stroke(color, polyline(head)))


def gear(color, cx=24.0, cy=24.0, outer=20.0, inner=15.0, teeth=8, hole=6.0):
    points = []
    step = 360.0 / teeth
    for i in range(teeth):
        base = i * step
        for offset, radius in ((-step * 0.5 + 4, inner), (-step * 0.18, inner),
                               (-step * 0.12, outer), (step * 0.12, outer),
                               (step * 0.18, inner)):
            a = math.radians(base + offset)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return (stroke(color, polyline(points) + " Z", 3) + circle(cx, cy, hole, color, 3))


def padlock(color, locked):
    body = rect(10, 22, 28, 20, 3.5, color)
    keyhole = circle(24, 30.5, 2.6, color, filled=True) + stroke(color, "M24 31 L24 36", 2.6)
    if locked:
        shackle = "M16 22 L16 15 A8 8 0 0 1 32 15 L32 22"
    else:
        shackle = "M16 22 L16 12 A8 8 0 0 1 32 12 L32 14"
    return body + keyhole + stroke(color, shackle)


def usb_mark(color):
    return (stroke(color, "M24 40 L24 11")
            + fill(color, "M24 4 L29.5 12.5 L18.5 12.5 Z")
            + stroke(color, "M24 31 L15 25 L15 20")
            + circle(15, 17, 3.2, color, filled=True)
            + stroke(color, "M24 35 L33 29 L33 22")
            + rect(29.5, 16, 7, 7, 0.8, None, filled=color)
            + circle(24, 41, 3.6, color, filled=True))


def chain(color):
    return (rect(3, 17, 24, 14, 7, color, 3.2, extra=' transform="rotate(-45 15 24)"')
            + rect(21, 17, 24, 14, 7, color, 3.2, extra=' transform="rotate(-45 33 24)"')
            + stroke(color, "M19 29 L29 19", 3.2))


def tick(color):
    return stroke(color, "M11 25 L20 34 L37 14", 4)


def cross(color):
    return stroke(color, "M14 14 L34 34 M34 14 L14 34")


def help_mark(color):
    return circle(24, 24, 20, color, 3) + text(color, "?", 24, 34, 20, width=3.5)


def magnifier(color, plus):
    body = circle(20, 20, 12, color) + stroke(color, "M29 29 L40 40", 4.5)
    if plus:
        body += stroke(color, "M14 20 L26 20 M20 14 L20 26", 3)
    return body


def faders(color):
    return (stroke(color, "M12 8 L12 40 M24 8 L24 40 M36 8 L36 40", 2.5)
            + rect(7, 27, 10, 6, 2, None, filled=color)
            + rect(19, 13, 10, 6, 2, None, filled=color)
            + rect(31, 21, 10, 6, 2, None, filled=color))


def patch_mark(color):
    dots = "".join(circle(x, y, 3.5, color, filled=True)
                   for x, y in ((9, 12), (9, 24), (9, 36), (39, 18), (39, 30)))
    return stroke(color, "M12 12 L36 30 M12 24 L36 18 M12 36 L36 30", 2.8) + dots


def mode_mark(color):
    knobs = "".join(circle(x, y, 4, color, filled=True) for x, y in ((17, 13), (31, 24), (21, 35)))
    return stroke(color, "M8 13 L40 13 M8 24 L40 24 M8 35 L40 35", 2.8) + knobs


def refresh_mark(color):
    cx, cy, r = 24.0, 24.0, 15.0
    start, sweep = -40.0, 290.0
    a0, a1 = math.radians(start), math.radians(start + sweep)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    arc = "M%s %s A%s %s 0 1 1 %s %s" % (fmt(p0[0]), fmt(p0[1]), fmt(r), fmt(r),
                                          fmt(p1[0]), fmt(p1[1]))
    # Arrowhead at the arc's end, along its clockwise tangent.
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (p1[0] + tx * 6, p1[1] + ty * 6)
    head = [(tip[0] - tx * 7 + nx * 6, tip[1] - ty * 7 + ny * 6), tip,
            (tip[0] - tx * 7 - nx * 6, tip[1] - ty * 7 - ny * 6)]
    return stroke(color, arc) + stroke(color, polyline(head))


def app_mark(color):
    """The program's mark: a loudspeaker sending two waves."""
    return (stroke(color, "M7 19 L14 19 L24 10.5 L24 37.5 L14 29 L7 29 Z", 3.5)
            + stroke(color, "M30.5 18.5 C33.5 21.5 33.5 26.5 30.5 29.5", 3.5)
            + stroke(color, "M36 13 C42.5 19.5 42.5 28.5 36 35", 3.5))


def device_mark(color):
    leds = "".join(stroke(color, "M%d 28 L%d %d" % (x, x, 28 - h), 2.4)
                   for x, h in ((31, 3), (35, 6), (39, 9)))
    return (rect(3, 14, 42, 20, 3.5, color, 3) + circle(11.5, 24, 4.5, color, 2.6)
            + circle(21.5, 24, 4.5, color, 2.6) + leds)


# --- band-response shapes ----------------------------------------------------------------------

EQ_SHAPES = {
    "0": "M4 24 L44 24",
    "1": "M4 32 L12 32 C18 32 19 10 24 10 C29 10 30 32 36 32 L44 32",
    "1_NEG": "M4 16 L12 16 C18 16 19 38 24 38 C29 38 30 16 36 16 L44 16",
    "2": "M5 42 C10 42 13 17 22 17 L44 17",
    "3": "M4 17 L26 17 C35 17 38 42 43 42",
    "4": "M4 32 L17 32 C23 32 25 16 31 16 L44 16",
    "5": "M4 16 L17 16 C23 16 25 32 31 32 L44 32",
    "6": "M4 14 L17 14 C21 14 22 40 24 40 C26 40 27 14 31 14 L44 14",
}


def eq_icon(color, shape):
    axis = stroke(color, "M4 24 L44 24", 1.5, ' stroke-opacity="0.4"') if shape != "0" else ""
    return axis + stroke(color, EQ_SHAPES[shape])


# --- cabinet pictures --------------------------------------------------------------------------

def cabinet(kind):
    """A loudspeaker cabinet on a 160 x 160 field. Its id is not drawn: the views lay a plate
    with it as text over the lower part of the picture, at a size they keep readable."""
    body_fill = PANEL
    if kind == "SUB":
        out = rect(14, 30, 132, 112, 10, BLUE, 4, filled=body_fill)
        out += circle(80, 78, 36, LIGHT, 4) + circle(80, 78, 24, BLUE, 3)
        out += circle(80, 78, 9, LIGHT, filled=True)
        out += circle(27, 43, 3, BLUE, filled=True) + circle(133, 43, 3, BLUE, filled=True)
    else:
        out = rect(38, 8, 84, 144, 10, BLUE, 4, filled=body_fill)
        out += circle(80, 36, 12, LIGHT, 3.5) + circle(80, 36, 4, LIGHT, filled=True)
        out += circle(80, 86, 28, LIGHT, 4) + circle(80, 86, 18, BLUE, 3)
        out += circle(80, 86, 7, LIGHT, filled=True)
    return svg(160, 160, out)


# --- tutorial screens ---------------------------------------------------------------------------

def ground(width, height):
    return ('<defs><linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
            '</linearGradient></defs>\n' % (GROUND_TOP, GROUND_BOTTOM)
            + '<rect x="0" y="0" width="%d" height="%d" fill="url(#ground)"/>\n' % (width, height))


def caption(step, line):
    height = min(13.0, 440.0 / text_width(line, 1.0))
    return (text(TITLE, "STEP %d" % step, 30, 28, 11, anchor="start", width=2)
            + text(LIGHT, line, 240, 298, height, width=2.2))


def screen(x, y, w, h):
    return rect(x, y, w, h, 6, BLUE, 2.5, filled=PANEL)


def meter(x, y, h, level):
    out = ""
    count = int(h // 7)
    for i in range(count):
        lit = i < level * count
        colour = "#5290FA" if lit else "#4E4D59"
        out += rect(x, y + h - (i + 1) * 7 + 2, 10, 5, 1, None, filled=colour)
    return out


def welcome(frame):
    out = ground(480, 320)
    if frame == "Windows":
        out += screen(90, 50, 300, 190)
        out += rect(90, 50, 300, 20, 6, None, filled=BLUE)
        out += stroke(WHITE, "M344 60 L352 60 M360 56 L368 64 M368 56 L360 64", 2)
    elif frame == "macOS":
        out += screen(90, 50, 300, 190)
        out += rect(90, 50, 300, 20, 6, None, filled=BLUE)
        out += "".join(circle(x, 60, 4, WHITE, filled=True) for x in (104, 117, 130))
    else:
        out += rect(100, 40, 280, 210, 16, BLUE, 3, filled=PANEL)
        out += circle(240, 50, 3, BLUE, filled=True)
    out += '<g transform="translate(190 96) scale(2)">\n' + app_mark(BLUE) + "</g>\n"
    out += text(LIGHT, "ORVI QUIL", 240, 218, 16, width=2.6)
    out += caption(0, "WELCOME TO ORVI QUIL")
    return out


def device_box(x, y):
    return ('<g transform="translate(%s %s) scale(2.4)">\n' % (fmt(x), fmt(y))
            + device_mark(LIGHT) + "</g>\n")


def connect(android):
    out = ground(480, 320)
    if android:
        out += rect(40, 70, 150, 110, 12, BLUE, 3, filled=PANEL)
        out += circle(115, 78, 2.5, BLUE, filled=True)
        out += '<g transform="translate(91 101) scale(1)">\n' + app_mark(BLUE) + "</g>\n"
        out += rect(188, 118, 26, 16, 3, LIGHT, 2.5)
        out += text(LIGHT, "OTG", 201, 155, 9, width=1.6)
        cable = "M214 126 C250 126 250 200 300 200 L318 200"
        caption_text = "CONNECT THE ZRQ WITH A USB OTG ADAPTER"
    else:
        out += screen(40, 60, 170, 110)
        out += stroke(BLUE, "M105 170 L100 196 M145 170 L150 196 M88 198 L162 198", 3)
        out += '<g transform="translate(101 91) scale(1)">\n' + app_mark(BLUE) + "</g>\n"
        cable = "M210 126 C260 126 250 200 300 200 L318 200"
        caption_text = "CONNECT THE ZRQ BY USB"
    out += stroke(LIGHT, cable, 3)
    out += device_box(312, 142)
    out += '<g transform="translate(228 214) scale(0.9)">\n' + usb_mark(BLUE) + "</g>\n"
    out += caption(1, caption_text)
    return out


def toolbar(title):
    out = rect(40, 48, 400, 34, 6, None, filled=PANEL)
    out += circle(60, 65, 12, "#49a3fc", 2)
    out += '<g transform="translate(50.5 55.5) scale(0.4)">\n' + device_mark(LIGHT) + "</g>\n"
    out += text(TITLE, title, 84, 71, 10, anchor="start", width=1.8)
    return out


def main_screen():
    out = ground(480, 320) + screen(30, 40, 420, 228) + toolbar("ZRQ")
    for i, (name, level) in enumerate((("MAIN L", 0.7), ("SUB", 0.85), ("MAIN R", 0.6))):
        x = 60 + i * 135
        out += rect(x, 92, 110, 164, 6, BLUE, 1.5)
        out += text(LIGHT, name, x + 55, 112, 9, width=1.6)
        out += meter(x + 30, 122, 120, level) + meter(x + 70, 122, 120, level * 0.6)
    out += caption(2, "THE MAIN SCREEN SHOWS EVERY OUTPUT")
    return out


def output_screen():
    out = ground(480, 320) + screen(30, 40, 420, 228) + toolbar("ZRQ OUTPUTS")
    for i, name in enumerate(("MAIN L", "SUB", "MAIN R")):
        x = 60 + i * 135
        out += rect(x, 92, 110, 164, 6, BLUE, 1.5)
        out += text(LIGHT, name, x + 55, 110, 9, width=1.6)
        for row, (label, pos) in enumerate((("GAIN", 0.55), ("DELAY", 0.2), ("SPEAKER", 0.0))):
            y = 132 + row * 40
            out += text(LABEL, label, x + 10, y, 9, anchor="start", width=1.4)
            if label == "SPEAKER":
                out += rect(x + 10, y + 6, 90, 16, 4, LIGHT, 1.5)
            else:
                out += stroke(BLUE, "M%d %d L%d %d" % (x + 10, y + 14, x + 100, y + 14), 2)
                out += circle(x + 10 + 90 * pos, y + 14, 5, LIGHT, filled=True)
    out += caption(3, "SET GAIN, DELAY AND SPEAKER OF EACH OUTPUT")
    return out


def eq_screen():
    out = ground(480, 320) + screen(30, 40, 420, 228) + toolbar("MAIN L EDIT EQ")
    grid = "".join("M%d 100 L%d 250 " % (x, x) for x in range(80, 440, 60))
    grid += "".join("M60 %d L420 %d " % (y, y) for y in range(100, 260, 30))
    out += stroke(OFF, grid.strip(), 1)
    out += stroke(GRAY, "M60 175 L420 175", 1.5)
    curve = ("M60 205 C90 205 100 175 130 175 C170 175 180 120 210 120 C240 120 250 175 280 175 "
             "C320 175 330 200 350 200 C370 200 380 175 420 175")
    out += fill(BLUE, curve + " L420 175 L60 175 Z", ' fill-opacity="0.25"')
    out += stroke(LIGHT, curve, 3)
    for x, y in ((100, 190), (210, 120), (350, 200)):
        out += circle(x, y, 8, WHITE, 2.5)
    out += caption(4, "SHAPE THE SOUND OF EACH CHANNEL WITH THE EQ")
    return out


def pin_screen():
    out = ground(480, 320) + screen(30, 40, 420, 228)
    out += '<g transform="translate(70 110) scale(2.2)">\n' + padlock(LIGHT, True) + "</g>\n"
    out += text(LIGHT, "ENTER PIN", 300, 76, 11, width=2)
    out += "".join(circle(272 + i * 14, 92, 4, BLUE, filled=True) for i in range(4))
    keys = "123456789X0"
    for i, key in enumerate(keys + "+"):
        col, row = i % 3, i // 3
        x, y = 250 + col * 50, 122 + row * 36
        out += circle(x, y, 15, BLUE, 2)
        if key == "+":
            out += stroke(LIGHT, "M%d %d L%d %d L%d %d" % (x - 6, y, x - 2, y + 5, x + 6, y - 5), 2)
        else:
            out += text(LIGHT, key, x, y + 5, 10, width=1.8)
    out += caption(5, "LOCK THE ZRQ WITH A PIN")
    return out


class Pictures:
    """Every picture, by its path in the bundles."""

    def __init__(self, cabinets):
        # cabinets: (id, "PASS" or "SUB") for every cabinet of the speaker data.
        self.cabinets = cabinets

    def svgs(self):
        files = []

        def add(name, body, size=48, view=48):
            files.append(("images/" + name, svg(size, size, body, (view, view))))

        add("Quil_16x16.svg", app_mark(BLUE), 16)
        add("Quil_24x24.svg", app_mark(BLUE), 24)
        add("Quil_24x24_gray.svg", app_mark(GRAY), 24)
        logo = (text(BLUE, "ORVI", 120, 72, 52, width=11)
                + stroke(LIGHT, "M36 92 C90 102 150 102 204 92", 5))
        files.append(("images/ORVI.svg", svg(240, 110, logo)))
        add("zrq_icon.svg", device_mark(LIGHT))
        for direction in ("up", "down", "left", "right"):
            for suffix, colour in LOOKS:
                add("back_icon_%s%s.svg" % (direction, suffix), arrow(colour, direction))

        copy_back = "M16 13 L16 12 C16 9.8 17.8 8 20 8 L36 8 C38.2 8 40 9.8 40 12 L40 28 " \
                    "C40 30.2 38.2 32 36 32 L35 32"
        glyphs = {
            "btnCopy": lambda c: stroke(c, copy_back, 3) + rect(8, 16, 24, 24, 4, c, 3),
            "btnPaste": lambda c: (rect(10, 10, 28, 32, 4, c, 3)
                                   + rect(18, 6, 12, 8, 2.5, c, 3, filled=PANEL)
                                   + stroke(c, "M17 23 L31 23 M17 29 L31 29 M17 35 L26 35", 2.6)),
            "btnTrash": lambda c: stroke(c, "M8 14 L40 14 M19 14 L19 9 L29 9 L29 14 "
                                            "M12 14 L14.5 41 L33.5 41 L36 14 "
                                            "M20 20 L20.5 35 M28 20 L27.5 35", 3),
            "btnHide": lambda c: (stroke(c, "M5 24 C12 14 18 11 24 11 C30 11 36 14 43 24 "
                                            "C36 34 30 37 24 37 C18 37 12 34 5 24 Z", 3)
                                  + circle(24, 24, 6, c, 3) + stroke(c, "M9 39 L39 9", 3)),
            "btnSettings": gear,
            "btn_lock": lambda c: padlock(c, True),
            "btn_output_settings": faders,
            "btn_patch": patch_mark,
            "btn_add": lambda c: circle(24, 24, 20, c, 3) + stroke(c, "M14 24 L34 24 M24 14 L24 34"),
            "btn_less": lambda c: circle(24, 24, 20, c, 3) + stroke(c, "M14 24 L34 24"),
        }
        for name in ("btnCopy", "btnPaste", "btnTrash", "btn_add", "btn_less"):
            add(name + ".svg", glyphs[name](BLUE))
            add(name + "_pressed.svg", glyphs[name](DARK))
        for name in ("btnHide", "btnSettings", "btn_lock", "btn_output_settings", "btn_patch"):
            for suffix, colour in LOOKS:
                add(name + suffix + ".svg", glyphs[name](colour))

        add("checkIcon.svg", tick(WHITE))
        add("close_icon.svg", cross(BLUE))
        add("help.svg", help_mark(BLUE))
        add("linkIconSmall@2x.svg", chain(BLUE))
        add("locker.svg", padlock(BLUE, False))
        add("locker_lightblue.svg", padlock(LIGHT, True))
        add("locker_locked.svg", padlock(BLUE, True))
        add("locker_pressed.svg", padlock(DARK, False))
        add("magnGlass.svg", magnifier(BLUE, False))
        add("magnify_icon.svg", magnifier(BLUE, True))
        add("minimize_icon.svg", stroke(BLUE, "M12 34 L36 34"))
        add("reduce_icon.svg", stroke(BLUE, "M17 13 L17 11 C17 10 18 9 19 9 L37 9 C38 9 39 10 "
                                            "39 11 L39 29 C39 30 38 31 37 31 L35 31", 3)
            + rect(9, 17, 22, 22, 2, BLUE, 3))
        add("mode.svg", mode_mark(BLUE))
        add("mode_black.svg", mode_mark(BLACK))
        add("mode_gray.svg", mode_mark(GRAY))
        add("no_usb.svg", usb_mark(BLUE) + stroke(LIGHT, "M8 40 L40 8", 3.5))
        add("output_settings.svg", faders(BLUE))
        add("patch.svg", patch_mark(BLUE))
        add("quickstart.svg", rect(6, 10, 36, 28, 4, BLUE, 3)
            + fill(BLUE, "M20 17 L31 24 L20 31 Z"))
        add("refresh.svg", refresh_mark(BLUE))
        slider = lambda c: (rect(15, 7, 18, 34, 6, c, 3)
                            + stroke(c, "M20 19 L28 19 M20 24 L28 24 M20 29 L28 29", 2.4))
        add("slideField.svg", slider(BLUE))
        add("slideField_pressed.svg", slider(DARK))
        add("test.svg", rect(5, 10, 38, 28, 4, BLUE, 3)
            + stroke(BLUE, "M9 26 L16 26 L20 16 L26 33 L30 24 L39 24", 3))
        add("toolBtnSettings@2x.svg", gear(BLUE), 96)
        add("upload.svg", stroke(BLUE, "M24 31 L24 7 M14 17 L24 7 L34 17 M8 29 L8 40 L40 40 L40 29"))
        add("usb.svg", usb_mark(BLUE))
        add("usb_white.svg", usb_mark(WHITE))

        for shape in ("0", "1", "2", "3", "4", "5", "6", "1_NEG"):
            for suffix, colour in (("", BLUE), ("_off", OFF), ("_white", WHITE)):
                add("eq/eQType_%s%s.svg" % (shape, suffix), eq_icon(colour, shape))
        for name, d in (("more", "M14 19 L24 29 L34 19"), ("less", "M14 29 L24 19 L34 29")):
            add("eq/%s.svg" % name, stroke(BLUE, d, 4))
            add("eq/%s_off.svg" % name, stroke(OFF, d, 4))

        # The family buttons' plates: the views draw the letter (or "ALL") over them as text, at
        # a size they keep readable.
        for letter in "ABCDEFHIKLPQRSVWXY":
            add("series/seriesIcon%s.svg" % letter, rect(1, 1, 46, 46, 9, None, filled=PANEL))
        add("series/seriesIconAll.svg", rect(1, 1, 46, 46, 9, None, filled=PANEL))

        add("speakers/notAvailable.svg",
            circle(24, 24, 19, PANEL, filled=True) + circle(24, 24, 19, LIGHT, 3.5) + stroke(LIGHT, "M11 37 L37 11"))
        return files

    def drawings(self):
        """(drawing name, SVG, output path under the resources, [(width, height), ...])."""
        out = []
        icon = rect(1, 1, 46, 46, 10, None, filled=GROUND_BOTTOM) + app_mark(BLUE)
        out.append(("Quil_icon.svg", svg(48, 48, icon), "images/Quil.ico",
                    [(16, 16), (24, 24), (32, 32), (48, 48), (256, 256)]))
        busy = stroke(WHITE, "M56 32 A24 24 0 1 1 32 8", 7)
        out.append(("busyIndicator_white.svg", svg(64, 64, busy),
                    "images/busyIndicator_white.png", [(96, 96)]))
        for cab_id, kind in self.cabinets:
            # The generic families X and Y have one-letter pictures (the shortest prefix wins).
            ident = cab_id[0] if cab_id[0] in "XY" else cab_id
            out.append(("cabIcon%s.svg" % ident, cabinet(kind),
                        "images/speakers/cabIcon%s.png" % ident, [(160, 160)]))
        out.append(("cabIconUnknown.svg", cabinet("PASS"),
                    "images/speakers/cabIconUnknown.png", [(160, 160)]))
        screens = [
            ("Quil_Step_0_Windows", welcome("Windows")),
            ("Quil_Step_0_Android", welcome("Android")),
            ("Quil_Step_0_macOS", welcome("macOS")),
            ("Quil_Step_1", connect(False)),
            ("Quil_Step_1_Android", connect(True)),
            ("Quil_Step_2", main_screen()),
            ("Quil_Step_3", output_screen()),
            ("Quil_Step_4", eq_screen()),
            ("Quil_Step_5", pin_screen()),
        ]
        for name, body in screens:
            out.append((name + ".svg", svg(480, 320, body), "images/Presenter/%s.png" % name,
                        [(960, 640)]))
        return out

    def bundle_files(self):
        files = [path for path, _ in self.svgs()]
        files += [output for _, _, output, _ in self.drawings()]
        return files
