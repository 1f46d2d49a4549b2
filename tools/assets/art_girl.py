"""The girl, drawn from one face model in three poses.

The face is laid out in "face units": the origin is the midpoint between the
eyes, one unit is the distance between the eye centres, y points down.  Each
pose places that model in the design image (x right, y down) where the game
puts its layers, so that every layer cut out around its own design point
lines up with the others:

    spa     close-up of the face               eyes 193 px apart
    makeup  portrait, head and shoulders       eyes 186 px apart
    dress   the whole figure                   eyes  80 px apart

On every screen she is the same child: a round head with big eyes, and on the
whole figure a body of about 3.8 more heads (4.8 heads in all), bent from the
body drawing by `body_bend`.
"""
import math

import draw
from draw import P
from registry import image

POSES = {
    "spa": (370.5, 318.5, 193.0),
    "makeup": (362.0, 350.0, 186.0),
    "dress": (396.0, 118.0, 80.0),
}

INK_W = {"spa": 4.0, "makeup": 4.0, "dress": 2.5}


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
    ctx.curve_to(1.02, 0.88, 0.66, 1.28, 0, 1.3)
    ctx.curve_to(-0.66, 1.28, -1.02, 0.88, -1.02, 0.18)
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
    if neck_to > 1.3:  # the neck's sides, outlined from under the chin down to the shoulders
        for side in (-1, 1):
            ctx.new_path()
            ctx.move_to(side * 0.3, 1.1)
            ctx.line_to(side * 0.3, neck_to)
            draw.stroke(ctx, P["ink"], lw)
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
        ctx.move_to(side * 0.28, -0.41)
        ctx.curve_to(side * 0.4, -0.52, side * 0.62, -0.52, side * 0.74, -0.43)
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
    ctx.set_source(
        draw.radial(ctx, x, y, r, [(0, draw.lighter(colour, 0.35)), (1, draw.darker(colour, 0.25))])
    )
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
    ("#3e8ee8", 0),
    ("#4cc46a", 1),
    ("#6a2fd0", 2),
    ("#ff6fae", 3),
    ("#f0c030", 4),
    ("#f07a20", 5),
    ("#8a8f9e", 1),
    ("#e04848", 2),
    ("#8adf40", 3),
    ("#a05a30", 1),
]
PLAIN_EYE = ("#7a4a2e", 0)


def lens_colour(n):
    hexc, style = LENS[n - 1] if n else PLAIN_EYE
    return draw.rgb(hexc), style


# The upper lid of each eye (side * x outwards), the line the lashes grow from.
def lid(cx, side):
    return (
        (cx - side * 0.27, 0.02),
        (cx - side * 0.15, -0.25),
        (cx + side * 0.15, -0.25),
        (cx + side * 0.3, -0.04),
    )


def lid_path(ctx, cx, side, dy=0.0):
    p0, p1, p2, p3 = [(x, y + dy) for x, y in lid(cx, side)]
    ctx.move_to(*p0)
    ctx.curve_to(*p1, *p2, *p3)


BROW_CLEAR = -0.37  # lash tips stay below this line (the brows start at -0.41)

# colour, lashes, length, where along the lid they start (0 inner corner .. 1 outer), liner wing,
# lower lashes, stroke weight: ten sets that differ in colour and in shape.
LASHES = [
    ("#2e2540", 5, 0.12, 0.25, False, 0, 1.0),  # 1 natural black
    ("#8a4a1a", 3, 0.24, 0.55, False, 0, 1.5),  # 2 brown, long bold outer flicks
    ("#2a5ad0", 4, 0.13, 0.45, True, 0, 1.3),  # 3 blue with a winged liner
    ("#5a2aa0", 8, 0.1, 0.1, False, 0, 0.9),  # 4 deep purple, dense
    ("#1e7a7a", 4, 0.13, 0.35, False, 3, 1.0),  # 5 teal with lower lashes
    ("#c0307a", 5, 0.16, 0.4, True, 0, 1.2),  # 6 magenta, curled, winged
    ("#2f8a3a", 7, 0.17, 0.2, False, 0, 0.9),  # 7 green doll lashes
    ("#e8a000", 3, 0.12, 0.55, False, 0, 1.6),  # 8 gold, a thick liner
    ("#e0701e", 6, 0.11, 0.3, False, 4, 1.0),  # 9 copper, lower lashes
    ("#4a1060", 2, 0.22, 0.75, False, 2, 1.2),  # 10 plum, two long flicks
]


def lashes(ctx, f, n=1):
    """Upper lid line and lashes of set n; the tips stay under the brows.  Every stroke has a dark
    edge, so the lashes show on every shadow; lower lashes grow from a fine line on the lower rim."""
    hexc, count, length, start, wing, lower, weight = LASHES[(n - 1) % 10]
    col = draw.rgb(hexc)
    edge = draw.darker(col, 0.5)
    lw = f.lw * 1.7 * weight
    rim = f.lw * 0.3  # the dark edge's width on each side

    def line(width):
        """Strokes the current path: the dark edge under the colour."""
        path = ctx.copy_path()
        draw.stroke(ctx, edge, width + 2 * rim)
        ctx.append_path(path)
        draw.stroke(ctx, col, width)

    for side in (-1, 1):
        cx = side * 0.5
        for i in range(count):
            t = start + (1 - start) * (i + 0.5) / count
            bx, by = bezier(*lid(cx, side), min(t, 0.97))
            a = math.radians(100 - 70 * t)  # up at the inner end, outwards at the outer end
            reach = length * (0.7 + 0.5 * t)
            ex, ey = bx + side * reach * math.cos(a), by - reach * math.sin(a)
            ey = max(ey, BROW_CLEAR)
            ctx.new_path()
            ctx.move_to(bx, by)
            ctx.curve_to(
                bx + side * reach * 0.1, by - reach * 0.6, ex - side * reach * 0.2, ey + reach * 0.1, ex, ey
            )
            line(lw * 0.7)
        ctx.new_path()
        lid_path(ctx, cx, side)
        line(lw * 1.3 - 2 * rim)
        if wing:
            ctx.new_path()
            ctx.move_to(cx + side * 0.24, -0.08)
            ctx.curve_to(cx + side * 0.32, -0.1, cx + side * 0.4, -0.15, cx + side * 0.46, -0.2)
            line(lw)
        if lower:
            roots = []
            for i in range(lower):
                t = 0.35 + 0.6 * i / max(lower - 1, 1)
                bx = cx + side * (-0.2 + 0.45 * t)
                roots.append((bx, lower_rim(cx, bx)))
            ctx.new_path()  # the fine line they grow from, along the rim
            xs = [cx + side * (-0.2 + 0.45 * (0.3 + 0.7 * k / 8)) for k in range(9)]
            ctx.move_to(xs[0], lower_rim(cx, xs[0]))
            for x in xs[1:]:
                ctx.line_to(x, lower_rim(cx, x))
            line(lw * 0.35)
            for bx, by in roots:
                ctx.new_path()
                ctx.move_to(bx, by - 0.01)
                ctx.line_to(bx + side * 0.035, by + 0.075)
                line(lw * 0.45)


def lower_rim(cx, x):
    """The eye's lower rim under x (the eye is an ellipse 0.25 by 0.19 round (cx, 0))."""
    return 0.19 * math.sqrt(max(0.0, 1 - ((x - cx) / 0.25) ** 2))


