"""The girl, drawn from one face model in three poses.

The face is laid out in "face units": the origin is the midpoint between the
eyes, one unit is the distance between the eye centres, y points down.  Each
pose places that model in the design image (x right, y down) where the game
puts its layers, so that every layer cut out around its own design point
lines up with the others:

    spa     close-up of the face               eyes 193 px apart
    makeup  portrait, head and shoulders       eyes 186 px apart
    dress   the whole figure                   eyes  46 px apart
"""
import math

import draw
from draw import P
from registry import image

POSES = {
    "spa": (370.5, 318.5, 193.0),
    "makeup": (362.0, 350.0, 186.0),
    "dress": (396.0, 105.0, 46.0),
}

INK_W = {"spa": 4.0, "makeup": 4.0, "dress": 2.0}


class Face:
    """Face-unit geometry of one pose."""

    def __init__(self, pose=None, mx=0.0, my=0.0, s=1.0, lw=3.0):
        self.pose = pose
        if pose:
            self.mx, self.my, self.s = POSES[pose]
            self.lw = INK_W[pose]
        else:
            self.mx, self.my, self.s, self.lw = mx, my, s, lw

    def p(self, u, v):
        return self.mx + u * self.s, self.my + v * self.s

    def apply(self, ctx):
        """Makes face units the current user space (line widths stay in pixels)."""
        ctx.translate(self.mx, self.my)
        ctx.scale(self.s, self.s)


# ------------------------------------------------------------------ shapes

def head_path(ctx):
    ctx.new_sub_path()
    ctx.move_to(0, -0.88)
    ctx.curve_to(0.62, -0.88, 1.02, -0.48, 1.02, 0.18)
    ctx.curve_to(1.02, 0.78, 0.55, 1.28, 0, 1.3)
    ctx.curve_to(-0.55, 1.28, -1.02, 0.78, -1.02, 0.18)
    ctx.curve_to(-1.02, -0.48, -0.62, -0.88, 0, -0.88)
    ctx.close_path()


def eye_path(ctx, side, grow=0.0):
    draw.ellipse(ctx, side * 0.5, 0.0, 0.25 + grow, 0.19 + grow)


def skin(ctx, f, neck_to=2.0, shoulders=None):
    """Neck, ears and head in face units, outlined."""
    lw = f.lw
    # neck
    ctx.new_path()
    ctx.rectangle(-0.3, 0.9, 0.6, neck_to - 0.9)
    draw.fill_stroke(ctx, P["skin_shade"], None)
    if shoulders:
        shoulders(ctx)
    for side in (-1, 1):
        draw.ellipse(ctx, side * 1.0, 0.32, 0.15, 0.24)
        draw.fill_stroke(ctx, P["skin"], P["ink"], lw)
    head_path(ctx)
    draw.fill_stroke(ctx, P["skin"], P["ink"], lw)


def brows(ctx, f, colour=None):
    colour = colour or darker_hair()
    for side in (-1, 1):
        ctx.new_path()
        ctx.move_to(side * 0.28, -0.36)
        ctx.curve_to(side * 0.4, -0.47, side * 0.62, -0.47, side * 0.74, -0.38)
        draw.stroke(ctx, colour, f.lw * 1.8)


def darker_hair():
    return draw.darker(P["hair"], 0.2)


def nose(ctx, f):
    ctx.new_path()
    ctx.move_to(-0.04, 0.36)
    ctx.curve_to(0.0, 0.44, 0.06, 0.46, 0.08, 0.42)
    draw.stroke(ctx, draw.with_alpha(P["ink"], 0.6), f.lw)


def cut_eyes(ctx):
    """Opens the eye holes through what is drawn so far (eyes lie beneath)."""
    import cairo
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for side in (-1, 1):
        eye_path(ctx, side)
        ctx.fill()
    ctx.restore()


def eye_outline(ctx, f):
    for side in (-1, 1):
        eye_path(ctx, side)
        draw.stroke(ctx, draw.with_alpha(P["ink"], 0.7), f.lw * 0.8)


