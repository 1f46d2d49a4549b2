"""The spa close-up: what is wrong with the face, and the seventeen tools.

Face layers are drawn with the spa pose of the face model and cut out around
their design points.  Tools are drawn once each and shared by their strip icon
and the hand that follows the finger; a tool's working end points up and to
the left, where the game looks for its hits.
"""
import math

import cairo

import draw
from draw import P
import art_girl as G
from art_girl import Face
from registry import image, register

SPA = Face("spa")


def design_layer(name, cx, cy, paint):
    register(name, lambda _n: draw.layer(cx, cy, paint))


def img_xy(x, y):
    """Design point (y up) -> design-image point (y down)."""
    return x, draw.DESIGN_H - y


# ------------------------------------------------------------------ face layers

TOWEL = draw.rgb("e6dcff")  # a lavender towel: apart from the teal wall and both masks
TOWEL_FOLD = draw.rgb("b49ae6")
TOWEL_INK = draw.rgb("6a4aa8")


def towel_brim(ctx, dy=0.0):
    """The towel cap's lower edge across the forehead, high enough that every spot of the face
    and the drops of the shower stay on the skin below it (face units)."""
    ctx.move_to(-1.12, -0.25 + dy)
    ctx.curve_to(-0.85, -1.06 + dy, 0.85, -1.06 + dy, 1.12, -0.25 + dy)


def towel_path(ctx, dy=0.0):
    ctx.new_sub_path()
    ctx.move_to(-1.12, -0.25 + dy)
    ctx.curve_to(-1.34, -1.2, -0.6, -1.6, 0, -1.6)
    ctx.curve_to(0.6, -1.6, 1.34, -1.2, 1.12, -0.25 + dy)
    ctx.curve_to(0.85, -1.06 + dy, -0.85, -1.06 + dy, -1.12, -0.25 + dy)
    ctx.close_path()


def towel_on_head(ctx):
    ctx.save()
    SPA.apply(ctx)
    towel_path(ctx)
    ctx.set_source(draw.linear(ctx, 0, -1.6, 0, -0.5, [(0, draw.lighter(TOWEL, 0.4)), (1, TOWEL)]))
    ctx.fill_preserve()
    draw.stroke(ctx, TOWEL_INK, 4)
    for k in range(5):  # the folds
        ctx.new_path()
        x = -0.8 + k * 0.4
        ctx.move_to(x, -0.95 + 0.06 * abs(k - 2))
        ctx.curve_to(x + 0.1, -1.1, x + 0.05, -1.3, x + 0.2, -1.45)
        draw.stroke(ctx, TOWEL_FOLD, 3)
    ctx.new_path()  # the brim's turned edge
    towel_brim(ctx, -0.08)
    draw.stroke(ctx, TOWEL_FOLD, 3)
    # the knot: a twist of towel with its folds, shaded, so it reads as cloth
    draw.ellipse(ctx, 1.0, -1.18, 0.3, 0.24, -0.5)
    ctx.set_source(
        draw.radial(ctx, 0.92, -1.26, 0.34, [(0, draw.lighter(TOWEL, 0.5)), (1, draw.darker(TOWEL, 0.08))])
    )
    ctx.fill_preserve()
    draw.stroke(ctx, TOWEL_INK, 4)
    for k in range(3):
        ctx.new_path()
        ctx.arc(1.0, -1.18, 0.08 + 0.07 * k, math.pi * (0.9 + 0.2 * k), math.pi * (1.6 + 0.2 * k))
        draw.stroke(ctx, TOWEL_FOLD, 3)
    ctx.new_path()  # its loose end
    ctx.move_to(1.12, -1.02)
    ctx.curve_to(1.3, -0.95, 1.32, -0.8, 1.24, -0.68)
    ctx.curve_to(1.16, -0.76, 1.1, -0.86, 1.0, -0.98)
    ctx.close_path()
    draw.fill_stroke(ctx, TOWEL, TOWEL_INK, 4)
    ctx.restore()