# colour, look: ten shadows that differ in colour and in how they sit on the lid.
SHADOWS = [
    ("#8a3fe0", "full"),
    ("#4aa3f0", "glitter"),
    ("#3cc2c2", "winged"),
    ("#6cc96c", "two_tone"),
    ("#ffb02e", "halo"),
    ("#ff6fae", "crease"),
    ("#b8c0d0", "stars"),
    ("#c8708a", "smoky"),
    ("#f04848", "rainbow"),
    ("#ff8ad8", "hearts"),
]


def lid_area(ctx, cx, side, top=-0.42, reach=0.34):
    """The lid from the lash line up towards the brow, as one closed path."""
    ctx.new_path()
    lid_path(ctx, cx, side)
    ctx.curve_to(cx + side * (reach + 0.02), -0.1, cx + side * 0.22, top, cx, top + 0.02)
    ctx.curve_to(cx - side * 0.2, top + 0.03, cx - side * 0.32, -0.16, cx - side * 0.27, 0.02)
    ctx.close_path()


def shadow(ctx, f, n=1):
    hexc, look = SHADOWS[(n - 1) % 10]
    col = draw.rgb(hexc)
    for side in (-1, 1):
        cx = side * 0.5
        top = -0.46 if look == "smoky" else -0.42
        lid_area(ctx, cx, side, top)
        if look == "halo":
            ctx.set_source(
                draw.radial(
                    ctx,
                    cx,
                    -0.2,
                    0.3,
                    [
                        (0, draw.with_alpha(P["white"], 0.95)),
                        (0.45, draw.with_alpha(draw.lighter(col, 0.4), 0.95)),
                        (1, draw.with_alpha(col, 0.95)),
                    ],
                )
            )
        elif look == "two_tone":  # pale inner half, coloured outer half
            pale, full = draw.rgb("#fff1b8", 0.95), draw.with_alpha(col, 0.95)
            ctx.set_source(
                draw.linear(
                    ctx,
                    cx - side * 0.3,
                    0,
                    cx + side * 0.3,
                    0,
                    [(0, pale), (0.45, pale), (0.55, full), (1, full)],
                )
            )
        elif look == "rainbow":  # three bands from the lashes up
            bands = [draw.with_alpha(col, 0.95), draw.rgb("#ffd54f", 0.95), draw.rgb("#4aa3f0", 0.95)]
            stops = []
            for k, c in enumerate(bands):
                stops += [(k / 3 + (0.01 if k else 0), c), ((k + 1) / 3, c)]
            ctx.set_source(draw.linear(ctx, 0, -0.2, 0, top, stops))
        else:
            alpha = 0.95 if look != "smoky" else 1.0
            ctx.set_source(
                draw.linear(
                    ctx,
                    cx,
                    -0.15,
                    cx,
                    top,
                    [(0, draw.with_alpha(col, alpha)), (1, draw.with_alpha(draw.lighter(col, 0.35), 0.75))],
                )
            )
        ctx.fill()
        if look == "winged":
            draw.polygon(ctx, [(cx + side * 0.26, -0.06), (cx + side * 0.52, -0.3), (cx + side * 0.22, -0.3)])
            ctx.set_source_rgba(*draw.with_alpha(col, 0.95))
            ctx.fill()
        elif look == "crease":
            ctx.new_path()
            ctx.move_to(cx - side * 0.24, -0.12)
            ctx.curve_to(cx - side * 0.1, -0.4, cx + side * 0.2, -0.4, cx + side * 0.33, -0.1)
            draw.stroke(ctx, draw.darker(col, 0.45), f.lw * 1.6)
        elif look == "glitter":
            for k in range(7):
                draw.circle(ctx, cx + side * (-0.18 + 0.07 * k), -0.3 + 0.05 * ((k * 3) % 3), 0.02)
                draw.fill_stroke(ctx, P["white"], None)
        elif look == "stars":
            for k in range(3):
                draw.star_path(ctx, cx + side * (-0.12 + 0.14 * k), -0.3 + 0.03 * (k % 2), 0.06, 0.025)
                draw.fill_stroke(ctx, P["yellow_light"], None)
        elif look == "hearts":
            for k in range(3):
                draw.heart_path(ctx, cx + side * (-0.12 + 0.14 * k), -0.3 + 0.03 * (k % 2), 0.04)
                draw.fill_stroke(ctx, P["pink_light"], None)


# colour, width, upper and lower height, cupid's bow dip, corner lift, finish: ten mouths.
LIPS = [
    ("#f0455a", 0.22, 0.075, 0.1, 0.6, 0.0, "plain"),  # 1 classic red
    ("#ff6fae", 0.17, 0.1, 0.12, 0.9, 0.0, "gloss"),  # 2 pink heart mouth
    ("#c0392b", 0.27, 0.06, 0.08, 0.4, 0.05, "plain"),  # 3 wide dark smile
    ("#ff9a7a", 0.14, 0.07, 0.1, 0.3, 0.0, "gloss"),  # 4 small peach pout
    ("#9b4ad6", 0.22, 0.08, 0.11, 0.6, 0.0, "ombre"),  # 5 purple ombre
    ("#ff3f7f", 0.24, 0.09, 0.13, 0.7, 0.0, "shine"),  # 6 hot pink, big shine
    ("#ff9fd0", 0.21, 0.08, 0.1, 0.6, 0.0, "two_tone"),  # 7 baby pink, two tones
    ("#e0607a", 0.12, 0.09, 0.12, 0.1, 0.0, "kiss"),  # 8 rose, a round kiss
    ("#d63d86", 0.25, 0.05, 0.06, 0.5, 0.06, "plain"),  # 9 berry, thin smile
    ("#ff8c1a", 0.19, 0.09, 0.12, 0.8, 0.0, "sparkle"),  # 10 orange with sparkles
]


def lips(ctx, f, n=1):
    hexc, w, h_top, h_bot, dip, lift, finish = LIPS[(n - 1) % 10]
    col = draw.rgb(hexc)
    ink = draw.darker(col, 0.45)
    y = 0.8
    cy = y - lift
    ctx.new_path()
    ctx.move_to(-w, cy)
    ctx.curve_to(-w * 0.6, y - h_top * 1.2, -w * 0.2, y - h_top * 1.3, 0, y - h_top * (1.3 - dip))
    ctx.curve_to(w * 0.2, y - h_top * 1.3, w * 0.6, y - h_top * 1.2, w, cy)
    ctx.curve_to(w * 0.6, y + h_bot * 1.4, -w * 0.6, y + h_bot * 1.4, -w, cy)
    ctx.close_path()
    if finish == "ombre":
        ctx.set_source(draw.radial(ctx, 0, y, w, [(0, draw.lighter(col, 0.6)), (1, draw.darker(col, 0.2))]))
        ctx.fill_preserve()
        draw.stroke(ctx, ink, f.lw * 0.8)
    elif finish == "two_tone":
        draw.fill_stroke(ctx, draw.lighter(col, 0.45), ink, f.lw * 0.8)
        ctx.new_path()
        ctx.move_to(-w, cy)
        ctx.curve_to(-w * 0.6, y - h_top * 1.2, -w * 0.2, y - h_top * 1.3, 0, y - h_top * (1.3 - dip))
        ctx.curve_to(w * 0.2, y - h_top * 1.3, w * 0.6, y - h_top * 1.2, w, cy)
        ctx.curve_to(w * 0.3, y + 0.01, -w * 0.3, y + 0.01, -w, cy)
        ctx.close_path()
        draw.fill_stroke(ctx, draw.darker(col, 0.15), ink, f.lw * 0.8)
    else:
        draw.fill_stroke(ctx, col, ink, f.lw * 0.8)
    ctx.new_path()
    if finish == "kiss":
        draw.ellipse(ctx, 0, y + 0.01, w * 0.3, h_bot * 0.3)
        draw.fill_stroke(ctx, draw.darker(col, 0.25), None)
    else:
        ctx.move_to(-w * 0.9, cy + 0.005)
        ctx.curve_to(-w * 0.3, y + 0.03, w * 0.3, y + 0.03, w * 0.9, cy + 0.005)
        draw.stroke(ctx, ink, f.lw * 0.7)
    if finish in ("gloss", "shine", "plain", "ombre", "two_tone"):
        big = 1.8 if finish == "shine" else 1.0
        draw.shine(ctx, w * 0.35, y + h_bot * 0.55, w * 0.18 * big, h_bot * 0.25 * big, 0.6)
    if finish == "sparkle":
        for k in (-1, 0, 1):
            draw.star_path(ctx, k * w * 0.5, y + h_bot * (0.5 if k else -0.3), 0.03, 0.012, 4)
            draw.fill_stroke(ctx, P["white"], None)


