"""The items the girl wears: the layers on her, and the thumbnails of the panels.

Every layer is drawn with the same face model as the girl (art_girl.Face) or,
for the dress-up figure's body items, in the figure's design-image pixels, and
cut out around the design point where the game places it.  A thumbnail draws
the same item, fitted onto a card.
"""
import draw
from draw import P
import art_girl as G
from art_girl import Face, FIG, in_face
from registry import register

FAMILY = range(1, 11)

# Design points of the layers (where the game puts each sprite's centre).
MAKEUP_POINTS = {
    "Eye Shadow %d_Use.png": (362.036, 692.703),
    "Eye Lash %d_Use.png": (362.0, 674.0),
    "Neckless %d_Use.png": (383.9996, 217.484),
    "Earing %d_Use.png": (371.021, 516.992),
    "makeupHair %d_Use.png": (376.009, 504.012),
    "Lips %d_Use.png": (367.027, 524.979),
    "Blusher %d_Use.png": (368.024, 556.926),
}
DRESS_POINTS = {
    "Hair-%d_Use.png": (399.973328, 875.403137),
    "Earing-%d_Use.png": (396.978241, 876.401489),
    "Neckless-%d_Use.png": (399.974976, 793.539185),
    "Dress %d_Use.png": (398.974976, 445.109894),
    "Shoe %d_use.png": (460.873352, 146.600174),
    "Braclate %d_Use.png": (395.0, 977.0),
}

MAKEUP_HAIR_LENGTH = 2.9  # face units below the eyes: over the shoulders
DRESS_HAIR_LENGTH = 3.4  # on the figure: to the middle of the back


# ------------------------------------------------------------ dress-up body items

DRESS_COLOURS = draw.ITEM_COLOURS[:6] + [draw.rgb("#1fa89a")] + draw.ITEM_COLOURS[7:9] + [draw.rgb("#ffd54f")]


DRESS_HEM = {
    1: 600,
    2: 700,
    3: 800,
    4: 640,
    5: 540,
    6: 820,
    7: 660,
    8: 760,
    9: 580,
    10: 720,
}  # feet stay free
DRESS_FLARE = {1: 70, 2: 55, 3: 95, 4: 80, 5: 48, 6: 120, 7: 40, 8: 85, 9: 90, 10: 135}


def dress_top(n):
    return FIG["shoulder_y"] + (22 if n in (2, 5, 8) else 4)  # strapless / straps / shoulders


def dress_path(ctx, n):
    hem, flare, wy, top = DRESS_HEM[n], DRESS_FLARE[n], FIG["waist_y"], dress_top(n)
    ctx.new_path()
    ctx.move_to(350, top)
    ctx.curve_to(344, 260, 360, 300, 362, wy)
    ctx.curve_to(352, 420, 396 - flare - 10, hem - 80, 396 - flare, hem)
    ctx.curve_to(396 - flare * 0.4, hem + 14, 396 + flare * 0.4, hem + 14, 396 + flare, hem)
    ctx.curve_to(396 + flare + 10, hem - 80, 440, 420, 430, wy)
    ctx.curve_to(432, 300, 448, 260, 442, top)
    if n in (1, 4, 7, 10):  # round neckline
        ctx.curve_to(420, top + 26, 372, top + 26, 350, top)
    elif n in (3, 6, 9):  # v neckline
        ctx.line_to(396, top + 40)
    ctx.close_path()


def dress(ctx, n, lw=2.5, hands=True):
    """Dress n on the figure: colour, length, neckline, sleeves and pattern differ (hands: her hands
    in front of the skirt, for the dress on the girl; a thumbnail shows the dress alone)."""
    col = DRESS_COLOURS[n - 1]
    ink = draw.darker(col, 0.5)
    with G.on_body(ctx):
        dress_shape(ctx, n, col, ink, lw, hands)