def eye_white(ctx, f, sides=(-1, 1)):
    for side in sides:
        eye_path(ctx, side, 0.02)
        draw.fill_stroke(ctx, P["eye_white"], None)
        draw.ellipse(ctx, side * 0.5, 0.12, 0.22, 0.06)
        draw.fill_stroke(ctx, draw.with_alpha(P["blue_light"], 0.5), None)


def iris(ctx, f, side, colour, style=0):
    x, y, r = side * 0.5, 0.02, 0.17
    draw.circle(ctx, x, y, r)
    ctx.set_source(draw.radial(ctx, x, y, r, [(0, draw.lighter(colour, 0.35)), (1, draw.darker(colour, 0.25))]))
    ctx.fill()
    draw.circle(ctx, x, y, r)
    draw.stroke(ctx, draw.darker(colour, 0.5), f.lw * 0.7)
    pupil = P["dark"]
    if style == 1:
        draw.circle(ctx, x, y, r * 0.75)
        draw.stroke(ctx, draw.lighter(colour, 0.6), f.lw * 0.8)
    if style == 2:
        draw.star_path(ctx, x, y, r * 0.5, r * 0.22)
    elif style == 3:
        draw.heart_path(ctx, x, y, r * 0.4)
    elif style == 4:
        draw.ellipse(ctx, x, y, r * 0.18, r * 0.5)
    elif style == 5:
        draw.flower_path(ctx, x, y, r * 0.7)
    else:
        draw.circle(ctx, x, y, r * 0.45)
    draw.fill_stroke(ctx, pupil, None)
    draw.circle(ctx, x - r * 0.35, y - r * 0.38, r * 0.22)
    draw.fill_stroke(ctx, P["white"], None)
    draw.circle(ctx, x + r * 0.35, y + r * 0.3, r * 0.1)
    draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.8), None)


LENS = [  # (colour, pupil style) of lens 1..10; the plain eye ball is brown
    ("#3e8ee8", 0), ("#4cc46a", 1), ("#9b6ad6", 2), ("#ff6fae", 3), ("#1fa89a", 4),
    ("#f0a030", 5), ("#8a8f9e", 1), ("#e04848", 2), ("#5ad0f0", 3), ("#c9a0ff", 0),
]
PLAIN_EYE = ("#7a4a2e", 0)


def lens_colour(n):
    hexc, style = LENS[n - 1] if n else PLAIN_EYE
    return draw.rgb(hexc), style


def lashes(ctx, f, n=1):
    """Upper lid line and lashes; ten styles (length, count, curl, colour)."""
    colours = ["#2e2540", "#5a2d4a", "#2a3f8a", "#6a3fa8", "#3b2416",
               "#2e2540", "#a02d6a", "#1e5a5a", "#2e2540", "#4a2060"]
    col = draw.rgb(colours[(n - 1) % 10])
    count = 3 + (n % 4)
    length = 0.12 + 0.03 * ((n * 3) % 5)
    curl = 0.5 + 0.15 * (n % 3)
    lw = f.lw * (1.6 + 0.2 * (n % 3))
    for side in (-1, 1):
        cx = side * 0.5
        ctx.new_path()
        ctx.move_to(cx - side * 0.27, 0.02)
        ctx.curve_to(cx - side * 0.15, -0.24, cx + side * 0.15, -0.24, cx + side * 0.3, -0.04)
        draw.stroke(ctx, col, lw * 1.3)
        for i in range(count):
            t = (i + 1) / (count + 1)
            a = math.pi * (0.9 - 0.5 * t)
            bx = cx + side * (-0.2 + 0.45 * t)
            by = -0.2 + 0.1 * abs(t - 0.45)
            ex = bx + side * length * math.cos(a) * -1 * -1 * (0.6 + t)
            ey = by - length * (0.8 + curl * t)
            ctx.new_path()
            ctx.move_to(bx, by)
            ctx.curve_to(bx + side * length * 0.2, by - length * 0.5, ex, ey + length * 0.3, ex + side * 0.04, ey)
            draw.stroke(ctx, col, lw * 0.7)
        if n in (3, 6, 9):  # winged liner
            ctx.new_path()
            ctx.move_to(cx + side * 0.26, -0.05)
            ctx.line_to(cx + side * 0.42, -0.16)
            draw.stroke(ctx, col, lw)