# colour, shape: ten blushes.
BLUSH = [
    ("#ff9fb0", "oval"),
    ("#ff6f8f", "heart"),
    ("#ffa07a", "star"),
    ("#f08bd0", "strokes"),
    ("#ff6f6f", "freckles"),
    ("#d070ff", "soft"),
    ("#e07ab0", "flower"),
    ("#ffb050", "sparkles"),
    ("#c890ff", "swirl"),
    ("#ff7060", "sweep"),
]


def blush(ctx, f, n=1):
    hexc, shape = BLUSH[(n - 1) % 10]
    base = draw.rgb(hexc)
    col = draw.with_alpha(base, 0.6)
    for side in (-1, 1):
        x, y = side * 0.62, 0.62
        if shape == "oval":
            draw.ellipse(ctx, x, y, 0.19, 0.12)
        elif shape == "heart":
            draw.heart_path(ctx, x, y, 0.13)
        elif shape == "star":
            draw.star_path(ctx, x, y, 0.16, 0.07)
        elif shape == "strokes":
            for k in range(3):
                draw.ellipse(ctx, x + side * (k - 1) * 0.08, y, 0.025, 0.08, side * 0.4)
        elif shape == "freckles":
            for k in range(6):
                draw.circle(ctx, x + side * (-0.12 + 0.05 * k), y + 0.04 * ((k * 2) % 3) - 0.04, 0.025)
        elif shape == "soft":
            draw.circle(ctx, x, y, 0.2)
            ctx.set_source(
                draw.radial(
                    ctx, x, y, 0.2, [(0, draw.with_alpha(base, 0.7)), (1, draw.with_alpha(base, 0.0))]
                )
            )
            ctx.fill()
            continue
        elif shape == "flower":
            draw.flower_path(ctx, x, y, 0.15)
        elif shape == "sparkles":
            for k in range(3):
                draw.star_path(ctx, x + side * (-0.1 + 0.1 * k), y + 0.05 * (k % 2), 0.07, 0.025, 4)
        elif shape == "swirl":
            ctx.new_path()
            for k in range(40):
                a = k * 0.35
                r = 0.015 + 0.004 * k
                px, py = x + side * r * math.cos(a), y + r * math.sin(a)
                ctx.move_to(px, py) if k == 0 else ctx.line_to(px, py)
            draw.stroke(ctx, draw.with_alpha(base, 0.85), f.lw * 2.2)
            continue
        else:  # sweep
            draw.ellipse(ctx, x + side * 0.02, y - 0.04, 0.24, 0.07, -side * 0.45)
        ctx.set_source_rgba(*col)
        ctx.fill()


# ------------------------------------------------------------------ hair

HAIR = [
    "#7a4a2e",
    "#f2c94c",
    "#2e2540",
    "#ff7a2a",
    "#ff8fc8",
    "#9b6ad6",
    "#4aa3f0",
    "#a0522d",
    "#ece6d8",
    "#2fa8a0",
]

# Ten styles, each its own outline: what falls beside the face ("locks": to `length`, or a
# fraction of it; "bob" to the chin; "short"; "up": all pulled up), the fringe, and the
# style's own extras.  The ears stay free, so earrings hang from an ear a child can see.
HAIR_STYLES = [
    {"locks": 1.0, "fringe": "curtain"},  # 1 long and straight
    {"locks": "bob", "fringe": "blunt"},  # 2 a bob
    {"locks": "up", "fringe": "side", "extra": "ponytail"},  # 3 a high ponytail
    {"locks": 0.78, "fringe": "wispy", "edge": "curls"},  # 4 big curls
    {"locks": "short", "fringe": "blunt", "extra": "buns"},  # 5 two buns
    {"locks": "up", "fringe": "curtain", "extra": "braids"},  # 6 two braids
    {"locks": 0.8, "fringe": "blunt", "edge": "waves", "extra": "headband"},  # 7 waves and a headband
    {"locks": "short", "fringe": "side", "crown": "tufts", "extra": "clip"},  # 8 a pixie cut
    {"locks": "one_side", "fringe": "side", "edge": "waves"},  # 9 swept over one shoulder
    {"locks": "short", "fringe": "wispy", "extra": "twin_tails"},  # 10 twin tails with ribbons
]

CROWN = -1.24  # the top of the hair (the head's top is at -0.88): volume over the head
NECK_CLEAR = 0.3