def clip_to_skin(ctx, margin=0.035):
    """Clips to the face below the towel cap (face units), keeping `margin` off its edge."""
    G.head_path(ctx)
    ctx.clip()
    ctx.new_path()
    ctx.rectangle(-3, -3, 6, 6)
    towel_path(ctx, margin)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.new_path()


def dirt(ctx):
    ctx.save()
    SPA.apply(ctx)
    ctx.save()
    clip_to_skin(ctx)
    spots = [
        (-0.7, 0.5, 0.26),
        (0.65, 0.45, 0.3),
        (0.12, -0.6, 0.2),
        (-0.3, 0.95, 0.2),
        (0.4, 1.0, 0.18),
        (-0.85, -0.15, 0.18),
        (0.88, -0.1, 0.17),
        (0.0, 0.35, 0.14),
    ]
    for x, y, r in spots:  # soft smudges of grime, a darker core in each
        draw.ellipse(ctx, x, y, r * 1.1, r * 0.8, 0.4 * x)
        ctx.set_source(
            draw.radial(
                ctx,
                x,
                y,
                r * 1.1,
                [
                    (0, draw.with_alpha(P["brown"], 0.45)),
                    (0.6, draw.with_alpha(P["brown_light"], 0.35)),
                    (1, draw.with_alpha(P["brown_light"], 0.0)),
                ],
            )
        )
        ctx.fill()
        for k in range(2):
            a = k * 2.4 + x * 3
            draw.circle(ctx, x + math.cos(a) * r * 0.5, y + math.sin(a) * r * 0.4, r * 0.1)
            ctx.set_source_rgba(*draw.with_alpha(P["brown"], 0.5))
            ctx.fill()
    G.cut_eyes(ctx)
    ctx.restore()
    ctx.restore()


def mask(colour, spots):
    def paint(ctx):
        ctx.save()
        SPA.apply(ctx)
        ctx.save()
        clip_to_skin(ctx)
        G.head_path(ctx)  # the cream covers the face up to the towel, its edge following the brim
        ctx.set_source_rgba(*draw.with_alpha(colour, 0.92))
        ctx.fill()
        ctx.new_path()
        towel_brim(ctx, 0.06)  # a soft wavy rim where the cream ends under the towel
        draw.stroke(ctx, draw.with_alpha(draw.lighter(colour, 0.5), 0.9), 5)
        G.cut_eyes(ctx)  # the eyes stay free (cucumbers go there)
        for side in (-1, 1):
            G.eye_path(ctx, side, 0.03)
            draw.stroke(ctx, draw.darker(colour, 0.2), 3)
        for x, y in spots:
            draw.circle(ctx, x, y, 0.06)
            ctx.set_source_rgba(*draw.lighter(colour, 0.5))
            ctx.fill()
        ctx.restore()
        ctx.restore()

    return paint


MASK_SPOTS = [(-0.6, 0.6), (0.55, 0.7), (0.0, -0.3), (-0.2, 1.0), (0.3, 1.05), (0.8, 0.2), (-0.85, 0.15)]


def dark_part(ctx, side):
    ctx.save()
    SPA.apply(ctx)
    ctx.new_path()
    cx = side * 0.5
    ctx.move_to(cx - 0.3, 0.16)
    ctx.curve_to(cx - 0.2, 0.38, cx + 0.2, 0.38, cx + 0.3, 0.16)
    ctx.curve_to(cx + 0.15, 0.27, cx - 0.15, 0.27, cx - 0.3, 0.16)
    ctx.close_path()
    ctx.set_source_rgba(*draw.with_alpha(P["purple_dark"], 0.55))
    ctx.fill()
    ctx.restore()


def stray_hair(length, bend, colour=None):
    def paint(ctx, w, h):
        ctx.new_path()
        ctx.move_to(w / 2 - bend, h - 3)
        ctx.curve_to(w / 2 + bend, h * 0.6, w / 2 - bend, h * 0.3, w / 2 + bend * 0.6, 3)
        draw.stroke(ctx, colour or G.darker_hair(), 3)

    return lambda _n: draw.render(14 + abs(bend) * 2, length, paint)


