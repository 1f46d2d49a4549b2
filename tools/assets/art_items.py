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

MAKEUP_HAIR_LENGTH = 2.9   # face units below the eyes: over the shoulders
DRESS_HAIR_LENGTH = 4.6    # on the figure: to the middle of the back


# ------------------------------------------------------------ dress-up body items

def dress(ctx, n):
    """Dress n on the figure: colour, length, neckline, sleeves and pattern differ."""
    col = draw.ITEM_COLOURS[n - 1]
    ink = draw.darker(col, 0.5)
    lw = 2.5
    hem = {1: 600, 2: 700, 3: 860, 4: 640, 5: 540, 6: 880, 7: 660, 8: 760, 9: 580, 10: 870}[n]
    flare = {1: 70, 2: 55, 3: 95, 4: 80, 5: 48, 6: 120, 7: 40, 8: 85, 9: 90, 10: 100}[n]
    sy, wy = FIG["shoulder_y"], FIG["waist_y"]
    top = sy + (22 if n in (2, 5, 8) else 4)     # strapless / straps / shoulders
    ctx.new_path()
    ctx.move_to(350, top)
    ctx.curve_to(344, 260, 360, 300, 362, wy)
    ctx.curve_to(340, 420, 396 - flare - 10, hem - 80, 396 - flare, hem)
    ctx.curve_to(396 - flare * 0.4, hem + 14, 396 + flare * 0.4, hem + 14, 396 + flare, hem)
    ctx.curve_to(396 + flare + 10, hem - 80, 452, 420, 430, wy)
    ctx.curve_to(432, 300, 448, 260, 442, top)
    if n in (1, 4, 7, 10):  # round neckline
        ctx.curve_to(420, top + 26, 372, top + 26, 350, top)
    elif n in (3, 6, 9):  # v neckline
        ctx.line_to(396, top + 40)
    ctx.close_path()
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


SHOE_COLOURS = [draw.ITEM_COLOURS[i] for i in (5, 0, 3, 6, 1, 4, 9, 7, 2, 8)]


def shoes(ctx, n):
    """Shoes n on both feet: pumps, boots, sandals, sneakers and flats."""
    col = SHOE_COLOURS[n - 1]
    ink = draw.darker(col, 0.5)
    kind = (n - 1) % 5
    for fx, fy in (FIG["foot_l"], FIG["foot_r"]):
        side = -1 if fx < 396 else 1
        if kind == 1:  # boot
            draw.rounded_rect(ctx, fx - 10, fy - 62, 20, 60, 6)
            draw.fill_stroke(ctx, col, ink, 2.5)
        ctx.new_path()
        ctx.move_to(fx - 11, fy - 20)
        ctx.curve_to(fx - 12, fy - 4, fx - 8, fy + 4, fx + side * 2, fy + 6)
        ctx.curve_to(fx + side * 14, fy + 8, fx + side * 20, fy + 2, fx + side * 18, fy - 6)
        ctx.curve_to(fx + side * 10, fy - 10, fx + 9, fy - 14, fx + 10, fy - 20)
        ctx.close_path()
        draw.fill_stroke(ctx, col, ink, 2.5)
        if kind == 0:  # heel
            ctx.new_path()
            ctx.rectangle(fx - side * 10 - 3, fy, 6, 14)
            draw.fill_stroke(ctx, ink, ink, 1)
        elif kind == 2:  # sandal straps
            for k in (-14, -6):
                ctx.new_path()
                ctx.move_to(fx - 11, fy + k)
                ctx.line_to(fx + 11, fy + k)
                draw.stroke(ctx, draw.lighter(col, 0.5), 3)
        elif kind == 3:  # sneaker sole and laces
            ctx.new_path()
            ctx.move_to(fx - 12, fy + 4)
            ctx.line_to(fx + side * 20, fy + 6)
            draw.stroke(ctx, P["white"], 4)
            for k in range(3):
                draw.circle(ctx, fx + side * (k * 4), fy - 14 + k * 4, 1.8)
                draw.fill_stroke(ctx, P["white"], None)
        else:  # flat with a bow
            draw.heart_path(ctx, fx + side * 6, fy - 8, 4)
            draw.fill_stroke(ctx, draw.lighter(col, 0.6), ink, 1.2)


def bracelets(ctx, n):
    """Bracelet n on both wrists: bangles, beads, charms and cuffs."""
    col = draw.rgb(G.JEWEL[(n + 4) % 10])
    metal = P["gold"] if n % 2 else P["silver"]
    kind = (n - 1) % 4
    for wx, wy in (FIG["wrist_l"], FIG["wrist_r"]):
        y = wy - 6
        if kind == 0:
            draw.ellipse(ctx, wx, y, 10, 4)
            draw.stroke(ctx, metal, 4)
        elif kind == 1:
            for k in range(7):
                draw.circle(ctx, wx - 9 + k * 3, y + (1 if k % 2 else -1), 2.6)
                draw.fill_stroke(ctx, col if k % 2 else P["white"], draw.darker(col, 0.5), 1)
        elif kind == 2:
            draw.ellipse(ctx, wx, y, 10, 3.5)
            draw.stroke(ctx, metal, 2.5)
            G.jewel(ctx, (n // 4) % 5, wx, y + 7, 4, col, 1.2)
        else:
            draw.rounded_rect(ctx, wx - 10, y - 6, 20, 12, 4)
            draw.fill_stroke(ctx, metal, draw.darker(metal, 0.4), 1.5)
            draw.circle(ctx, wx, y, 3)
            draw.fill_stroke(ctx, col, None)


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
    ("Lence %d_Penal.png", 90, 90,
     lambda n: face_item(lambda c: (G.eye_white(c, THUMB_FACE, (1,)), G.iris(c, THUMB_FACE, 1, *G.lens_colour(n))))),
    ("Hair %d_Penal.png", 150, 150, hair_thumb),
    ("Eye Lash %d_Penal.png", 112, 112, lambda n: face_item(one_side(lambda c: G.lashes(c, THUMB_FACE, n)))),
    ("Eye Shadow %d_Penal.png", 128, 128, lambda n: face_item(one_side(lambda c: G.shadow(c, THUMB_FACE, n)))),
    ("Lip %d_Penal.png", 90, 90, lambda n: face_item(lambda c: G.lips(c, THUMB_FACE, n))),
    ("Blusher %d_Penal.png", 90, 90, lambda n: face_item(one_side(lambda c: G.blush(c, THUMB_FACE, n)))),
    ("Earing %d_Penal.png", 100, 100, lambda n: face_item(one_side(lambda c: G.earrings(c, THUMB_FACE, n)))),
    ("neckless_panel_%d.png", 160, 160, lambda n: face_item(lambda c: G.necklace(c, THUMB_FACE, n))),
    ("Dress %d_Penal.png", 150, 150, lambda n: (lambda c: dress(c, n))),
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
            register(pattern.replace("%d", str(n)),
                     (lambda p, w, h: (lambda _name: fitted(w, h, p)))(paint_of(n), w, h))


register_all()