def hair(ctx, f, n, length):
    """Hair style n in face units: the hair behind the head, the hair on it and the fringe,
    with strands and light.  `length` is how far (face units) long hair falls below the eyes."""
    import cairo

    style = HAIR_STYLES[(n - 1) % 10]
    col = draw.rgb(HAIR[(n - 1) % 10])
    ink = draw.darker(col, 0.45)
    lw = f.lw
    kit = HairKit(ctx, col, ink, lw)
    # 1. behind the head: the crown's volume, the locks, what shows beside the neck
    ctx.save()
    ctx.push_group()
    crown_path(ctx, style.get("crown") == "tufts")
    kit.mass(0.0, CROWN, 0.4)
    locks = style["locks"]
    if isinstance(locks, float) or locks == "one_side":
        bottom = length * (locks if isinstance(locks, float) else 0.95)
        sides = (1,) if locks == "one_side" else (-1, 1)
        for side in sides:
            kit.mirror(
                side,
                lambda: lock_path(ctx, bottom, style.get("edge"), locks == "one_side"),
                -0.2,
                bottom,
                strands=5,
            )
        if locks == "one_side":  # the other side tucked short behind her ear
            kit.mirror(-1, lambda: short_path(ctx), -0.4, 0.75, strands=2)
    elif locks == "bob":
        for side in (-1, 1):
            kit.mirror(side, lambda: bob_path(ctx), -0.2, 1.4, strands=4)
    elif locks == "short":
        for side in (-1, 1):
            kit.mirror(side, lambda: short_path(ctx), -0.4, 0.75, strands=2)
    extra = style.get("extra")
    if extra == "ponytail":
        kit.mirror(1, lambda: ponytail_path(ctx, length), -1.4, length * 0.75, strands=4)
        kit.tie(0.72, -1.02, 0.13, P["pink"])
    elif extra == "braids":
        for side in (-1, 1):
            kit.mirror(side, lambda: braid(kit, length * 0.9), None, None)
    elif extra == "twin_tails":
        for side in (-1, 1):
            kit.mirror(side, lambda: twin_tail_path(ctx, length * 0.8), -0.6, length * 0.8, strands=4)
    # the head and neck in front of all that
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    head_path(ctx)
    ctx.fill()
    ctx.rectangle(-NECK_CLEAR, 0.9, 2 * NECK_CLEAR, 1.0)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    # 2. on the head: the hair over the crown down to the fringe
    ctx.save()
    head_path(ctx)
    ctx.clip()
    cap_path(ctx, style["fringe"])
    kit.mass(0.0, CROWN, 0.2, strands=0)
    cap_strands(kit, style["fringe"])
    ctx.restore()
    cap_path(ctx, style["fringe"], edge_only=True)
    draw.stroke(ctx, ink, lw)
    # light on the crown: a soft band of sheen and a bright spot
    ctx.save()
    crown_path(ctx)
    ctx.clip()
    ctx.new_path()
    ctx.arc(0, 0.15, 0.98, math.pi * 1.18, math.pi * 1.55)
    draw.stroke(ctx, draw.with_alpha(draw.lighter(col, 0.6), 0.55), lw * 4.5)
    ctx.restore()
    draw.shine(ctx, -0.42, -0.93, 0.2, 0.05, 0.6)
    if extra == "buns":
        for side in (-1, 1):
            kit.bun(side * 0.7, -1.08, 0.33)
    elif extra == "headband":
        ctx.new_path()
        ctx.arc(0, 0.12, 1.04, math.pi * 1.14, math.pi * 1.86)
        draw.stroke(ctx, draw.darker(P["pink"], 0.35), lw * 4.2)
        ctx.new_path()
        ctx.arc(0, 0.12, 1.04, math.pi * 1.14, math.pi * 1.86)
        draw.stroke(ctx, P["pink"], lw * 3)
        draw.flower_path(ctx, 0.62, -0.78, 0.2)
        draw.fill_stroke(ctx, P["white"], draw.darker(P["pink"], 0.35), lw * 0.6)
    elif extra == "twin_tails":
        for side in (-1, 1):
            kit.ribbon(side * 0.98, -0.5, 0.16, P["pink"])
    elif extra == "clip":  # a star clip holding the swept fringe
        ctx.new_path()
        ctx.move_to(0.45, -0.78)
        ctx.line_to(0.8, -0.58)
        draw.stroke(ctx, draw.darker(P["yellow"], 0.4), lw * 2.6)
        draw.star_path(ctx, 0.52, -0.74, 0.16, 0.07)
        draw.fill_stroke(ctx, P["yellow"], draw.darker(P["yellow"], 0.45), lw * 0.8)
    # 3. the ears show through: the hair lies behind them
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for side in (-1, 1):
        draw.ellipse(ctx, side * 1.0, 0.32, 0.15, 0.24)
        ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.pop_group_to_source()
    ctx.paint()
    ctx.restore()


class HairKit:
    """Painting one style's pieces in its colour: a mass with its light, shade and strands."""

    def __init__(self, ctx, col, ink, lw):
        self.ctx, self.col, self.ink, self.lw = ctx, col, ink, lw

    def mass(self, top_x, top, bottom, shade=0.0, strands=3):
        """Fills the current path in the hair's colour, light at the top, darker below."""
        ctx, col = self.ctx, self.col
        path = ctx.copy_path()
        base = draw.darker(col, shade) if shade else col
        ctx.set_source(
            draw.linear(
                ctx,
                0,
                top,
                0,
                max(bottom, top + 0.3),
                [(0, draw.lighter(base, 0.18)), (0.6, base), (1, draw.darker(base, 0.18))],
            )
        )
        ctx.fill_preserve()
        draw.stroke(ctx, self.ink, self.lw)
        if strands:
            ctx.save()
            ctx.append_path(path)
            ctx.clip()
            self.strand_lines(top_x, top, bottom, strands)
            ctx.restore()

    def strand_lines(self, x0, top, bottom, count, spread=0.9):
        ctx = self.ctx
        for k in range(count):
            x = x0 + spread * ((k + 0.5) / count - 0.5) * 2
            ctx.new_path()
            ctx.move_to(x * 0.6, top)
            ctx.curve_to(
                x * 1.1,
                top + (bottom - top) * 0.35,
                x * 0.95,
                top + (bottom - top) * 0.7,
                x * 1.05 + 0.04,
                bottom,
            )
            draw.stroke(ctx, draw.with_alpha(draw.darker(self.col, 0.3), 0.55), self.lw * 0.7)
            ctx.new_path()
            ctx.move_to(x * 0.6 + 0.05, top + 0.1)
            ctx.curve_to(
                x * 1.1 + 0.05,
                top + (bottom - top) * 0.3,
                x * 0.95 + 0.05,
                top + (bottom - top) * 0.55,
                x * 1.02 + 0.06,
                top + (bottom - top) * 0.75,
            )
            draw.stroke(ctx, draw.with_alpha(draw.lighter(self.col, 0.5), 0.5), self.lw * 0.6)

    def mirror(self, side, build, top, bottom, strands=3):
        """A piece built for the right side (x outwards), drawn on `side`."""
        ctx = self.ctx
        ctx.save()
        ctx.scale(side, 1)
        build()
        if top is not None:
            self.mass(0.95, top, bottom, strands=0)
            ctx.save()
            build()
            ctx.clip()
            for k in range(strands):
                x = 0.72 + 0.5 * (k + 0.5) / strands
                ctx.new_path()
                ctx.move_to(x - 0.05, top + 0.3)
                ctx.curve_to(
                    x + 0.08,
                    top + (bottom - top) * 0.4,
                    x - 0.08,
                    top + (bottom - top) * 0.7,
                    x + 0.02,
                    bottom,
                )
                draw.stroke(ctx, draw.with_alpha(draw.darker(self.col, 0.3), 0.55), self.lw * 0.7)
            ctx.new_path()
            ctx.move_to(1.0, top + 0.4)
            ctx.curve_to(
                1.06,
                top + (bottom - top) * 0.4,
                0.98,
                top + (bottom - top) * 0.6,
                1.02,
                top + (bottom - top) * 0.8,
            )
            draw.stroke(ctx, draw.with_alpha(draw.lighter(self.col, 0.55), 0.6), self.lw * 1.6)
            ctx.restore()
        ctx.restore()

    def tie(self, x, y, r, colour):
        draw.ellipse(self.ctx, x, y, r, r * 0.7, 0.8)
        draw.fill_stroke(self.ctx, colour, draw.darker(colour, 0.4), self.lw * 0.8)

    def bun(self, x, y, r):
        ctx = self.ctx
        draw.circle(ctx, x, y, r)
        ctx.set_source(
            draw.radial(
                ctx,
                x - r * 0.3,
                y - r * 0.3,
                r * 1.3,
                [(0, draw.lighter(self.col, 0.3)), (1, draw.darker(self.col, 0.2))],
            )
        )
        ctx.fill_preserve()
        draw.stroke(ctx, self.ink, self.lw)
        for k in range(3):  # the twist of the bun
            ctx.new_path()
            ctx.arc(x, y, r * (0.35 + 0.2 * k), math.pi * (0.9 + 0.3 * k), math.pi * (1.7 + 0.3 * k))
            draw.stroke(ctx, draw.with_alpha(draw.darker(self.col, 0.3), 0.6), self.lw * 0.7)
        draw.shine(ctx, x - r * 0.35, y - r * 0.4, r * 0.3, r * 0.12, 0.6)

    def ribbon(self, x, y, r, colour):
        ink = draw.darker(colour, 0.4)
        for d in (-1, 1):
            draw.polygon(self.ctx, [(x, y), (x + d * r * 1.6, y - r), (x + d * r * 1.6, y + r)])
            draw.fill_stroke(self.ctx, colour, ink, self.lw * 0.8)
        draw.circle(self.ctx, x, y, r * 0.45)
        draw.fill_stroke(self.ctx, draw.lighter(colour, 0.3), ink, self.lw * 0.8)