def dress_shape(ctx, n, col, ink, lw, hands):
    hem, flare = DRESS_HEM[n], DRESS_FLARE[n]
    sy, wy, top = FIG["shoulder_y"], FIG["waist_y"], dress_top(n)
    dress_path(ctx, n)
    draw.fill_stroke(ctx, col, ink, lw)
    # waistband
    ctx.new_path()
    ctx.move_to(362, wy)
    ctx.curve_to(380, wy + 8, 412, wy + 8, 430, wy)
    draw.stroke(ctx, draw.lighter(col, 0.55), 6)
    if n in (2, 5, 8):  # straps
        for x in (360, 432):
            ctx.new_path()
            ctx.move_to(x, top)
            ctx.line_to(x + (4 if x < 396 else -4), sy - 2)
            draw.stroke(ctx, ink, 3)
    if n in (3, 7):  # short sleeves
        for x, d in ((350, -1), (442, 1)):
            ctx.new_path()
            ctx.move_to(x, top)
            ctx.curve_to(x + d * 18, top + 4, x + d * 24, top + 30, x + d * 20, top + 44)
            ctx.line_to(x + d * 4, top + 40)
            ctx.close_path()
            draw.fill_stroke(ctx, col, ink, lw)
    # pattern on the skirt
    kind = n % 4
    light = draw.lighter(col, 0.6)
    for row in range(1, 5):
        y = wy + (hem - wy) * row / 5
        half = 34 + (flare - 34) * row / 5
        if kind == 0:
            for k in range(-2, 3):
                draw.circle(ctx, 396 + k * half / 2.6, y, 4)
                draw.fill_stroke(ctx, light, None)
        elif kind == 1:
            ctx.new_path()
            ctx.move_to(396 - half, y)
            ctx.line_to(396 + half, y)
            draw.stroke(ctx, light, 3)
        elif kind == 2:
            for k in (-1, 1):
                draw.star_path(ctx, 396 + k * half / 2, y, 7, 3)
                draw.fill_stroke(ctx, light, None)
        elif row == 4:
            ctx.new_path()
            ctx.move_to(396 - half - 4, y + (hem - wy) / 10)
            for k in range(9):
                x = 396 - half + k * half / 4
                ctx.line_to(x, y + (hem - wy) / 10 + (6 if k % 2 else -2))
            draw.stroke(ctx, light, 4)
    draw.shine(ctx, 372, sy + 40, 7, 18, 0.35)
    if hands:
        hands_over_skirt(ctx, n, lw)


def hands_over_skirt(ctx, n, lw):
    """The hanging hands drawn again where a wide skirt would hide them (the dress layer lies
    above the body's), so she holds them in front of her skirt."""
    ctx.save()
    dress_path(ctx, n)
    draw.apply_warp(ctx)
    ctx.clip()
    ctx.rectangle(0, FIG["waist_y"] + 60, 2 * FIG["mid_x"], 1024)
    draw.apply_warp(ctx)
    ctx.clip()
    G.mirrored(ctx, lambda c, _side: G.outlined_as_one(c, (G.arm_path, G.hand_path), P["skin"], P["ink"], lw))
    ctx.restore()


SHOE_COLOURS = [
    draw.rgb(c)
    for c in (
        "#f04848",
        "#8a5a3c",
        "#c8a060",
        "#2f6fe0",
        "#ff6fae",
        "#4cc46a",
        "#2e2540",
        "#c94fd8",
        "#2fb8d8",
        "#ff7a3c",
    )
]

# What makes each pair its own: heel (none, stiletto, block, wedge, platform), the shaft's
# height above the foot point (0: a shoe), straps across the foot, the sole, and a trim.
SHOE_STYLES = [
    {"heel": "stiletto"},  # 1 pumps
    {"shaft": 40, "heel": "block", "trim": "cuff"},  # 2 ankle boots
    {"straps": (-14, -5), "toe_open": True, "heel": "block"},  # 3 sandals
    {"sole": "thick", "trim": "laces"},  # 4 sneakers
    {"trim": "bow"},  # 5 ballet flats
    {"heel": "wedge", "straps": (-16,), "trim": "flower"},  # 6 wedges
    {"shaft": 150, "heel": "block", "trim": "buttons"},  # 7 knee boots
    {"straps": (-12,), "heel": "block", "trim": "buckle"},  # 8 mary janes
    {"shaft": 30, "sole": "thick", "trim": "star"},  # 9 high-top sneakers
    {"heel": "platform", "straps": (-20,), "trim": "heart"},  # 10 platform heels
]


