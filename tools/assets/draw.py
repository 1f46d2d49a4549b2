"""Drawing helpers shared by all art modules.

All art is vector drawing with cairo.  Layer art is drawn once in the game's
768 x 1024 design space (design y up, image y down: image_y = 1024 - design_y)
and then cut out around the point where the game places the sprite, so that
the crop box is centred on that point (sprites are anchored at their centre).
"""
import math
from contextlib import contextmanager

import cairo
from PIL import Image

DESIGN_W, DESIGN_H = 768, 1024
MARGIN = 320  # art may reach past the screen edge; keep it when cropping


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


# One palette for the whole game.
P = {
    "ink": rgb("5a2d4a"),  # outline
    "skin": rgb("ffe0c8"),
    "skin_shade": rgb("f7c4a5"),
    "cheek": rgb("ff9fb0"),
    "white": rgb("ffffff"),
    "eye_white": rgb("fbfbff"),
    "pink": rgb("ff6fae"),
    "pink_light": rgb("ffc2dc"),
    "pink_dark": rgb("d63d86"),
    "purple": rgb("9b6ad6"),
    "purple_light": rgb("d9c4f5"),
    "purple_dark": rgb("6a3fa8"),
    "teal": rgb("3cc2c2"),
    "teal_light": rgb("b8efec"),
    "blue": rgb("4aa3f0"),
    "blue_light": rgb("bfe3ff"),
    "blue_dark": rgb("2a64b8"),
    "yellow": rgb("ffd54f"),
    "yellow_light": rgb("fff1b8"),
    "orange": rgb("ff9a3c"),
    "red": rgb("f0455a"),
    "green": rgb("6cc96c"),
    "green_light": rgb("c9f2b6"),
    "green_dark": rgb("3e8e4a"),
    "brown": rgb("8a5a3c"),
    "brown_light": rgb("c99368"),
    "wood": rgb("e3a96b"),
    "gold": rgb("f5c542"),
    "silver": rgb("d8dde6"),
    "grey": rgb("9aa0ad"),
    "dark": rgb("2e2540"),
    "hair": rgb("7a4a2e"),
}

# Ten clearly different colours for the ten items of a family.
ITEM_COLOURS = [
    rgb("ff4f9a"),
    rgb("8a5cf0"),
    rgb("2fb8d8"),
    rgb("4cc46a"),
    rgb("ffb02e"),
    rgb("f04848"),
    rgb("2f6fe0"),
    rgb("c94fd8"),
    rgb("ff7a3c"),
    rgb("1fa89a"),
]


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(4))


def lighter(c, t=0.45):
    return mix(c, (1, 1, 1, c[3]), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0, c[3]), t)


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------- surfaces


def new_surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))


def to_image(surface):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    return Image.frombuffer(
        "RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", surface.get_stride(), 1
    ).copy()


def context(surface):
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return ctx


def render(w, h, draw_fn):
    """An image of w x h pixels drawn by draw_fn(ctx, w, h)."""
    s = new_surface(w, h)
    ctx = context(s)
    draw_fn(ctx, w, h)
    return to_image(s)


def layer(cx, cy, draw_fn, pad=2):
    """Cut out design-space art around the design point (cx, cy).

    draw_fn(ctx) draws in design-image coordinates (x right, y down, the
    screen being 0..768 x 0..1024).  The result is an image whose centre is
    exactly the design point, large enough to hold all the art.
    """
    s = new_surface(DESIGN_W + 2 * MARGIN, DESIGN_H + 2 * MARGIN)
    ctx = context(s)
    ctx.translate(MARGIN, MARGIN)
    draw_fn(ctx)
    img = to_image(s)
    box = img.getchannel("A").getbbox()
    px, py = cx, DESIGN_H - cy
    if box is None:
        return Image.new("RGBA", (2, 2), (0, 0, 0, 0))
    left, top, right, bottom = (
        box[0] - MARGIN - pad,
        box[1] - MARGIN - pad,
        box[2] - MARGIN + pad,
        box[3] - MARGIN + pad,
    )
    half_w = max(px - left, right - px, 1)
    half_h = max(py - top, bottom - py, 1)
    w = int(math.ceil(2 * half_w))
    h = int(math.ceil(2 * half_h))
    s2 = new_surface(w, h)
    ctx2 = context(s2)
    ctx2.translate(w / 2 - px, h / 2 - py)
    draw_fn(ctx2)
    return to_image(s2)