CROWN_CURVE = ((-1.1, 0.05), (-1.22, -0.75), (-0.75, CROWN), (0, CROWN))


def crown_path(ctx, tufts=False):
    """The hair's volume over the head, from temple to temple (tufts: a short cut's ruffled edge)."""
    ctx.new_path()
    ctx.move_to(-1.1, 0.05)
    if tufts:
        left = [bezier(*CROWN_CURVE, k / 6) for k in range(7)]
        pts = left + [(-x, y) for x, y in reversed(left[:-1])]
        for k in range(1, len(pts)):
            (x0, y0), (x1, y1) = pts[k - 1], pts[k]
            mx, my = (x0 + x1) / 2, (y0 + y1) / 2
            r = math.hypot(mx, my + 0.1)
            reach = 0.045 + 0.025 * ((k * 5) % 3)  # soft tufts of three lengths, pointing out and along
            tx, ty = (
                mx + (mx / r) * reach + (x1 - x0) * 0.25,
                my + ((my + 0.1) / r) * reach + (y1 - y0) * 0.25,
            )
            ctx.curve_to(
                x0 + (mx - x0) * 0.5, y0 + (my - y0) * 0.5, tx - (x1 - x0) * 0.2, ty - (y1 - y0) * 0.2, tx, ty
            )
            ctx.curve_to(
                tx - (x1 - x0) * 0.1, ty - (y1 - y0) * 0.1, x1 - (x1 - mx) * 0.3, y1 - (y1 - my) * 0.3, x1, y1
            )
    else:
        ctx.curve_to(*CROWN_CURVE[1], *CROWN_CURVE[2], *CROWN_CURVE[3])
        ctx.curve_to(0.75, CROWN, 1.22, -0.75, 1.1, 0.05)
    ctx.curve_to(0.9, -0.3, -0.9, -0.3, -1.1, 0.05)
    ctx.close_path()


def lock_path(ctx, bottom, edge, heavy=False):
    """A long lock from the temple behind the ear down over the shoulder, its tips split."""
    w = 1.28 if heavy else 1.2
    inner = 0.62 if heavy else 0.72
    ctx.new_path()
    ctx.move_to(0.9, -0.25)
    ctx.curve_to(1.12, -0.2, w, 0.2, w - 0.02, 0.6)
    n = 6
    for k in range(1, n + 1):  # the outer edge, straight, in waves or in curls
        y = 0.6 + (bottom - 0.6) * k / n
        x = w - 0.02 + (0.05 * math.sin(k * 1.3) if edge == "waves" else 0) - 0.04 * k / n
        if edge == "curls":
            ctx.curve_to(x + 0.3, y - (bottom - 0.6) / n * 0.9, x + 0.3, y + 0.02, x, y)
        else:
            ctx.curve_to(x + 0.03, y - (bottom - 0.6) / n * 0.6, x, y - 0.1, x, y)
    # split tips
    ctx.curve_to(w - 0.1, bottom + 0.12, w - 0.2, bottom + 0.1, w - 0.24, bottom - 0.04)
    ctx.curve_to(w - 0.3, bottom + 0.1, inner + 0.05, bottom + 0.12, inner, bottom - 0.08)
    ctx.curve_to(inner - 0.05, bottom - 0.6, inner + 0.06, 1.0, 0.82, 0.6)
    ctx.curve_to(0.9, 0.3, 0.9, 0.1, 0.9, -0.25)
    ctx.close_path()


def bob_path(ctx):
    """A bob to the chin, its ends curling in."""
    ctx.new_path()
    ctx.move_to(0.9, -0.3)
    ctx.curve_to(1.22, -0.2, 1.3, 0.5, 1.24, 1.05)
    ctx.curve_to(1.2, 1.45, 0.7, 1.5, 0.55, 1.22)
    ctx.curve_to(0.75, 1.25, 0.9, 1.05, 0.84, 0.62)
    ctx.curve_to(0.9, 0.3, 0.92, 0.0, 0.9, -0.3)
    ctx.close_path()


def short_path(ctx):
    """Short hair behind the ear, ending at the nape in little points."""
    ctx.new_path()
    ctx.move_to(0.88, -0.45)
    ctx.curve_to(1.14, -0.35, 1.18, 0.2, 1.12, 0.62)
    ctx.line_to(1.02, 0.56)
    ctx.line_to(0.98, 0.74)
    ctx.line_to(0.9, 0.6)
    ctx.curve_to(0.92, 0.2, 0.92, -0.1, 0.88, -0.45)
    ctx.close_path()


def ponytail_path(ctx, length):
    """A high ponytail from the crown's side, falling in a curve behind her shoulder."""
    b = length * 0.75
    ctx.new_path()
    ctx.move_to(0.62, -1.12)
    ctx.curve_to(1.35, -1.3, 1.5, -0.3, 1.3, 0.3)
    ctx.curve_to(1.22, 0.7, 1.3, b - 0.3, 1.16, b)
    ctx.curve_to(1.1, b - 0.25, 1.02, b - 0.1, 0.96, b - 0.3)
    ctx.curve_to(1.12, 0.5, 1.25, -0.4, 0.8, -0.9)
    ctx.close_path()


def twin_tail_path(ctx, length):
    ctx.new_path()
    ctx.move_to(0.92, -0.62)
    ctx.curve_to(1.4, -0.55, 1.4, 0.2, 1.3, 0.6)
    ctx.curve_to(1.22, 1.0, 1.3, length - 0.3, 1.12, length)
    ctx.curve_to(1.06, length - 0.2, 0.98, length - 0.2, 0.96, length - 0.35)
    ctx.curve_to(1.1, 0.8, 1.14, -0.1, 0.92, -0.4)
    ctx.close_path()


def braid(kit, bottom):
    """A braid from behind the ear down over the shoulder: plaits, a band and a tuft."""
    ctx = kit.ctx
    top, k_count = 0.55, 6
    step = (bottom - top) / k_count
    for k in range(k_count):
        y = top + step * (k + 0.5)
        x = 1.02 - 0.04 * k / k_count
        for d in (-1, 1):
            draw.ellipse(ctx, x + d * 0.055, y, 0.11, step * 0.62, d * 0.5)
            ctx.set_source(
                draw.linear(
                    ctx,
                    x,
                    y - step * 0.5,
                    x,
                    y + step * 0.5,
                    [(0, draw.lighter(kit.col, 0.25)), (1, draw.darker(kit.col, 0.15))],
                )
            )
            ctx.fill_preserve()
            draw.stroke(ctx, kit.ink, kit.lw)
    kit.tie(0.98, bottom, 0.09, P["yellow"])
    draw.polygon(
        ctx, [(0.98, bottom + 0.05), (1.1, bottom + 0.3), (0.98, bottom + 0.24), (0.86, bottom + 0.3)]
    )
    draw.fill_stroke(ctx, kit.col, kit.ink, kit.lw)