def pimple(ctx, w, h):
    draw.circle(ctx, w / 2, h / 2, w / 2 - 3)
    ctx.set_source(
        draw.radial(
            ctx,
            w / 2 - 2,
            h / 2 - 2,
            w / 2,
            [(0, draw.rgb("ffd0c0")), (0.45, draw.rgb("ff7b7b")), (1, draw.rgb("e04a5a"))],
        )
    )
    ctx.fill_preserve()
    draw.stroke(ctx, draw.darker(P["red"], 0.3), 2)
    draw.circle(ctx, w / 2 - 3, h / 2 - 3, 3)
    draw.fill_stroke(ctx, P["white"], None)


def pimple_dot(ctx, w, h):
    draw.circle(ctx, w / 2, h / 2, w / 2 - 2)
    ctx.set_source_rgba(*draw.with_alpha(P["brown"], 0.85))
    ctx.fill()


def water_drop(ctx, w, h):
    ctx.new_path()
    ctx.move_to(w / 2, 2)
    ctx.curve_to(w / 2 + 4, h * 0.35, w - 2, h * 0.5, w - 2, h * 0.68)
    ctx.arc(w / 2, h * 0.68, w / 2 - 2, 0, math.pi)
    ctx.curve_to(2, h * 0.5, w / 2 - 4, h * 0.35, w / 2, 2)
    ctx.close_path()
    ctx.set_source(draw.linear(ctx, 0, 0, w, h, [(0, P["blue_light"]), (1, P["blue"])]))
    ctx.fill_preserve()
    draw.stroke(ctx, P["blue_dark"], 2)
    draw.shine(ctx, w * 0.38, h * 0.62, w * 0.12, h * 0.1, 0.9)


def cucumber_slice(ctx, x, y, r, lw=4):
    draw.circle(ctx, x, y, r)
    draw.fill_stroke(ctx, P["green_dark"], draw.darker(P["green_dark"], 0.4), lw)
    draw.circle(ctx, x, y, r * 0.86)
    draw.fill_stroke(ctx, P["green_light"], None)
    for k in range(8):
        a = k * math.pi / 4
        draw.ellipse(ctx, x + math.cos(a) * r * 0.45, y + math.sin(a) * r * 0.45, r * 0.09, r * 0.05, a)
        ctx.set_source_rgba(*draw.with_alpha(P["green_dark"], 0.6))
        ctx.fill()


def register_face_layers():
    design_layer("Towel.png", 368.026, 842.457, towel_on_head)
    design_layer("Face-Dirty-Mask.png", 372.019, 667.744, dirt)
    design_layer("Face Mask.png", 381, 660, mask(P["green_light"], MASK_SPOTS))
    design_layer("Cream 2 Face mask.png", 379, 657, mask(P["pink_light"], MASK_SPOTS[::-1]))
    design_layer("Left Eye Dark part.png", 270.187, 690.720, lambda c: dark_part(c, -1))
    design_layer("Right Eye Dark Part.png", 472.854, 690.718, lambda c: dark_part(c, 1))
    for name, (x, y) in (
        ("LEft Cuce Use.png", (276.177, 705.682)),
        ("Right Cuce Use.png", (471.855, 697.695)),
    ):
        design_layer(name, x, y, (lambda px, py: lambda c: cucumber_slice(c, px, py, 62))(*img_xy(x, y)))
    hairs = [
        ("Hair-1_Left-Eye-Brow'.png", 34, 6),
        ("Hair-2_Left-Eye-Brow.png", 30, -5),
        ("hair-3_Left-Eye-Brow.png", 28, 4),
        ("Hair-1_Right-Wyw-Brow.png", 32, -6),
        ("Hair-2_Right-Eye-Brow.png", 30, 5),
        ("Hair-3_Right-Eye-Brow.png", 34, -4),
    ]
    for name, length, bend in hairs:
        register(name, stray_hair(length, bend))
    register("Pimple.png", lambda _n: draw.render(30, 30, pimple))
    register("Pimple-Dots'.png", lambda _n: draw.render(18, 18, pimple_dot))
    register("Water_Drop.png", lambda _n: draw.render(28, 40, water_drop))