def shoe_outline(ctx, shaft, open_toe=False):
    """The shoe's upper in foot coordinates (x outwards, y down, sole at y 7), one path."""
    ctx.new_path()
    top = -14 - shaft
    ctx.move_to(-9, top)
    ctx.curve_to(-11, -10, -12, -2, -11, 3)
    ctx.curve_to(-10, 7, -6, 8, 0, 8)
    ctx.line_to(18, 8)
    ctx.curve_to(25, 8, 26, 1, 22, -2)
    if open_toe:
        ctx.curve_to(19, -4, 16, -3, 14, -5)
    ctx.curve_to(14, -6, 10, -10, 8, top + (0 if shaft else 4))
    if shaft:
        ctx.line_to(8, top)
    else:
        ctx.curve_to(4, -9, -4, -9, -9, top)
    ctx.close_path()


def shoe(ctx, n, fx, fy, side, lw=2.5):
    """Shoe n on one foot, drawn once in foot coordinates and mirrored for the left foot."""
    style = SHOE_STYLES[n - 1]
    col = SHOE_COLOURS[n - 1]
    ink = draw.darker(col, 0.5)
    light = draw.lighter(col, 0.55)
    shaft = style.get("shaft", 0)
    heel = style.get("heel")
    ctx.save()
    ctx.translate(fx, fy)
    ctx.scale(side, 1)
    # the heel stands on the ground line (y 8), under the back of the sole
    shoe_outline(ctx, shaft, style.get("toe_open", False))
    draw.fill_stroke(ctx, col, ink, lw)
    if heel == "stiletto":
        draw.polygon(ctx, [(-13, -1), (-6, 1), (-8.5, 8), (-10.5, 8)])
        draw.fill_stroke(ctx, ink, ink, 1)
    elif heel == "block":
        draw.polygon(ctx, [(-13, 1), (-4, 2), (-5, 8), (-12, 8)])
        draw.fill_stroke(ctx, ink, ink, 1)
    if heel in ("wedge", "platform"):
        ctx.new_path()
        ctx.move_to(-11, 2)
        ctx.line_to(18 if heel == "platform" else 4, 4)
        ctx.curve_to(24, 4, 25, 8, 22, 10)
        ctx.line_to(-10, 10)
        ctx.close_path()
        draw.fill_stroke(ctx, light, ink, lw * 0.8)
    if style.get("sole") == "thick":
        ctx.new_path()
        ctx.move_to(-11, 4)
        ctx.line_to(22, 4)
        ctx.curve_to(25, 5, 25, 9, 21, 9)
        ctx.line_to(-9, 9)
        ctx.curve_to(-12, 9, -12, 5, -11, 4)
        ctx.close_path()
        draw.fill_stroke(ctx, P["white"], ink, lw * 0.7)
    for y in style.get("straps", ()):
        ctx.new_path()
        ctx.move_to(-9, y)
        ctx.line_to(10, y + 6)
        draw.stroke(ctx, ink, lw * 1.6)
        ctx.new_path()
        ctx.move_to(-9, y)
        ctx.line_to(10, y + 6)
        draw.stroke(ctx, light, lw * 0.8)
    trim = style.get("trim")
    if trim == "cuff":
        draw.rounded_rect(ctx, -11, -14 - shaft, 21, 8, 3)
        draw.fill_stroke(ctx, light, ink, lw * 0.7)
    elif trim == "laces":
        for k in range(3):
            ctx.new_path()
            ctx.move_to(2 + k * 4, -9 + k * 3)
            ctx.line_to(7 + k * 4, -6 + k * 3)
            draw.stroke(ctx, P["white"], lw * 0.8)
    elif trim == "bow":
        draw.heart_path(ctx, 14, -3, 4)
        draw.fill_stroke(ctx, light, ink, lw * 0.5)
    elif trim == "flower":
        draw.flower_path(ctx, 2, -13, 6)
        draw.fill_stroke(ctx, P["white"], ink, lw * 0.4)
    elif trim == "buttons":
        for k in range(4):
            draw.circle(ctx, 5, -20 - k * 30, 2.2)
            draw.fill_stroke(ctx, P["gold"], ink, lw * 0.4)
    elif trim == "buckle":
        ctx.rectangle(6, -9, 5, 5)
        draw.fill_stroke(ctx, P["gold"], ink, lw * 0.5)
    elif trim == "star":
        draw.star_path(ctx, -1, -26, 6, 2.6)
        draw.fill_stroke(ctx, P["white"], ink, lw * 0.4)
    elif trim == "heart":
        draw.heart_path(ctx, 12, -2, 4)
        draw.fill_stroke(ctx, P["white"], ink, lw * 0.5)
    ctx.restore()