SHADOWS = ["#c06ad6", "#4aa3f0", "#3cc2c2", "#6cc96c", "#ffb02e",
           "#ff6fae", "#8a5cf0", "#f07a9a", "#f0c060", "#2f6fe0"]


def shadow(ctx, f, n=1):
    col = draw.rgb(SHADOWS[(n - 1) % 10])
    shape = n % 3
    for side in (-1, 1):
        cx = side * 0.5
        ctx.new_path()
        ctx.move_to(cx - side * 0.28, -0.02)
        top = -0.34 if shape == 0 else -0.3
        ctx.curve_to(cx - side * 0.22, top, cx + side * 0.2, top - 0.04, cx + side * (0.4 if shape == 2 else 0.32), -0.1)
        ctx.curve_to(cx + side * 0.12, -0.2, cx - side * 0.12, -0.2, cx - side * 0.28, -0.02)
        ctx.close_path()
        ctx.set_source(draw.linear(ctx, cx, -0.05, cx, top, [(0, draw.with_alpha(col, 0.9)), (1, draw.with_alpha(draw.lighter(col, 0.4), 0.35))]))
        ctx.fill()
        if shape == 1:
            for k in range(3):
                draw.circle(ctx, cx + side * (-0.1 + 0.12 * k), -0.22 + 0.02 * k, 0.018)
                draw.fill_stroke(ctx, P["white"], None)


LIPS = ["#f0455a", "#ff6fae", "#d63d86", "#c0392b", "#ff9a7a",
        "#9b4ad6", "#e0607a", "#ff3f7f", "#b05070", "#ff7f50"]


def lips(ctx, f, n=1):
    col = draw.rgb(LIPS[(n - 1) % 10])
    w = 0.2 + 0.03 * (n % 3)
    h_top, h_bot = 0.07 + 0.01 * (n % 2), 0.09 + 0.015 * (n % 3)
    y = 0.8
    ctx.new_path()
    ctx.move_to(-w, y)
    ctx.curve_to(-w * 0.6, y - h_top * 1.2, -w * 0.2, y - h_top * 1.3, 0, y - h_top * 0.6)
    ctx.curve_to(w * 0.2, y - h_top * 1.3, w * 0.6, y - h_top * 1.2, w, y)
    ctx.curve_to(w * 0.6, y + h_bot * 1.4, -w * 0.6, y + h_bot * 1.4, -w, y)
    ctx.close_path()
    draw.fill_stroke(ctx, col, draw.darker(col, 0.45), f.lw * 0.8)
    ctx.new_path()
    ctx.move_to(-w * 0.9, y + 0.005)
    ctx.curve_to(-w * 0.3, y + 0.03, w * 0.3, y + 0.03, w * 0.9, y + 0.005)
    draw.stroke(ctx, draw.darker(col, 0.45), f.lw * 0.7)
    draw.shine(ctx, w * 0.35, y + h_bot * 0.55, w * 0.18, h_bot * 0.25, 0.6)


BLUSH = ["#ff9fb0", "#ff7f9f", "#ffa07a", "#f08bd0", "#ff6f6f",
         "#ffb6c1", "#e07ab0", "#ff8fa0", "#f0a0ff", "#ff9060"]


def blush(ctx, f, n=1):
    col = draw.with_alpha(draw.rgb(BLUSH[(n - 1) % 10]), 0.55)
    shape = (n - 1) % 5
    for side in (-1, 1):
        x, y = side * 0.62, 0.62
        if shape == 0:
            draw.ellipse(ctx, x, y, 0.19, 0.12)
        elif shape == 1:
            draw.heart_path(ctx, x, y, 0.12)
        elif shape == 2:
            draw.star_path(ctx, x, y, 0.15, 0.07)
        elif shape == 3:
            for k in range(3):
                draw.ellipse(ctx, x + side * (k - 1) * 0.08, y, 0.025, 0.08, side * 0.4)
        else:
            draw.circle(ctx, x, y, 0.14)
        ctx.set_source_rgba(*col)
        ctx.fill()