def cap_path(ctx, fringe, edge_only=False):
    """The hair on the head above the fringe's edge (edge_only: that edge alone, to outline)."""
    ctx.new_path()
    if fringe == "curtain":  # parted in the middle, swept to the temples
        pts = [
            (-1.05, 0.05),
            (-0.95, -0.35, -0.55, -0.5, -0.3, -0.62),
            (-0.12, -0.7, -0.04, -0.74, 0, -0.8),
            (0.04, -0.74, 0.12, -0.7, 0.3, -0.62),
            (0.55, -0.5, 0.95, -0.35, 1.05, 0.05),
        ]
    elif fringe == "side":  # swept to her left, over the right temple
        pts = [(-1.05, -0.1), (-0.7, -0.7, 0.1, -0.85, 0.4, -0.62), (0.7, -0.45, 0.9, -0.3, 1.05, 0.1)]
    elif fringe == "wispy":  # pointed wisps
        pts = [(-1.05, -0.05), (-1.0, -0.4, -0.9, -0.5, -0.82, -0.5)]
        for k in range(7):
            x0 = -0.82 + k * 0.235
            pts.append((x0 + 0.05, -0.62, x0 + 0.1, -0.68, x0 + 0.118, -0.72))
            pts.append((x0 + 0.14, -0.62, x0 + 0.2, -0.55, x0 + 0.235, -0.5))
        pts.append((0.9, -0.5, 1.0, -0.4, 1.05, -0.05))
    else:  # blunt: straight bangs, softly scalloped
        pts = [(-1.05, -0.05), (-1.02, -0.4, -0.95, -0.52, -0.86, -0.54)]
        for k in range(5):
            x0 = -0.86 + k * 0.344
            pts.append((x0 + 0.1, -0.58, x0 + 0.24, -0.58, x0 + 0.344, -0.54))
        pts.append((0.95, -0.52, 1.02, -0.4, 1.05, -0.05))
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.curve_to(*p)
    if not edge_only:
        ctx.line_to(1.3, -1.5)
        ctx.line_to(-1.3, -1.5)
        ctx.close_path()


def cap_strands(kit, fringe):
    """Strands from the crown (or the parting) down into the fringe."""
    ctx = kit.ctx
    dark = draw.with_alpha(draw.darker(kit.col, 0.3), 0.6)
    part = 0.0 if fringe != "side" else 0.35
    for k in range(-4, 5):
        if k == 0:
            continue
        x = k * 0.2
        ctx.new_path()
        ctx.move_to(part, -0.95)
        ctx.curve_to(part + x * 0.4, -0.9, x * 0.9, -0.8, x * 1.05, -0.52)
        draw.stroke(ctx, dark, kit.lw * 0.7)


# ------------------------------------------------------------------ jewellery

JEWEL = [
    "#f5c542",
    "#d8dde6",
    "#ff6fae",
    "#4aa3f0",
    "#9b6ad6",
    "#4cc46a",
    "#f0455a",
    "#3cc2c2",
    "#ffb02e",
    "#ffffff",
]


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


# style, jewel kind, colour: ten pairs of earrings.
EARRINGS = [
    ("hoop", 0, "#f5c542"),
    ("stud", 1, "#d8dde6"),
    ("drop", 2, "#ff6fae"),
    ("drop", 3, "#4aa3f0"),
    ("drop", 4, "#9b6ad6"),
    ("hoop", 2, "#4cc46a"),
    ("cherries", 0, "#f0455a"),
    ("chain", 0, "#3cc2c2"),
    ("long", 3, "#ffb02e"),
    ("stud", 4, "#ffffff"),
]


EARRING_SIZE = 1.9  # times the drawing below, about the lobe: big enough to see on the whole figure


def earrings(ctx, f, n):
    for side in (-1, 1):
        x, y = side * 1.03, 0.52
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(EARRING_SIZE, EARRING_SIZE)
        earring(ctx, f, n, f.lw * 1.4)
        ctx.restore()


def earring(ctx, f, n, lw_px):
    """One earring of pair n, hanging from the lobe at (0, 0)."""
    style, kind, hexc = EARRINGS[(n - 1) % 10]
    col = draw.rgb(hexc)
    metal = P["gold"] if n % 2 else P["silver"]
    lw = lw_px * 0.8
    x, y = 0, 0
    draw.circle(ctx, x, y, 0.035)
    draw.fill_stroke(ctx, metal, draw.darker(metal, 0.4), lw)
    if style == "hoop":
        draw.circle(ctx, x, y + 0.17, 0.15 if n == 1 else 0.2)
        draw.stroke(ctx, col if n != 1 else metal, lw_px * 2.2)
        if n != 1:
            jewel(ctx, kind, x, y + 0.37, 0.06, col, lw)
    elif style == "stud":
        jewel(ctx, kind, x, y + 0.03, 0.11, col, lw)
    elif style == "cherries":
        for dx in (-0.06, 0.06):
            ctx.new_path()
            ctx.move_to(x, y)
            ctx.line_to(x + dx, y + 0.16)
            draw.stroke(ctx, P["green_dark"], lw_px)
            draw.circle(ctx, x + dx, y + 0.2, 0.06)
            draw.fill_stroke(ctx, col, draw.darker(col, 0.4), lw)
    elif style == "chain":
        for k in range(3):
            draw.circle(ctx, x, y + 0.1 + k * 0.11, 0.045)
            draw.fill_stroke(ctx, col, draw.darker(col, 0.5), lw)
    else:
        drop = 0.3 if style == "long" else 0.14
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.line_to(x, y + drop)
        draw.stroke(ctx, metal, lw_px * 1.2)
        jewel(ctx, kind, x, y + drop + 0.08, 0.08, col, lw)


def bezier(p0, p1, p2, p3, t):
    u = 1 - t
    return tuple(
        u**3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t**3 * d for a, b, c, d in zip(p0, p1, p2, p3)
    )


# Each necklace: chain (metal, beads, pearls, ribbon, double), pendant kind (jewel() kinds, None), colour.
NECKLACES = [
    ("metal", 0, "#4aa3f0"),
    ("beads", None, "#ff4f9a"),
    ("ribbon", 2, "#f04848"),
    ("double", 1, "#ffd54f"),
    ("pearls", 3, "#9b6ad6"),
    ("ribbon", 4, "#ffffff"),
    ("metal", 2, "#4cc46a"),
    ("double", 0, "#ff7a3c"),
    ("beads", 1, "#3cc2c2"),
    ("ribbon", 4, "#8a5cf0"),
]
# Where the chain lies, in face units: round the neck, below the chin and above the portrait's
# bottom panel (the makeup screen cuts her off at 2.36 below the eyes).
CHAIN = ((-0.33, 1.62), (-0.3, 2.05), (0.3, 2.05), (0.33, 1.62))


NECKLACE_BOLD = 2.2  # chains and ribbons this many times the face's line width


def necklace(ctx, f, n):
    chain, pendant, hexc = NECKLACES[n - 1]
    col = draw.rgb(hexc)
    metal = P["gold"] if n in (1, 4, 10) else P["silver"]
    lw = f.lw * NECKLACE_BOLD
    if chain in ("metal", "double", "ribbon"):
        for k, dy in enumerate((0, 0.09) if chain == "double" else (0,)):
            ctx.new_path()
            p0, p1, p2, p3 = [(x, y + dy) for x, y in CHAIN]
            ctx.move_to(*p0)
            ctx.curve_to(*p1, *p2, *p3)
            width = {"metal": 1.8, "double": 1.5, "ribbon": 4.0}[chain]
            draw.stroke(ctx, draw.darker(col if chain == "ribbon" else metal, 0.35), lw * (width + 1.2))
            ctx.new_path()
            ctx.move_to(*p0)
            ctx.curve_to(*p1, *p2, *p3)
            draw.stroke(ctx, col if chain == "ribbon" else metal, lw * width)
    else:
        count = 14
        for i in range(count):
            x, y = bezier(*CHAIN, i / (count - 1))
            r = 0.085 if chain == "pearls" else 0.11
            draw.circle(ctx, x, y, r)
            fill = P["white"] if chain == "pearls" else (col if i % 2 else draw.lighter(col, 0.55))
            draw.fill_stroke(ctx, fill, draw.darker(col, 0.5), lw * 0.6)
    if pendant is not None:
        _x, y = bezier(*CHAIN, 0.5)
        jewel(ctx, pendant, 0, y + 0.15, 0.18, col, lw)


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
    bare_shoulders(ctx, 1.95, 3.2, 1.95, 1.62, 1.52)  # a child's short neck
    # spa robe
    ctx.new_path()
    ctx.move_to(-2.0, 3.3)
    ctx.curve_to(-1.95, 2.35, -1.1, 2.0, -0.7, 2.0)
    ctx.line_to(0, 2.7)
    ctx.line_to(0.7, 2.0)
    ctx.curve_to(1.1, 2.0, 1.95, 2.35, 2.0, 3.3)
    ctx.close_path()
    draw.fill_stroke(ctx, P["white"], P["ink"], 4)