def shoes(ctx, n, lw=2.5):
    """Shoes n on both feet; each foot's toes point outwards."""
    with G.on_body(ctx):
        shoe(ctx, n, *FIG["foot_l"], -1, lw)
        shoe(ctx, n, *FIG["foot_r"], 1, lw)


BRACELET_COLOURS = [
    draw.rgb(c)
    for c in (
        "#f5c542",
        "#ff4f9a",
        "#2fb8d8",
        "#8a5cf0",
        "#4cc46a",
        "#f04848",
        "#d8dde6",
        "#ff9a3c",
        "#1fa89a",
        "#c94fd8",
    )
]


BRACELET_SIZE = 1.7  # times the drawing below: chunky enough to see on her wrist across the room


def bracelet(ctx, n, wx, y, lw=1.0):
    """Bracelet n round one wrist at (wx, y): ten kinds, each with its own colour."""
    ctx.save()
    ctx.translate(wx, y)
    ctx.scale(BRACELET_SIZE, BRACELET_SIZE)
    ctx.translate(-wx, -y)
    bracelet_shape(ctx, n, wx, y, lw * BRACELET_SIZE)
    ctx.restore()


def bracelet_shape(ctx, n, wx, y, lw):
    col = BRACELET_COLOURS[n - 1]
    ink = draw.darker(col, 0.5)
    kind = n - 1
    if kind == 0:  # a thin golden bangle
        draw.ellipse(ctx, wx, y, 9, 3.5)
        draw.stroke(ctx, ink, 6 * lw)
        draw.ellipse(ctx, wx, y, 9, 3.5)
        draw.stroke(ctx, col, 4 * lw)
        for k in (-1, 0, 1):  # three red stones along its front
            draw.circle(ctx, wx + k * 5, y + 3.2 - abs(k) * 0.8, 1.7)
            draw.fill_stroke(ctx, P["red"], ink, 0.6 * lw)
    elif kind == 1:  # a row of beads
        for k in range(6):
            draw.circle(ctx, wx - 8.5 + k * 3.4, y + (1 if k % 2 else 0), 3.3)
            draw.fill_stroke(ctx, col if k % 2 else P["white"], ink, lw)
    elif kind == 5:  # three strands of pearls
        for row in (-3.5, 0, 3.5):
            for k in range(5):
                draw.circle(ctx, wx - 7.5 + k * 3.8 + (1 if row else 0), y + row, 1.8)
                draw.fill_stroke(ctx, P["white"], col, 0.8 * lw)
    elif kind == 2:  # a chain with a heart charm
        draw.ellipse(ctx, wx, y, 9, 3)
        draw.stroke(ctx, P["silver"], 3.5 * lw)
        draw.heart_path(ctx, wx, y + 6, 5)
        draw.fill_stroke(ctx, col, ink, lw)
    elif kind == 3:  # a wide cuff with a gem
        draw.rounded_rect(ctx, wx - 9.5, y - 5, 19, 10, 3)
        draw.fill_stroke(ctx, col, ink, 1.3 * lw)
        draw.polygon(ctx, [(wx, y - 3.5), (wx + 3, y), (wx, y + 3.5), (wx - 3, y)])
        draw.fill_stroke(ctx, P["white"], ink, 0.8 * lw)
    elif kind == 4:  # two stacked bangles
        for dy in (-3, 3):
            draw.ellipse(ctx, wx, y + dy, 9, 2.8)
            draw.stroke(ctx, col, 2.6 * lw)
    elif kind == 6:  # a watch: strap and a round face
        draw.rounded_rect(ctx, wx - 9, y - 3.5, 18, 7, 2.5)
        draw.fill_stroke(ctx, draw.rgb("#6a4a8a"), draw.rgb("#3a2a4a"), lw)
        draw.circle(ctx, wx, y, 5.5)
        draw.fill_stroke(ctx, col, draw.rgb("#3a2a4a"), lw)
        ctx.new_path()
        ctx.move_to(wx, y)
        ctx.line_to(wx, y - 3)
        ctx.move_to(wx, y)
        ctx.line_to(wx + 2, y)
        draw.stroke(ctx, draw.rgb("#3a2a4a"), 0.8 * lw)
    elif kind == 7:  # a braided band
        for k in range(5):
            draw.ellipse(ctx, wx - 8 + k * 4, y, 2.8, 4.4, 0.6 if k % 2 else -0.6)
            draw.fill_stroke(ctx, col if k % 2 else draw.lighter(col, 0.5), ink, 0.8 * lw)
    elif kind == 8:  # a band of flowers
        for k in range(3):
            draw.flower_path(ctx, wx - 6 + k * 6, y, 4.8)
            draw.fill_stroke(ctx, col, ink, 0.6 * lw)
            draw.circle(ctx, wx - 6 + k * 6, y, 1.2)
            draw.fill_stroke(ctx, P["yellow"], None)
    else:  # a ribbon with a star
        draw.rounded_rect(ctx, wx - 9.5, y - 3.8, 19, 7.6, 3.5)
        draw.fill_stroke(ctx, col, ink, lw)
        draw.star_path(ctx, wx, y, 6.5, 2.8)
        draw.fill_stroke(ctx, P["yellow"], draw.darker(P["yellow"], 0.5), 0.8 * lw)