# ------------------------------------------------------------------ hair

HAIR = ["#7a4a2e", "#f2c94c", "#2e2540", "#d0522d", "#ff8fc8",
        "#9b6ad6", "#4aa3f0", "#a0522d", "#ece6d8", "#2fa8a0"]


def hair(ctx, f, n, length):
    """Hair style n in face units over the head, framing the face.

    `length` is how far (face units) long hair falls below the eyes.
    """
    col = draw.rgb(HAIR[(n - 1) % 10])
    ink = draw.darker(col, 0.45)
    lw = f.lw
    style = (n - 1) % 10
    long_to = {0: length, 1: 1.35, 2: 1.0, 3: length, 4: 1.0,
               5: length * 0.9, 6: length * 0.7, 7: 0.55, 8: length, 9: length * 0.85}[style]
    width = 1.2 if style in (3, 6) else 1.12
    # the mass behind and beside the face
    ctx.new_path()
    ctx.move_to(0, -1.22)
    ctx.curve_to(0.9, -1.22, width + 0.05, -0.6, width, 0.2)
    ctx.line_to(width * (0.95 if style != 3 else 1.05), long_to)
    ctx.curve_to(width * 0.9, long_to + 0.15, 0.8, long_to + 0.15, 0.78, long_to - 0.05)
    ctx.line_to(0.95, 0.2)
    ctx.curve_to(0.95, -0.5, 0.55, -0.62, 0, -0.55)
    ctx.curve_to(-0.55, -0.62, -0.95, -0.5, -0.95, 0.2)
    ctx.line_to(-0.78, long_to - 0.05)
    ctx.curve_to(-0.8, long_to + 0.15, -width * 0.9, long_to + 0.15, -width * (0.95 if style != 3 else 1.05), long_to)
    ctx.line_to(-width, 0.2)
    ctx.curve_to(-width - 0.05, -0.6, -0.9, -1.22, 0, -1.22)
    ctx.close_path()
    draw.fill_stroke(ctx, col, ink, lw)
    # fringe
    ctx.new_path()
    if style in (7, 8):  # swept to one side
        ctx.move_to(-0.98, -0.2)
        ctx.curve_to(-0.7, -1.0, 0.5, -1.1, 0.98, -0.3)
        ctx.curve_to(0.5, -0.7, -0.2, -0.55, -0.98, -0.2)
    else:
        ctx.move_to(-0.98, -0.1)
        ctx.curve_to(-0.9, -0.95, 0.9, -0.95, 0.98, -0.1)
        steps = 5
        for i in range(steps, 0, -1):
            x0 = -0.98 + 1.96 * i / steps
            x1 = -0.98 + 1.96 * (i - 0.5) / steps
            x2 = -0.98 + 1.96 * (i - 1) / steps
            ctx.curve_to(x0, -0.55, x1, -0.45, x1, -0.5 if i % 2 else -0.56)
            ctx.curve_to(x1, -0.6, x2, -0.6, x2, -0.1 if i == 1 else -0.55)
    ctx.close_path()
    draw.fill_stroke(ctx, col, ink, lw)
    draw.shine(ctx, -0.45, -0.88, 0.28, 0.07, 0.45)
    # the style's own extras
    if style == 2:  # ponytail
        draw.ellipse(ctx, 1.15, -0.6, 0.3, 0.7, 0.5)
        draw.fill_stroke(ctx, col, ink, lw)
    elif style == 4:  # two buns
        for side in (-1, 1):
            draw.circle(ctx, side * 0.72, -1.05, 0.32)
            draw.fill_stroke(ctx, col, ink, lw)
    elif style == 5:  # braids
        for side in (-1, 1):
            for k in range(5):
                draw.ellipse(ctx, side * 1.05, 0.5 + k * (length * 0.9 - 0.5) / 5, 0.13, 0.12)
                draw.fill_stroke(ctx, col, ink, lw)
    elif style == 9:  # twin tails with ribbons
        for side in (-1, 1):
            draw.ellipse(ctx, side * 1.35, 0.6, 0.25, 0.75, side * 0.2)
            draw.fill_stroke(ctx, col, ink, lw)
            draw.heart_path(ctx, side * 1.05, -0.45, 0.14)
            draw.fill_stroke(ctx, P["pink"], P["ink"], lw)
    elif style == 3:  # curls
        for k in range(6):
            for side in (-1, 1):
                draw.circle(ctx, side * 1.12, 0.3 + k * (length - 0.3) / 6, 0.12)
                draw.fill_stroke(ctx, col, ink, lw)
    elif style == 6:  # headband
        ctx.new_path()
        ctx.arc(0, 0.1, 1.02, math.pi * 1.12, math.pi * 1.88)
        draw.stroke(ctx, draw.rgb("#ff6fae"), lw * 3)