# ------------------------------------------------------------------ the strip


@image("Penal.png")
def bottom_panel(_n):
    """The spa's shelf (shown twice, the tools on the upper one): a wooden board with a lace edge
    and painted bubbles, a rubber duck and a little plant at its two ends, clear of the tools."""

    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 6, 6, w - 12, h - 12, 30)
        ctx.set_source(draw.linear(ctx, 0, 0, 0, h, [(0, P["wood"]), (1, draw.darker(P["wood"], 0.2))]))
        ctx.fill_preserve()
        draw.stroke(ctx, draw.darker(P["wood"], 0.5), 5)
        for k in range(4):
            ctx.new_path()
            ctx.move_to(30, 28 + k * 26)
            ctx.line_to(w - 30, 28 + k * 26 + (k % 2) * 4)
            draw.stroke(ctx, draw.with_alpha(draw.darker(P["wood"], 0.35), 0.4), 2)
        ctx.new_path()  # the lace along the top edge
        ctx.move_to(24, 14)
        for k in range(30):
            x = 24 + (k + 1) * (w - 48) / 30
            ctx.curve_to(x - 20, 30, x - 6, 30, x, 14)
        draw.stroke(ctx, draw.with_alpha(P["white"], 0.85), 4)
        for k in range(24):  # bubbles painted on the board
            x, y = 110 + (k * 113) % (w - 220), 50 + (k * 37) % 70
            draw.circle(ctx, x, y, 5 + k % 4 * 2)
            draw.stroke(ctx, draw.with_alpha(P["white"], 0.35), 2)
        # a rubber duck at the left end and a shell at the right, clear of the tools
        draw.ellipse(ctx, 42, 104, 26, 18)
        draw.fill_stroke(ctx, P["yellow"], P["ink"], 3)
        draw.circle(ctx, 54, 80, 13)
        draw.fill_stroke(ctx, P["yellow"], P["ink"], 3)
        draw.polygon(ctx, [(64, 78), (76, 82), (64, 87)])
        draw.fill_stroke(ctx, P["orange"], P["ink"], 2)
        draw.circle(ctx, 56, 76, 2.5)
        draw.fill_stroke(ctx, P["dark"], None)
        ctx.new_path()
        ctx.move_to(752, 90)
        ctx.line_to(738, 116)
        ctx.curve_to(744, 122, 760, 122, 766, 116)
        ctx.close_path()
        draw.fill_stroke(ctx, P["pink_light"], P["ink"], 2.5)
        for d in (-8, 0, 8):
            ctx.new_path()
            ctx.move_to(752, 92)
            ctx.line_to(752 + d, 118)
            draw.stroke(ctx, P["pink"], 1.5)

    return draw.render(768, 150, paint)


def page_arrow(direction):
    def build(_n):
        def paint(ctx, w, h):
            draw.rounded_rect(ctx, 4, 4, w - 8, h - 8, 18)
            draw.fill_stroke(ctx, P["pink"], P["pink_dark"], 4)
            cx, cy = w / 2, h / 2
            draw.polygon(
                ctx,
                [(cx - 12 * direction, cy - 20), (cx + 14 * direction, cy), (cx - 12 * direction, cy + 20)],
            )
            draw.fill_stroke(ctx, P["white"], P["pink_dark"], 3)

        return draw.render(60, 86, paint)

    return build


register("down_panal_next_button.png", page_arrow(1))
register("down_panal_back_button.png", page_arrow(-1))