def bracelets(ctx, n, lw=1.0):
    """Bracelet n on both wrists."""
    with G.on_body(ctx):
        for wx, wy in (FIG["wrist_l"], FIG["wrist_r"]):
            bracelet(ctx, n, wx - 0.5, wy - 5, lw)


# ------------------------------------------------------------------ thumbnails


def fitted(w, h, paint, pad=0.14, card=True):
    """A card of w x h pixels with paint(ctx) scaled to fit inside it."""
    import cairo  # noqa: F401  (draw needs it anyway)

    size = 2600
    probe = draw.new_surface(size, size)
    pctx = draw.context(probe)
    pctx.translate(800, 800)
    paint(pctx)
    box = draw.to_image(probe).getchannel("A").getbbox()
    if box is None:
        box = (800, 800, 801, 801)
    bx0, by0, bx1, by1 = (b - 800 for b in box)
    bw, bh = max(bx1 - bx0, 1), max(by1 - by0, 1)
    k = min(w * (1 - 2 * pad) / bw, h * (1 - 2 * pad) / bh)

    def card_paint(ctx, w, h):
        if card:
            draw.rounded_rect(ctx, 3, 3, w - 6, h - 6, min(w, h) * 0.18)
            ctx.set_source(draw.linear(ctx, 0, 0, 0, h, [(0, P["white"]), (1, P["pink_light"])]))
            ctx.fill_preserve()
            draw.stroke(ctx, P["pink_dark"], 3)
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ctx.scale(k, k)
        ctx.translate(-(bx0 + bx1) / 2, -(by0 + by1) / 2)
        paint(ctx)
        ctx.restore()

    return draw.render(w, h, card_paint)


THUMB_FACE = Face(mx=0, my=0, s=100, lw=2.0)


def face_item(fn):
    """paint(ctx) drawing a face-unit item on the thumbnail face."""
    return in_face(THUMB_FACE, fn)


def one_side(fn, x0=0):
    """Clips a both-sides item to its right side (x >= x0), for a thumbnail of one."""

    def paint(ctx):
        ctx.save()
        ctx.rectangle(x0, -10000, 10000, 20000)
        ctx.clip()
        fn(ctx)
        ctx.restore()

    return paint


def hair_thumb(n):
    f = THUMB_FACE

    def paint(ctx):
        ctx.save()
        f.apply(ctx)
        G.head_path(ctx)
        draw.fill_stroke(ctx, P["skin"], P["ink"], 2)
        G.hair(ctx, f, n, 2.4)
        ctx.restore()

    return paint