# ------------------------------------------------------------------ jewellery

JEWEL = ["#f5c542", "#d8dde6", "#ff6fae", "#4aa3f0", "#9b6ad6",
         "#4cc46a", "#f0455a", "#3cc2c2", "#ffb02e", "#ffffff"]


def jewel(ctx, kind, x, y, r, col, lw):
    ink = draw.darker(col, 0.5)
    if kind == 0:
        draw.circle(ctx, x, y, r)
    elif kind == 1:
        draw.star_path(ctx, x, y, r * 1.2, r * 0.5)
    elif kind == 2:
        draw.heart_path(ctx, x, y, r)
    elif kind == 3:
        draw.polygon(ctx, [(x, y - r * 1.3), (x + r, y), (x, y + r * 1.3), (x - r, y)])
    else:
        draw.flower_path(ctx, x, y, r * 1.3)
    draw.fill_stroke(ctx, col, ink, lw)
    draw.circle(ctx, x - r * 0.3, y - r * 0.3, r * 0.25)
    draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.8), None)


def earrings(ctx, f, n):
    col = draw.rgb(JEWEL[(n - 1) % 10])
    metal = P["gold"] if n % 2 else P["silver"]
    lw = f.lw * 0.8
    kind = (n - 1) % 5
    for side in (-1, 1):
        x, y = side * 1.03, 0.52
        draw.circle(ctx, x, y, 0.035)
        draw.fill_stroke(ctx, metal, draw.darker(metal, 0.4), lw)
        if n in (1, 6):  # hoops
            draw.circle(ctx, x, y + 0.17, 0.15)
            draw.stroke(ctx, metal, f.lw * 2.2)
            jewel(ctx, kind, x, y + 0.32, 0.05, col, lw)
        else:
            drop = 0.12 + 0.06 * (n % 3)
            ctx.new_path()
            ctx.move_to(x, y)
            ctx.line_to(x, y + drop)
            draw.stroke(ctx, metal, f.lw * 1.2)
            jewel(ctx, kind, x, y + drop + 0.08, 0.08, col, lw)


def necklace(ctx, f, n):
    col = draw.rgb(JEWEL[(n + 2) % 10])
    metal = P["gold"] if n % 2 else P["silver"]
    lw = f.lw
    kind = (n - 1) % 5
    ctx.new_path()
    ctx.move_to(-0.45, 1.88)
    ctx.curve_to(-0.4, 2.3, 0.4, 2.3, 0.45, 1.88)
    if n in (2, 5, 8):  # beads
        for i in range(11):
            t = i / 10
            x = -0.45 + 0.9 * t
            yb = 1.88 + 0.42 * (1 - (2 * t - 1) ** 2) * 0.78
            draw.circle(ctx, x, yb, 0.05)
            draw.fill_stroke(ctx, col if i % 2 else P["white"], draw.darker(col, 0.5), lw * 0.6)
    else:
        draw.stroke(ctx, metal, lw * (1.8 if n % 3 else 2.6))
    jewel(ctx, kind, 0, 2.32 + 0.05 * (n % 2), 0.13 + 0.02 * (n % 3), col, lw)
    if n in (4, 9):
        for side in (-1, 1):
            jewel(ctx, 0, side * 0.25, 2.17, 0.06, col, lw * 0.7)