def makeup_shoulders(ctx):
    bare_shoulders(ctx, 2.05, 3.6, 2.05, 1.64, 1.54)  # a child's short neck
    # top with a wide neckline
    ctx.new_path()
    ctx.move_to(-2.1, 3.7)
    ctx.curve_to(-2.05, 2.6, -1.6, 2.3, -1.3, 2.25)
    ctx.curve_to(-0.6, 2.75, 0.6, 2.75, 1.3, 2.25)
    ctx.curve_to(1.6, 2.3, 2.05, 2.6, 2.1, 3.7)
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


def whole_face(ctx, f, lens):
    """Head, brows and open eyes of a face drawn whole in one picture (face units in force)."""
    skin(ctx, f, 1.0, None)
    brows(ctx, f)
    eye_white(ctx, f)
    for side in (-1, 1):
        iris(ctx, f, side, *lens_colour(lens))
    eye_outline(ctx, f)


def in_face(f, fn):
    def paint(ctx):
        ctx.save()
        f.apply(ctx)
        fn(ctx)
        ctx.restore()

    return paint


# The whole figure, drawn in design-image pixels around the face of the dress
# pose (the dress-up and photo screens); the menu girl is the same figure drawn
# larger.  The left half is drawn and mirrored about the figure's middle line.
FIG = {  # (the drawing's pixels, before the bend: see body_bend)
    "mid_x": 396,
    "shoulder_y": 200,
    "waist_y": 330,
    "hip_y": 395,
    "knee_y": 640,
    "ankle_y": 860,
    "wrist_l": (314, 440),
    "wrist_r": (478, 440),
    "foot_l": (376, 882),
    "foot_r": (416, 882),
    "ground": 7,  # the soles stand this far below the foot points
}


# The body is drawn in the pixels above and bent into a child's: wider (limbs, shoulders and
# hips BODY_WIDE times as wide about the middle line) and, piece by piece from the neck down,
# a shorter body under the big head (drawing y -> design y).
BODY_WIDE = 1.42
BODY_Y = ((150, 196), (200, 238), (330, 366), (395, 462), (640, 690), (860, 864), (900, 900))


def body_bend(x, y):
    pts = BODY_Y
    k = 1
    while k < len(pts) - 1 and y > pts[k][0]:
        k += 1
    (y0, v0), (y1, v1) = pts[k - 1], pts[k]
    return FIG["mid_x"] + (x - FIG["mid_x"]) * BODY_WIDE, v0 + (y - y0) * (v1 - v0) / (y1 - y0)


def on_body(ctx):
    """The warp that bends whatever is painted on the body with it (dress, shoes, bracelets)."""
    return draw.warped(ctx, body_bend)


def mirrored(ctx, fn):
    """fn(ctx, side) for the left half, then again mirrored about the middle line for the right."""
    fn(ctx, -1)
    ctx.save()
    ctx.translate(2 * FIG["mid_x"], 0)
    ctx.scale(-1, 1)
    fn(ctx, 1)
    ctx.restore()


def arm_path(ctx):
    """The left arm from under the shoulder to the wrist, a tapered limb with an elbow."""
    wx, wy = FIG["wrist_l"]
    ctx.new_path()
    ctx.move_to(360, 206)
    ctx.curve_to(346, 206, 338, 222, 337, 240)
    ctx.curve_to(332, 270, 322, 290, 320, 322)  # upper arm, outer side
    ctx.curve_to(317, 360, wx - 9, 395, wx - 8, wy)  # forearm to the wrist
    ctx.line_to(wx + 8, wy)
    ctx.curve_to(wx + 11, 395, 340, 360, 340, 322)  # inner side, the elbow
    ctx.curve_to(344, 290, 354, 270, 358, 246)
    ctx.close_path()


def hand_path(ctx):
    """The left hand hanging from the wrist: a palm, four fingers side by side and the thumb
    towards the body (one path of round shapes; their outlines part the fingers)."""
    wx, wy = FIG["wrist_l"]
    ctx.new_path()
    ctx.save()
    ctx.translate(wx, wy)
    ctx.scale(1.25, 1.25)  # a child's hand is big for her arm
    draw.ellipse(ctx, -0.5, 12, 7.5, 12)
    for k, tip in enumerate((28, 32, 32.5, 30)):  # little finger (outside) to the index finger
        x = -6.4 + k * 3.9
        draw.rounded_rect(ctx, x - 1.9, 14, 3.8, tip - 14, 1.9)
    draw.ellipse(ctx, 6.5, 13, 2.4, 7, -0.45)  # the thumb
    ctx.restore()


def leg_path(ctx):
    """The left leg from the hip to the ankle: thigh, knee and calf."""
    ax = FIG["foot_l"][0]
    ay, ky, hy = FIG["ankle_y"], FIG["knee_y"], FIG["hip_y"]
    ctx.new_path()
    ctx.move_to(360, hy - 10)
    ctx.curve_to(352, hy + 90, 362, ky - 90, 365, ky)  # outer thigh to the knee
    ctx.curve_to(356, ky + 60, 364, ay - 90, ax - 7, ay)  # outer calf to the ankle
    ctx.line_to(ax + 6, ay)
    ctx.curve_to(ax + 9, ay - 80, 394, ky + 70, 388, ky)  # inner calf
    ctx.curve_to(388, ky - 80, 396, hy + 80, 396, hy + 24)
    ctx.line_to(396, hy - 10)
    ctx.close_path()


def foot_path(ctx, fx, fy, side, grow=0.0):
    """A foot in three-quarter view, the toes pointing outwards (side -1: left)."""
    g = grow
    ctx.save()
    ctx.translate(fx, fy)
    ctx.scale(side, 1)  # local x grows outwards
    ctx.new_path()
    ctx.move_to(-6 - g, -24)
    ctx.curve_to(-7 - g, -14, -10 - g, -6, -9 - g, 0)  # back of the heel
    ctx.curve_to(-8 - g, 4 + g, -4, 5 + g, 0, 5 + g)  # the heel's pad
    ctx.curve_to(6, 5 + g, 12, 7 + g, 18 + g, 7 + g)  # the sole
    ctx.curve_to(23 + g, 7 + g, 24 + g, 1, 20 + g, -1 - g)  # the toes
    ctx.curve_to(14, -4 - g, 8, -10 - g, 6 + g, -24)  # the top of the foot
    ctx.close_path()
    ctx.restore()