# (pattern, card w, card h, paint of item n)
THUMBS = [
    (
        "Lence %d_Penal.png",
        90,
        90,
        lambda n: face_item(
            lambda c: (G.eye_white(c, THUMB_FACE, (1,)), G.iris(c, THUMB_FACE, 1, *G.lens_colour(n)))
        ),
    ),
    ("Hair %d_Penal.png", 150, 150, hair_thumb),
    ("Eye Lash %d_Penal.png", 112, 112, lambda n: face_item(one_side(lambda c: G.lashes(c, THUMB_FACE, n)))),
    (
        "Eye Shadow %d_Penal.png",
        128,
        128,
        lambda n: face_item(one_side(lambda c: G.shadow(c, THUMB_FACE, n))),
    ),
    ("Lip %d_Penal.png", 90, 90, lambda n: face_item(lambda c: G.lips(c, THUMB_FACE, n))),
    ("Blusher %d_Penal.png", 90, 90, lambda n: face_item(one_side(lambda c: G.blush(c, THUMB_FACE, n)))),
    ("Earing %d_Penal.png", 100, 100, lambda n: face_item(one_side(lambda c: G.earrings(c, THUMB_FACE, n)))),
    ("neckless_panel_%d.png", 160, 160, lambda n: face_item(lambda c: G.necklace(c, THUMB_FACE, n))),
    ("Dress %d_Penal.png", 150, 150, lambda n: (lambda c: dress(c, n, hands=False))),
    ("Braclate %d_Penal.png", 150, 150, lambda n: one_side(lambda c: bracelets(c, n), 396)),
    ("Shoe_panel_%d.png", 150, 150, lambda n: (lambda c: shoes(c, n))),
]


# ------------------------------------------------------------------ registration


def _layer_builder(point, paint):
    return lambda _name: draw.layer(point[0], point[1], paint)


def register_all():
    mk, dr = Face("makeup"), Face("dress")
    makeup_paint = {
        "Eye Shadow %d_Use.png": lambda n: in_face(mk, lambda c: G.shadow(c, mk, n)),
        "Eye Lash %d_Use.png": lambda n: in_face(mk, lambda c: G.lashes(c, mk, n)),
        "Neckless %d_Use.png": lambda n: in_face(mk, lambda c: G.necklace(c, mk, n)),
        "Earing %d_Use.png": lambda n: in_face(mk, lambda c: G.earrings(c, mk, n)),
        "makeupHair %d_Use.png": lambda n: in_face(mk, lambda c: G.hair(c, mk, n, MAKEUP_HAIR_LENGTH)),
        "Lips %d_Use.png": lambda n: in_face(mk, lambda c: G.lips(c, mk, n)),
        "Blusher %d_Use.png": lambda n: in_face(mk, lambda c: G.blush(c, mk, n)),
    }
    dress_paint = {
        "Hair-%d_Use.png": lambda n: in_face(dr, lambda c: G.hair(c, dr, n, DRESS_HAIR_LENGTH)),
        "Earing-%d_Use.png": lambda n: in_face(dr, lambda c: G.earrings(c, dr, n)),
        "Neckless-%d_Use.png": lambda n: in_face(dr, lambda c: G.necklace(c, dr, n)),
        "Dress %d_Use.png": lambda n: (lambda c: dress(c, n)),
        "Shoe %d_use.png": lambda n: (lambda c: shoes(c, n)),
        "Braclate %d_Use.png": lambda n: (lambda c: bracelets(c, n)),
    }
    for points, paints in ((MAKEUP_POINTS, makeup_paint), (DRESS_POINTS, dress_paint)):
        for pattern, point in points.items():
            for n in FAMILY:
                register(pattern.replace("%d", str(n)), _layer_builder(point, paints[pattern](n)))
    for pattern, w, h, paint_of in THUMBS:
        for n in FAMILY:
            register(
                pattern.replace("%d", str(n)),
                (lambda p, w, h: (lambda _name: fitted(w, h, p)))(paint_of(n), w, h),
            )


register_all()