def full_screen(draw_fn):
    return render(DESIGN_W, DESIGN_H, lambda ctx, w, h: draw_fn(ctx))


# ---------------------------------------------------------------- warping

_WARPS = []  # (fn, the matrix from design pixels to the surface when the warp began)


@contextmanager
def warped(ctx, fn):
    """Everything painted inside is bent by fn(x, y) -> (x, y), in the design pixels of the moment
    the warp began (the dress-up figure's body and all it wears share one bend, so they fit).
    Line widths stay in pixels, as everywhere."""
    _WARPS.append((fn, ctx.get_matrix()))
    try:
        yield
    finally:
        _WARPS.pop()


def apply_warp(ctx):
    """Bends the current path by the warp in force (nothing without one)."""
    if not _WARPS:
        return
    fn, base = _WARPS[-1]
    inv_base = base.multiply(cairo.Matrix())
    inv_base.invert()
    to_design = ctx.get_matrix().multiply(inv_base)
    back = to_design.multiply(cairo.Matrix())
    back.invert()

    def bend(x, y):
        return back.transform_point(*fn(*to_design.transform_point(x, y)))

    path = list(ctx.copy_path())
    ctx.new_path()
    for kind, pts in path:
        if kind == cairo.PATH_MOVE_TO:
            ctx.move_to(*bend(*pts))
        elif kind == cairo.PATH_LINE_TO:
            ctx.line_to(*bend(*pts))
        elif kind == cairo.PATH_CURVE_TO:
            ctx.curve_to(*bend(pts[0], pts[1]), *bend(pts[2], pts[3]), *bend(pts[4], pts[5]))
        else:
            ctx.close_path()


# ---------------------------------------------------------------- painting


def fill_stroke(ctx, fill, ink=None, lw=3.0):
    """Fill the current path, then outline it with a line of lw pixels."""
    apply_warp(ctx)
    if fill is not None:
        ctx.set_source_rgba(*fill)
        if ink is not None and lw > 0:
            ctx.fill_preserve()
        else:
            ctx.fill()
            return
    if ink is not None and lw > 0:
        ctx.save()
        ctx.identity_matrix()
        ctx.set_line_width(lw)
        ctx.set_source_rgba(*ink)
        ctx.stroke()
        ctx.restore()
    else:
        ctx.new_path()


def stroke(ctx, colour, lw):
    apply_warp(ctx)
    ctx.save()
    ctx.identity_matrix()
    ctx.set_line_width(lw)
    ctx.set_source_rgba(*colour)
    ctx.stroke()
    ctx.restore()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)


def ellipse(ctx, x, y, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star_path(ctx, x, y, r_out, r_in, points=5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        px, py = x + r * math.cos(a), y + r * math.sin(a)
        if i == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.close_path()


def heart_path(ctx, x, y, s):
    """A heart of about 2s x 2s centred on (x, y), point down."""
    ctx.new_sub_path()
    ctx.move_to(x, y + s * 0.95)
    ctx.curve_to(x - s * 1.25, y + s * 0.1, x - s * 1.0, y - s * 1.0, x, y - s * 0.45)
    ctx.curve_to(x + s * 1.0, y - s * 1.0, x + s * 1.25, y + s * 0.1, x, y + s * 0.95)
    ctx.close_path()


def flower_path(ctx, x, y, r, petals=5):
    for i in range(petals):
        a = i * 2 * math.pi / petals - math.pi / 2
        circle(ctx, x + r * 0.55 * math.cos(a), y + r * 0.55 * math.sin(a), r * 0.45)


def polygon(ctx, pts):
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def linear(ctx, x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def radial(ctx, x, y, r, stops):
    g = cairo.RadialGradient(x, y, 0, x, y, r)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def shine(ctx, x, y, rx, ry, alpha=0.55):
    """The small white highlight of the flat cartoon style."""
    ellipse(ctx, x, y, rx, ry, -0.5)
    apply_warp(ctx)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.fill()


def text(ctx, s, x, y, size, colour, ink=None, lw=0, bold=False, font="Leckerli One"):
    """Centred text at (x, y) (middle of the line)."""
    ctx.save()
    ctx.select_font_face(
        font, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL
    )
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    ctx.move_to(x - ext.x_advance / 2, y + size * 0.35)
    ctx.text_path(s)
    if ink is not None and lw > 0:
        ctx.set_source_rgba(*ink)
        ctx.set_line_width(lw)
        ctx.stroke_preserve()
    ctx.set_source_rgba(*colour)
    ctx.fill()
    ctx.restore()