@image("1471709227_Star Red.png")
def red_star(_n):
    def paint(ctx, w, h):
        draw.star_path(ctx, w / 2, h / 2 + 4, w / 2 - 4, w / 4.5)
        ctx.set_source(draw.radial(ctx, w / 2, h / 2, w / 2, [(0, draw.rgb("ff8a8a")), (1, P["red"])]))
        ctx.fill_preserve()
        draw.stroke(ctx, draw.darker(P["red"], 0.4), 3)

    return draw.render(100, 100, paint)


# ------------------------------------------------------------------ tools


def tilted(degrees):
    """The tool is drawn about the image centre, turned so its working end points up and left."""

    def wrap(paint):
        def tilted_paint(ctx, w, h, *args):
            ctx.save()
            ctx.translate(w / 2, h / 2)
            ctx.rotate(math.radians(degrees))
            paint(ctx, w, h, *args)
            ctx.restore()

        return tilted_paint

    return wrap


def jar(colour, label):
    def paint(ctx, w, h):
        draw.rounded_rect(ctx, w * 0.14, h * 0.3, w * 0.72, h * 0.62, 16)
        ctx.set_source(draw.linear(ctx, 0, 0, w, 0, [(0, draw.lighter(colour, 0.3)), (1, colour)]))
        ctx.fill_preserve()
        draw.stroke(ctx, P["ink"], 4)
        draw.rounded_rect(ctx, w * 0.1, h * 0.12, w * 0.8, h * 0.22, 10)
        draw.fill_stroke(ctx, P["white"], P["ink"], 4)
        draw.rounded_rect(ctx, w * 0.24, h * 0.48, w * 0.52, h * 0.26, 8)
        draw.fill_stroke(ctx, P["white"], None)
        draw.text(ctx, label, w / 2, h * 0.61, h * 0.14, draw.darker(colour, 0.4))
        draw.shine(ctx, w * 0.25, h * 0.42, w * 0.04, h * 0.08)

    return paint


def spatula(colour):
    def paint(ctx, w, h):
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ctx.rotate(math.radians(-40))
        draw.rounded_rect(ctx, -12, -10, 24, h * 0.55, 10)
        draw.fill_stroke(ctx, P["purple"], P["ink"], 4)
        draw.ellipse(ctx, 0, -h * 0.22, 28, 34)
        draw.fill_stroke(ctx, P["white"], P["ink"], 4)
        draw.ellipse(ctx, 0, -h * 0.26, 22, 20)
        draw.fill_stroke(ctx, colour, draw.darker(colour, 0.3), 2)
        ctx.restore()

    return paint


def shower(ctx, w, h):
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(-35))
    draw.rounded_rect(ctx, -13, 0, 26, h * 0.45, 12)  # handle
    draw.fill_stroke(ctx, P["silver"], P["ink"], 4)
    draw.ellipse(ctx, 0, -h * 0.12, w * 0.3, h * 0.17)  # head
    draw.fill_stroke(ctx, P["blue_light"], P["ink"], 4)
    draw.ellipse(ctx, 0, -h * 0.16, w * 0.22, h * 0.1)
    draw.fill_stroke(ctx, P["white"], P["blue_dark"], 2)
    for i in range(-2, 3):
        for j in range(-1, 2):
            draw.circle(ctx, i * 9, -h * 0.16 + j * 7, 2)
            draw.fill_stroke(ctx, P["blue_dark"], None)
    ctx.restore()


def folded_towel(ctx, w, h):
    for k, col in enumerate((P["teal"], P["teal_light"])):
        draw.rounded_rect(ctx, w * 0.1, h * (0.2 + 0.3 * k), w * 0.8, h * 0.4, 14)
        draw.fill_stroke(ctx, col, P["ink"], 4)
    for k in range(3):
        ctx.new_path()
        ctx.move_to(w * 0.15, h * (0.72 + k * 0.05))
        ctx.line_to(w * 0.85, h * (0.72 + k * 0.05))
        draw.stroke(ctx, draw.with_alpha(P["white"], 0.7), 2)