# ------------------------------------------------------------------ poses: bodies

def bare_shoulders(ctx, w, bottom, y1, y2, y3):
    """Skin from the neck (y3) out to shoulders w wide, down to `bottom`, in face units."""
    ctx.new_path()
    ctx.move_to(-w, bottom)
    ctx.curve_to(-w, y1, -0.9, y2, -0.3, y3)
    ctx.line_to(0.3, y3)
    ctx.curve_to(0.9, y2, w, y1, w, bottom)
    ctx.close_path()
    draw.fill_stroke(ctx, P["skin"], P["ink"], 4)


def spa_shoulders(ctx):
    bare_shoulders(ctx, 1.9, 3.2, 2.2, 1.95, 1.85)
    # spa robe
    ctx.new_path()
    ctx.move_to(-1.95, 3.3)
    ctx.curve_to(-1.9, 2.5, -1.1, 2.2, -0.7, 2.2)
    ctx.line_to(0, 2.9)
    ctx.line_to(0.7, 2.2)
    ctx.curve_to(1.1, 2.2, 1.9, 2.5, 1.95, 3.3)
    ctx.close_path()
    draw.fill_stroke(ctx, P["white"], P["ink"], 4)


def makeup_shoulders(ctx):
    bare_shoulders(ctx, 2.0, 3.6, 2.4, 2.0, 1.92)
    # top with a wide neckline
    ctx.new_path()
    ctx.move_to(-2.05, 3.7)
    ctx.curve_to(-2.0, 2.8, -1.6, 2.55, -1.3, 2.5)
    ctx.curve_to(-0.6, 3.0, 0.6, 3.0, 1.3, 2.5)
    ctx.curve_to(1.6, 2.55, 2.0, 2.8, 2.05, 3.7)
    ctx.close_path()
    draw.fill_stroke(ctx, P["purple_light"], P["ink"], 4)


def face_base(ctx, f, shoulders, neck_to, holes=True):
    ctx.save()
    f.apply(ctx)
    skin(ctx, f, neck_to, shoulders)
    brows(ctx, f)
    nose(ctx, f)
    if holes:
        cut_eyes(ctx)
        eye_outline(ctx, f)
    ctx.restore()


def in_face(f, fn):
    def paint(ctx):
        ctx.save()
        f.apply(ctx)
        fn(ctx)
        ctx.restore()
    return paint


# Dress-up figure, drawn in design-image pixels around the face of the dress pose.
FIG = {
    "shoulder_y": 200, "waist_y": 330, "hip_y": 395, "knee_y": 640, "ankle_y": 860,
    "wrist_l": (322, 468), "wrist_r": (470, 468), "foot_l": (375, 882), "foot_r": (418, 882),
}


def figure_body(ctx):
    ink, lw = P["ink"], 2.5
    # legs
    for x in (378, 415):
        ctx.new_path()
        ctx.move_to(x - 13, FIG["hip_y"])
        ctx.line_to(x - 9, FIG["ankle_y"])
        ctx.line_to(x + 9, FIG["ankle_y"])
        ctx.line_to(x + 13, FIG["hip_y"])
        ctx.close_path()
        draw.fill_stroke(ctx, P["skin"], ink, lw)
    # arms
    for (sx, wx) in ((352, FIG["wrist_l"]), (440, FIG["wrist_r"])):
        ctx.new_path()
        ctx.move_to(sx, FIG["shoulder_y"] + 4)
        ctx.curve_to(sx + (wx[0] - sx) * 0.4, 300, wx[0], 400, wx[0], wx[1])
        draw.stroke(ctx, ink, 15)
        ctx.new_path()
        ctx.move_to(sx, FIG["shoulder_y"] + 4)
        ctx.curve_to(sx + (wx[0] - sx) * 0.4, 300, wx[0], 400, wx[0], wx[1])
        draw.stroke(ctx, P["skin"], 11)
        draw.ellipse(ctx, wx[0], wx[1] + 14, 8, 12)
        draw.fill_stroke(ctx, P["skin"], ink, lw)
    # torso in a plain slip
    ctx.new_path()
    ctx.move_to(352, FIG["shoulder_y"])
    ctx.curve_to(345, 260, 362, 300, 364, FIG["waist_y"])
    ctx.curve_to(356, 360, 356, 380, 360, FIG["hip_y"] + 20)
    ctx.line_to(432, FIG["hip_y"] + 20)
    ctx.curve_to(436, 380, 436, 360, 428, FIG["waist_y"])
    ctx.curve_to(430, 300, 447, 260, 440, FIG["shoulder_y"])
    ctx.close_path()
    draw.fill_stroke(ctx, P["white"], ink, lw)