def torso_path(ctx):
    """Shoulders, chest, waist and hips as one outline."""
    mid, sy, wy, hy = FIG["mid_x"], FIG["shoulder_y"], FIG["waist_y"], FIG["hip_y"]
    ctx.new_path()
    ctx.move_to(mid - 14, sy - 4)
    ctx.curve_to(mid - 22, sy + 4, mid - 34, sy + 4, mid - 44, sy + 8)  # left shoulder line
    ctx.curve_to(mid - 52, sy + 12, mid - 54, sy + 30, mid - 42, sy + 44)  # round shoulder
    ctx.curve_to(mid - 42, sy + 80, mid - 32, wy - 30, mid - 32, wy)  # to the waist
    ctx.curve_to(mid - 33, wy + 30, mid - 38, hy - 20, mid - 36, hy)  # the hip
    ctx.curve_to(mid - 34, hy + 16, mid - 20, hy + 30, mid, hy + 30)
    ctx.curve_to(mid + 20, hy + 30, mid + 34, hy + 16, mid + 36, hy)
    ctx.curve_to(mid + 38, hy - 20, mid + 33, wy + 30, mid + 32, wy)
    ctx.curve_to(mid + 32, wy - 30, mid + 42, sy + 80, mid + 42, sy + 44)
    ctx.curve_to(mid + 54, sy + 30, mid + 52, sy + 12, mid + 44, sy + 8)
    ctx.curve_to(mid + 34, sy + 4, mid + 22, sy + 4, mid + 14, sy - 4)
    ctx.close_path()


def neck_path(ctx):
    mid, sy = FIG["mid_x"], FIG["shoulder_y"]
    ctx.new_path()
    ctx.move_to(mid - 12, 150)
    ctx.curve_to(mid - 12, 175, mid - 12, sy - 10, mid - 18, sy)
    ctx.line_to(mid + 18, sy)
    ctx.curve_to(mid + 12, sy - 10, mid + 12, 175, mid + 12, 150)
    ctx.close_path()


def slip(ctx, lw):
    """The plain slip she wears under every dress."""
    mid, sy, hy = FIG["mid_x"], FIG["shoulder_y"], FIG["hip_y"]
    ctx.new_path()
    ctx.move_to(mid - 40, sy + 40)
    ctx.curve_to(mid - 20, sy + 30, mid + 20, sy + 30, mid + 40, sy + 40)
    ctx.curve_to(mid + 30, sy + 90, mid + 28, 300, mid + 28, FIG["waist_y"])
    ctx.curve_to(mid + 30, 360, mid + 38, hy - 20, mid + 37, hy + 10)
    ctx.curve_to(mid + 20, hy + 22, mid - 20, hy + 22, mid - 37, hy + 10)
    ctx.curve_to(mid - 38, hy - 20, mid - 30, 360, mid - 28, FIG["waist_y"])
    ctx.curve_to(mid - 28, 300, mid - 30, sy + 90, mid - 40, sy + 40)
    ctx.close_path()
    draw.fill_stroke(ctx, P["pink_light"], P["ink"], lw)
    for side in (-1, 1):  # straps
        ctx.new_path()
        ctx.move_to(mid + side * 34, sy + 38)
        ctx.line_to(mid + side * 32, sy + 6)
        draw.stroke(ctx, P["pink"], lw * 1.4)


def outlined_as_one(ctx, paths, fill, ink, lw):
    """Fills the paths as one shape with one outline round all of them (no seams where they meet)."""
    for path in paths:
        path(ctx)
        draw.stroke(ctx, ink, 2 * lw)
    for path in paths:
        path(ctx)
        draw.fill_stroke(ctx, fill, None)


def figure_body(ctx, lw=2.5):
    """Legs, feet, arms, hands, torso and neck with their outlines, back to front."""
    with on_body(ctx):
        body_parts(ctx, lw)


def body_parts(ctx, lw):
    ink = P["ink"]

    fx, fy = FIG["foot_l"]

    def limbs(c, side):
        outlined_as_one(c, (leg_path, lambda c2: foot_path(c2, fx, fy, -1)), P["skin"], ink, lw)
        outlined_as_one(c, (arm_path, hand_path), P["skin"], ink, lw)

    mirrored(ctx, limbs)
    torso_path(ctx)
    draw.fill_stroke(ctx, P["skin"], ink, lw)
    slip(ctx, lw)
    neck_path(ctx)
    draw.fill_stroke(ctx, P["skin_shade"], None)
    for side in (-1, 1):  # the neck's sides, outlined down to the shoulders
        ctx.new_path()
        ctx.move_to(FIG["mid_x"] + side * 12, 152)
        ctx.curve_to(
            FIG["mid_x"] + side * 12,
            175,
            FIG["mid_x"] + side * 12,
            FIG["shoulder_y"] - 10,
            FIG["mid_x"] + side * 18,
            FIG["shoulder_y"],
        )
        draw.stroke(ctx, ink, lw)
    ctx.new_path()  # collarbones
    for side in (-1, 1):
        ctx.move_to(FIG["mid_x"] + side * 6, FIG["shoulder_y"] + 8)
        ctx.curve_to(
            FIG["mid_x"] + side * 14,
            FIG["shoulder_y"] + 5,
            FIG["mid_x"] + side * 22,
            FIG["shoulder_y"] + 6,
            FIG["mid_x"] + side * 28,
            FIG["shoulder_y"] + 8,
        )
    draw.stroke(ctx, draw.with_alpha(P["ink"], 0.35), lw * 0.6)


def figure_head(ctx, f):
    """Ears, head, brows and nose of the figure (eyes and mouth are layers of their own)."""
    ctx.save()
    f.apply(ctx)
    skin(ctx, f, 1.0, None)
    brows(ctx, f)
    nose(ctx, f)
    ctx.restore()


def figure_character(ctx):
    figure_body(ctx)
    figure_head(ctx, Face("dress"))


# ------------------------------------------------------------------ registration


def design_layer(cx, cy, paint):
    return draw.layer(cx, cy, paint)


def register_layer(name, cx, cy, paint):
    image(name)(lambda _n: design_layer(cx, cy, paint))


def register_all():
    spa, mk, dr = Face("spa"), Face("makeup"), Face("dress")

    # spa close-up
    register_layer("Eye White part.png", 368.026, 708.677, in_face(spa, lambda c: eye_white(c, spa)))
    register_layer(
        "Left Eye Balla.png", 274.180, 704.684, in_face(spa, lambda c: iris(c, spa, -1, *lens_colour(0)))
    )
    register_layer(
        "Right Eye Ball.png", 466.863, 705.682, in_face(spa, lambda c: iris(c, spa, 1, *lens_colour(0)))
    )
    register_layer("spa_character.png", 373.018, 552.933, lambda c: face_base(c, spa, spa_shoulders, 1.7))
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
    register_layer("makeup_Character.png", 365, 523, lambda c: face_base(c, mk, makeup_shoulders, 1.7))

    # dress-up figure and its fixed makeup
    register_layer("dress_Character.png", 384, 520, figure_character)
    register_layer("Eye-Shadow-8_Use.png", 395.979919, 924.322815, in_face(dr, lambda c: shadow(c, dr, 8)))
    register_layer(
        "dress_Eye-White-Part.png",
        395.979919,
        919.330933,
        in_face(dr, lambda c: (eye_white(c, dr), eye_outline(c, dr))),
    )
    register_layer("Eye-Lash-1_Use.png", 396.978241, 919.330933, in_face(dr, lambda c: lashes(c, dr, 1)))
    register_layer("Blusher-1_Use.png", 397.976654, 890.378479, in_face(dr, lambda c: blush(c, dr, 1)))
    register_layer(
        "Left-Eye-Ball.png", 373.017639, 918.332642, in_face(dr, lambda c: iris(c, dr, -1, *lens_colour(0)))
    )
    register_layer(
        "Right-Eye-Ball.png", 418.94223, 918.332642, in_face(dr, lambda c: iris(c, dr, 1, *lens_colour(0)))
    )
    register_layer("Lips-1_Use.png", 396.978241, 879.396606, in_face(dr, lambda c: lips(c, dr, 1)))


register_all()