def towel_in_hand(ctx, w, h):
    ctx.new_path()
    ctx.move_to(w * 0.12, h * 0.2)
    ctx.curve_to(w * 0.5, h * 0.05, w * 0.75, h * 0.2, w * 0.9, h * 0.3)
    ctx.curve_to(w * 0.95, h * 0.6, w * 0.8, h * 0.85, w * 0.65, h * 0.92)
    ctx.curve_to(w * 0.4, h * 0.8, w * 0.15, h * 0.75, w * 0.08, h * 0.55)
    ctx.close_path()
    draw.fill_stroke(ctx, P["teal_light"], P["ink"], 4)
    for k in range(4):
        ctx.new_path()
        ctx.move_to(w * (0.2 + k * 0.16), h * 0.25)
        ctx.curve_to(
            w * (0.25 + k * 0.16), h * 0.5, w * (0.2 + k * 0.16), h * 0.65, w * (0.25 + k * 0.15), h * 0.8
        )
        draw.stroke(ctx, draw.with_alpha(P["teal"], 0.8), 3)


def plate(ctx, w, h):
    draw.ellipse(ctx, w / 2, h * 0.55, w / 2 - 4, h * 0.4)
    draw.fill_stroke(ctx, P["white"], P["ink"], 4)
    draw.ellipse(ctx, w / 2, h * 0.55, w * 0.36, h * 0.26)
    draw.fill_stroke(ctx, P["blue_light"], draw.with_alpha(P["blue"], 0.6), 2)


def slice_icon(ctx, w, h):
    cucumber_slice(ctx, w / 2, h / 2, w / 2 - 4, 3)


@tilted(-40)
def presser(ctx, w, h, tip):
    """A pen-like remover with a loop or a cup at its working end."""
    draw.rounded_rect(ctx, -9, -h * 0.28, 18, h * 0.7, 8)
    draw.fill_stroke(ctx, P["silver"], P["ink"], 4)
    draw.rounded_rect(ctx, -11, h * 0.05, 22, h * 0.3, 8)
    draw.fill_stroke(ctx, P["pink"], P["ink"], 3)
    y = -h * 0.34
    if tip == "loop":
        draw.circle(ctx, 0, y, 12)
        draw.stroke(ctx, P["ink"], 5)
        draw.circle(ctx, 0, y, 12)
        draw.stroke(ctx, P["silver"], 3)
    else:
        draw.ellipse(ctx, 0, y, 14, 8)
        draw.fill_stroke(ctx, P["blue_light"], P["ink"], 3)


@tilted(-40)
def tweezers(ctx, w, h):
    for side in (-1, 1):
        ctx.new_path()
        ctx.move_to(side * 3, -h * 0.42)
        ctx.line_to(side * 14, h * 0.1)
        ctx.line_to(side * 8, h * 0.42)
        ctx.line_to(side * 2, h * 0.42)
        ctx.close_path()
        draw.fill_stroke(ctx, P["silver"], P["ink"], 3)
    draw.rounded_rect(ctx, -8, h * 0.34, 16, h * 0.1, 4)
    draw.fill_stroke(ctx, P["pink"], P["ink"], 3)


@tilted(-40)
def roller(ctx, w, h):
    draw.rounded_rect(ctx, -10, -h * 0.1, 20, h * 0.52, 8)
    draw.fill_stroke(ctx, P["purple"], P["ink"], 4)
    draw.rounded_rect(ctx, -26, -h * 0.34, 52, 30, 14)
    draw.fill_stroke(ctx, P["purple_light"], P["ink"], 4)
    draw.shine(ctx, -10, -h * 0.3, 12, 4, 0.8)