def figure_character(ctx):
    f = Face("dress")
    figure_body(ctx)
    ctx.save()
    f.apply(ctx)
    skin(ctx, f, 2.1, None)
    brows(ctx, f)
    nose(ctx, f)
    ctx.restore()


# ------------------------------------------------------------------ registration

def design_layer(cx, cy, paint):
    return draw.layer(cx, cy, paint)


def register_layer(name, cx, cy, paint):
    image(name)(lambda _n: design_layer(cx, cy, paint))


def register_all():
    spa, mk, dr = Face("spa"), Face("makeup"), Face("dress")

    # spa close-up
    register_layer("Eye White part.png", 368.026, 708.677, in_face(spa, lambda c: eye_white(c, spa)))
    register_layer("Left Eye Balla.png", 274.180, 704.684,
                   in_face(spa, lambda c: iris(c, spa, -1, *lens_colour(0))))
    register_layer("Right Eye Ball.png", 466.863, 705.682,
                   in_face(spa, lambda c: iris(c, spa, 1, *lens_colour(0))))
    register_layer("spa_character.png", 373.018, 552.933,
                   lambda c: face_base(c, spa, spa_shoulders, 2.0))
    register_layer("Lips.png", 374.016, 553.931, in_face(spa, lambda c: lips(c, spa, 2)))

    # makeup portrait
    register_layer("Eye-White-Part.png", 360.039, 674.726, in_face(mk, lambda c: eye_white(c, mk)))

    def both_irises(face, n):
        def paint(c):
            for side in (-1, 1):
                iris(c, face, side, *lens_colour(n))
        return in_face(face, paint)

    register_layer("Eye-Ball.png", 362.036, 674.733, both_irises(mk, 0))
    for n in range(1, 11):
        register_layer("Lence %d_Use.png" % n, 362.036, 674.733, both_irises(mk, n))
    register_layer("makeup_Character.png", 365, 523, lambda c: face_base(c, mk, makeup_shoulders, 2.0))

    # dress-up figure and its fixed makeup
    register_layer("dress_Character.png", 384, 520, figure_character)
    register_layer("Eye-Shadow-8_Use.png", 395.979919, 924.322815, in_face(dr, lambda c: shadow(c, dr, 8)))
    register_layer("dress_Eye-White-Part.png", 395.979919, 919.330933, in_face(dr, lambda c: (eye_white(c, dr), eye_outline(c, dr))))
    register_layer("Eye-Lash-1_Use.png", 396.978241, 919.330933, in_face(dr, lambda c: lashes(c, dr, 1)))
    register_layer("Blusher-1_Use.png", 397.976654, 890.378479, in_face(dr, lambda c: blush(c, dr, 1)))
    register_layer("Left-Eye-Ball.png", 373.017639, 918.332642, in_face(dr, lambda c: iris(c, dr, -1, *lens_colour(0))))
    register_layer("Right-Eye-Ball.png", 418.94223, 918.332642, in_face(dr, lambda c: iris(c, dr, 1, *lens_colour(0))))
    register_layer("Lips-1_Use.png", 396.978241, 879.396606, in_face(dr, lambda c: lips(c, dr, 1)))


register_all()