def bottle(ctx, w, h):
    draw.rounded_rect(ctx, w * 0.22, h * 0.3, w * 0.56, h * 0.62, 18)
    ctx.set_source(draw.linear(ctx, 0, 0, w, 0, [(0, P["yellow_light"]), (1, P["orange"])]))
    ctx.fill_preserve()
    draw.stroke(ctx, P["ink"], 4)
    draw.rounded_rect(ctx, w * 0.38, h * 0.12, w * 0.24, h * 0.2, 6)
    draw.fill_stroke(ctx, P["pink"], P["ink"], 4)
    draw.flower_path(ctx, w / 2, h * 0.6, w * 0.14)
    draw.fill_stroke(ctx, P["white"], None)
    draw.shine(ctx, w * 0.32, h * 0.45, w * 0.04, h * 0.1)


@tilted(-40)
def brush(ctx, w, h):
    draw.rounded_rect(ctx, -8, -h * 0.05, 16, h * 0.48, 8)
    draw.fill_stroke(ctx, P["wood"], P["ink"], 4)
    draw.rounded_rect(ctx, -12, -h * 0.14, 24, 20, 4)
    draw.fill_stroke(ctx, P["silver"], P["ink"], 3)
    ctx.new_path()
    ctx.move_to(-12, -h * 0.14)
    ctx.curve_to(-16, -h * 0.3, -4, -h * 0.42, 0, -h * 0.44)
    ctx.curve_to(4, -h * 0.42, 16, -h * 0.3, 12, -h * 0.14)
    ctx.close_path()
    draw.fill_stroke(ctx, P["yellow"], P["ink"], 3)


def steamer(ctx, w, h):
    draw.rounded_rect(ctx, w * 0.15, h * 0.45, w * 0.7, h * 0.45, 20)
    draw.fill_stroke(ctx, P["white"], P["ink"], 4)
    draw.rounded_rect(ctx, w * 0.4, h * 0.12, w * 0.2, h * 0.36, 8)
    draw.fill_stroke(ctx, P["blue_light"], P["ink"], 4)
    draw.ellipse(ctx, w / 2, h * 0.12, w * 0.18, h * 0.06)
    draw.fill_stroke(ctx, P["blue"], P["ink"], 4)
    draw.circle(ctx, w * 0.32, h * 0.66, w * 0.06)
    draw.fill_stroke(ctx, P["green"], P["ink"], 3)
    draw.rounded_rect(ctx, w * 0.45, h * 0.6, w * 0.3, h * 0.1, 5)
    draw.fill_stroke(ctx, P["pink_light"], P["ink"], 3)


# (file, w, h, paint)
TOOLS = [
    ("Face Mask Cream .png", 120, 130, jar(P["green"], "mask")),
    ("Cream 2.png", 120, 130, jar(P["pink"], "cream")),
    ("Cream Applier.png", 150, 150, spatula(P["green_light"])),
    ("Cream 2 Applier.png", 150, 150, spatula(P["pink_light"])),
    ("Shower.png", 150, 170, shower),
    ("Towle penal.png", 140, 110, folded_towel),
    ("Towel Use.png", 180, 150, towel_in_hand),
    ("Plate.png", 220, 110, plate),
    ("Cuce 1 Plate.png", 80, 80, slice_icon),
    ("Cuce 2 Plate.png", 80, 80, slice_icon),
    ("Pimple Remover Penal.png", 110, 150, lambda c, w, h: presser(c, w, h, "loop")),
    ("Pimple Remover_Use.png", 110, 150, lambda c, w, h: presser(c, w, h, "loop")),
    ("Pimple Dot remover.png", 110, 150, lambda c, w, h: presser(c, w, h, "cup")),
    ("Twizzer.png", 110, 150, tweezers),
    ("Twizzer_use.png", 110, 150, tweezers),
    ("Eye Dark Part Remover.png", 130, 150, roller),
    ("Face Lotion Penal.png", 110, 150, bottle),
    ("Applier.png", 110, 150, brush),
    ("Stemer.png", 150, 160, steamer),
]


def register_tools():
    for name, w, h, paint in TOOLS:
        register(name, (lambda w, h, p: lambda _n: draw.render(w, h, p))(w, h, paint))


register_face_layers()
register_tools()
