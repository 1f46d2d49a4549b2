"""Buttons, panels, tiles and the popup: one button style with a symbol each."""
import math

from PIL import Image

import draw
from draw import P
import art_items
import art_spa
import art_girl as G
from registry import register


# ------------------------------------------------------------------ symbols
# Each draws in a box of radius r around (x, y), in colour c.


def sym_play(ctx, x, y, r, c):
    draw.polygon(ctx, [(x - r * 0.4, y - r * 0.55), (x + r * 0.6, y), (x - r * 0.4, y + r * 0.55)])
    draw.fill_stroke(ctx, c, None)


def sym_video(ctx, x, y, r, c):
    draw.rounded_rect(ctx, x - r * 0.75, y - r * 0.45, r * 1.1, r * 0.9, r * 0.15)
    draw.fill_stroke(ctx, c, None)
    draw.polygon(
        ctx,
        [
            (x + r * 0.35, y - r * 0.05),
            (x + r * 0.8, y - r * 0.4),
            (x + r * 0.8, y + r * 0.4),
            (x + r * 0.35, y + r * 0.05),
        ],
    )
    draw.fill_stroke(ctx, c, None)
    draw.polygon(ctx, [(x - r * 0.35, y - r * 0.25), (x + r * 0.05, y), (x - r * 0.35, y + r * 0.25)])
    draw.fill_stroke(ctx, P["pink_dark"], None)


def sym_info(ctx, x, y, r, c):
    draw.circle(ctx, x, y - r * 0.5, r * 0.14)
    draw.fill_stroke(ctx, c, None)
    draw.rounded_rect(ctx, x - r * 0.13, y - r * 0.2, r * 0.26, r * 0.8, r * 0.1)
    draw.fill_stroke(ctx, c, None)


def sym_letter(letter):
    def sym(ctx, x, y, r, c):
        draw.text(ctx, letter, x, y, r * 1.5, c, bold=True, font="DejaVu Sans")

    return sym


def sym_bird(ctx, x, y, r, c):
    ctx.new_path()
    ctx.move_to(x - r * 0.7, y + r * 0.2)
    ctx.curve_to(x - r * 0.3, y + r * 0.55, x + r * 0.4, y + r * 0.5, x + r * 0.55, y - r * 0.15)
    ctx.line_to(x + r * 0.8, y - r * 0.35)
    ctx.line_to(x + r * 0.55, y - r * 0.35)
    ctx.curve_to(x + r * 0.35, y - r * 0.6, x, y - r * 0.5, x, y - r * 0.2)
    ctx.curve_to(x - r * 0.3, y - r * 0.2, x - r * 0.6, y - r * 0.45, x - r * 0.65, y - r * 0.5)
    ctx.curve_to(x - r * 0.7, y - r * 0.2, x - r * 0.55, y, x - r * 0.4, y + r * 0.05)
    ctx.close_path()
    draw.fill_stroke(ctx, c, None)


def sym_gear(ctx, x, y, r, c):
    teeth = 8
    ctx.new_path()
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        rr = r * (0.78 if i % 2 == 0 else 0.58)
        for da in (-0.17, 0.17):
            px, py = x + rr * math.cos(a + da), y + rr * math.sin(a + da)
            ctx.line_to(px, py)
    ctx.close_path()
    draw.fill_stroke(ctx, c, None)
    draw.circle(ctx, x, y, r * 0.25)
    draw.fill_stroke(ctx, P["purple"], None)


def sym_star(ctx, x, y, r, c):
    draw.star_path(ctx, x, y + r * 0.05, r * 0.8, r * 0.36)
    draw.fill_stroke(ctx, c, None)


def sym_menu(ctx, x, y, r, c):
    for k in (-1, 0, 1):
        draw.rounded_rect(ctx, x - r * 0.6, y + k * r * 0.4 - r * 0.1, r * 1.2, r * 0.2, r * 0.1)
        draw.fill_stroke(ctx, c, None)


def sym_speaker(on):
    def sym(ctx, x, y, r, c):
        draw.polygon(
            ctx,
            [
                (x - r * 0.7, y - r * 0.25),
                (x - r * 0.35, y - r * 0.25),
                (x + r * 0.05, y - r * 0.6),
                (x + r * 0.05, y + r * 0.6),
                (x - r * 0.35, y + r * 0.25),
                (x - r * 0.7, y + r * 0.25),
            ],
        )
        draw.fill_stroke(ctx, c, None)
        if on:
            for k in (1, 2):
                ctx.new_path()
                ctx.arc(x + r * 0.05, y, r * 0.3 * k, -0.8, 0.8)
                draw.stroke(ctx, c, r * 0.13)
        else:
            for d in (-1, 1):
                ctx.new_path()
                ctx.move_to(x + r * 0.25, y - d * r * 0.3)
                ctx.line_to(x + r * 0.75, y + d * r * 0.3)
                draw.stroke(ctx, P["red"], r * 0.16)

    return sym


def sym_share(ctx, x, y, r, c):
    pts = [(x + r * 0.45, y - r * 0.45), (x - r * 0.45, y), (x + r * 0.45, y + r * 0.45)]
    ctx.new_path()
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    draw.stroke(ctx, c, r * 0.14)
    for px, py in pts:
        draw.circle(ctx, px, py, r * 0.22)
        draw.fill_stroke(ctx, c, None)


def sym_more(ctx, x, y, r, c):
    for i in (-1, 1):
        for j in (-1, 1):
            draw.rounded_rect(
                ctx, x + i * r * 0.32 - r * 0.25, y + j * r * 0.32 - r * 0.25, r * 0.5, r * 0.5, r * 0.12
            )
            draw.fill_stroke(ctx, c, None)


def sym_close(ctx, x, y, r, c):
    for d in (-1, 1):
        ctx.new_path()
        ctx.move_to(x - r * 0.5, y - d * r * 0.5)
        ctx.line_to(x + r * 0.5, y + d * r * 0.5)
        draw.stroke(ctx, c, r * 0.28)


def sym_home(ctx, x, y, r, c):
    draw.polygon(
        ctx,
        [
            (x, y - r * 0.7),
            (x + r * 0.75, y),
            (x + r * 0.5, y),
            (x + r * 0.5, y + r * 0.6),
            (x - r * 0.5, y + r * 0.6),
            (x - r * 0.5, y),
            (x - r * 0.75, y),
        ],
    )
    draw.fill_stroke(ctx, c, None)
    draw.rounded_rect(ctx, x - r * 0.15, y + r * 0.15, r * 0.3, r * 0.45, r * 0.05)
    draw.fill_stroke(ctx, P["purple"], None)


def sym_arrow(direction):
    """direction: (dx, dy) of the arrow's point, image axes."""
    dx, dy = direction

    def sym(ctx, x, y, r, c):
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(math.atan2(dy, dx))
        draw.polygon(
            ctx,
            [
                (r * 0.7, 0),
                (0, -r * 0.6),
                (0, -r * 0.25),
                (-r * 0.6, -r * 0.25),
                (-r * 0.6, r * 0.25),
                (0, r * 0.25),
                (0, r * 0.6),
            ],
        )
        draw.fill_stroke(ctx, c, None)
        ctx.restore()

    return sym


def sym_camera(ctx, x, y, r, c):
    draw.rounded_rect(ctx, x - r * 0.75, y - r * 0.35, r * 1.5, r * 0.95, r * 0.18)
    draw.fill_stroke(ctx, c, None)
    draw.rounded_rect(ctx, x - r * 0.3, y - r * 0.55, r * 0.6, r * 0.3, r * 0.08)
    draw.fill_stroke(ctx, c, None)
    draw.circle(ctx, x, y + r * 0.12, r * 0.33)
    draw.fill_stroke(ctx, P["blue_dark"], c, r * 0.1)


def sym_picture(ctx, x, y, r, c):
    draw.rounded_rect(ctx, x - r * 0.7, y - r * 0.55, r * 1.4, r * 1.1, r * 0.12)
    draw.fill_stroke(ctx, c, None)
    draw.polygon(
        ctx,
        [
            (x - r * 0.55, y + r * 0.4),
            (x - r * 0.15, y - r * 0.1),
            (x + r * 0.1, y + r * 0.15),
            (x + r * 0.3, y - r * 0.05),
            (x + r * 0.55, y + r * 0.4),
        ],
    )
    draw.fill_stroke(ctx, P["green"], None)
    draw.circle(ctx, x + r * 0.3, y - r * 0.28, r * 0.12)
    draw.fill_stroke(ctx, P["yellow"], None)


def sym_lock(ctx, x, y, r, c):
    ctx.new_path()
    ctx.arc(x, y - r * 0.15, r * 0.38, math.pi, 0)
    draw.stroke(ctx, P["ink"], r * 0.24)
    ctx.new_path()
    ctx.arc(x, y - r * 0.15, r * 0.38, math.pi, 0)
    draw.stroke(ctx, P["silver"], r * 0.14)
    draw.rounded_rect(ctx, x - r * 0.6, y - r * 0.15, r * 1.2, r * 0.85, r * 0.15)
    draw.fill_stroke(ctx, c, P["ink"], 3)
    draw.circle(ctx, x, y + r * 0.2, r * 0.12)
    draw.fill_stroke(ctx, P["ink"], None)


# ------------------------------------------------------------------ button bodies


def round_button(w, colour, sym, ring=P["white"]):
    def paint(ctx, w, h):
        r = min(w, h) / 2 - 4
        draw.circle(ctx, w / 2, h / 2 + 3, r)
        draw.fill_stroke(ctx, draw.darker(colour, 0.35), None)
        draw.circle(ctx, w / 2, h / 2, r - 2)
        ctx.set_source(draw.linear(ctx, 0, 0, 0, h, [(0, draw.lighter(colour, 0.3)), (1, colour)]))
        ctx.fill_preserve()
        draw.stroke(ctx, ring, 4)
        draw.shine(ctx, w * 0.35, h * 0.25, w * 0.16, h * 0.06, 0.5)
        sym(ctx, w / 2, h / 2, r * 0.62, P["white"])

    return lambda _n: draw.render(w, w, paint)


def pill_button(w, h, colour, label, sym=None):
    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 4, 8, w - 8, h - 12, (h - 12) / 2)
        draw.fill_stroke(ctx, draw.darker(colour, 0.35), None)
        draw.rounded_rect(ctx, 4, 4, w - 8, h - 14, (h - 14) / 2)
        ctx.set_source(draw.linear(ctx, 0, 0, 0, h, [(0, draw.lighter(colour, 0.3)), (1, colour)]))
        ctx.fill_preserve()
        draw.stroke(ctx, P["white"], 4)
        tx = w / 2
        if sym:
            sym(ctx, h * 0.55, h / 2 - 4, h * 0.3, P["white"])
            tx = w / 2 + h * 0.25
        draw.text(ctx, label, tx, h / 2 - 5, h * 0.42, P["white"], draw.darker(colour, 0.45), 5)

    return lambda _n: draw.render(w, h, paint)


# The makeup screen puts its bottom tabs' centres at design y 190, 230 and 200; each card is
# drawn this many pixels lower (negative: higher) within its image, so all sit on one line (200).
TAB_DROP = {"Lence-Tool-Penal.png": -10, "Eye-Lash-Tool-Penal.png": 30, "Lipstick-Penal.png": 30}


def card_button(w, h, colour, paint_item, drop=0):
    """A square tab with an item drawn on it (the category buttons), `drop` pixels below the
    middle of its image (the image grows by twice that, clear)."""

    def build(_n):
        img = card_image()
        if not drop:
            return img
        out = Image.new("RGBA", (w, h + 2 * abs(drop)), (0, 0, 0, 0))
        out.alpha_composite(img, (0, 2 * drop if drop > 0 else 0))
        return out

    def card_image():
        item = art_items.fitted(int(w * 0.8), int(h * 0.8), paint_item, pad=0.06, card=False)

        def paint(ctx, w, h):
            draw.rounded_rect(ctx, 4, 6, w - 8, h - 8, 18)
            draw.fill_stroke(ctx, draw.darker(colour, 0.35), None)
            draw.rounded_rect(ctx, 4, 4, w - 8, h - 10, 18)
            ctx.set_source(
                draw.linear(
                    ctx, 0, 0, 0, h, [(0, draw.lighter(colour, 0.55)), (1, draw.lighter(colour, 0.2))]
                )
            )
            ctx.fill_preserve()
            draw.stroke(ctx, P["white"], 4)

        img = draw.render(w, h, paint)
        img.alpha_composite(item, (int(w * 0.1), int(h * 0.08)))
        return img

    return build


# ------------------------------------------------------------------ panels


def wood_panel(w, h, colour=P["pink_light"], edge=P["pink_dark"]):
    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 5, 5, w - 10, h - 10, min(w, h) * 0.12)
        ctx.set_source(draw.linear(ctx, 0, 0, w, h, [(0, draw.lighter(colour, 0.4)), (1, colour)]))
        ctx.fill_preserve()
        draw.stroke(ctx, edge, 6)
        draw.rounded_rect(ctx, 16, 16, w - 32, h - 32, min(w, h) * 0.09)
        draw.stroke(ctx, draw.with_alpha(P["white"], 0.8), 3)

    return lambda _n: draw.render(w, h, paint)


def patterned_panel(w, h, colour, edge):
    """A panel with a band of hearts and dots across it, a ribbon along its top."""
    plain = wood_panel(w, h, colour, edge)

    def build(name):
        img = plain(name)

        def paint(ctx, w, h):
            ctx.rectangle(20, 24, w - 40, 10)
            draw.fill_stroke(ctx, draw.with_alpha(P["pink"], 0.45), None)
            for k in range(int((w - 60) // 48) + 1):
                x = 30 + k * 48
                draw.heart_path(ctx, x, h * 0.6, 10)
                draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.55), None)
                draw.circle(ctx, x + 24, h * 0.6 + (10 if k % 2 else -10), 4)
                draw.fill_stroke(ctx, draw.with_alpha(P["pink"], 0.4), None)

        img.alpha_composite(draw.render(w, h, paint))
        return img

    return build


def rate_popup(name):
    """The rate-us board: between its title and its buttons the girl smiles among hearts."""
    img = wood_panel(540, 440)(name)

    def paint(ctx, w, h):
        f = G.Face(mx=w / 2, my=248, s=38, lw=2.5)
        ctx.save()
        f.apply(ctx)
        G.whole_face(ctx, f, 1)
        G.lashes(ctx, f, 1)
        G.blush(ctx, f, 1)
        ctx.new_path()  # a big happy smile
        ctx.move_to(-0.3, 0.62)
        ctx.curve_to(-0.2, 0.95, 0.2, 0.95, 0.3, 0.62)
        ctx.close_path()
        draw.fill_stroke(ctx, P["red"], P["ink"], 2.5)
        G.hair(ctx, f, 2, 1.35)
        ctx.restore()
        for x, y, r, col in (
            (140, 250, 30, P["pink"]),
            (400, 250, 30, P["pink"]),
            (90, 215, 16, P["red"]),
            (450, 215, 16, P["red"]),
            (190, 205, 12, P["purple"]),
            (350, 205, 12, P["purple"]),
        ):
            draw.heart_path(ctx, x, y, r)
            draw.fill_stroke(ctx, col, draw.darker(col, 0.4), 2.5)
            draw.shine(ctx, x - r * 0.4, y - r * 0.35, r * 0.25, r * 0.12, 0.7)
        for x, y in ((70, 285), (470, 285), (215, 290), (325, 290)):
            draw.star_path(ctx, x, y, 11, 4.5, 4)
            draw.fill_stroke(ctx, P["yellow"], draw.darker(P["yellow"], 0.4), 1.5)

    img.alpha_composite(draw.render(540, 440, paint))
    return img


def rate_title(_n):
    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 6, 20, w - 12, h - 40, 30)
        draw.fill_stroke(ctx, P["purple"], P["purple_dark"], 5)
        draw.text(ctx, "Rate us!", w / 2, h * 0.42, h * 0.36, P["white"], P["purple_dark"], 5)
        for k in range(5):
            draw.star_path(ctx, w / 2 + (k - 2) * 46, h * 0.76, 18, 8)
            draw.fill_stroke(ctx, P["yellow"], draw.darker(P["yellow"], 0.4), 2)

    return draw.render(380, 150, paint)


def level_tile(n):
    names = {1: "Spa", 2: "Makeup", 3: "Dress up", 4: "Photo"}
    colours = {1: P["teal"], 2: P["pink"], 3: P["purple"], 4: P["blue"]}

    def picture(ctx):
        if n == 1:
            art_spa.jar(P["green"], "mask")(ctx, 200, 220)
        elif n == 2:
            art_items.in_face(F, lambda c: G.lips(c, F, 1))(ctx)
        elif n == 3:
            art_items.dress(ctx, 6, hands=False)
        else:
            sym_camera(ctx, 100, 100, 100, P["pink_dark"])

    def build(_name):
        col = colours[n]
        pic = art_items.fitted(300, 300, picture, pad=0.05, card=False)

        def paint(ctx, w, h):
            draw.rounded_rect(ctx, 8, 12, w - 16, h - 16, 40)
            draw.fill_stroke(ctx, draw.darker(col, 0.35), None)
            draw.rounded_rect(ctx, 8, 8, w - 16, h - 22, 40)
            ctx.set_source(draw.linear(ctx, 0, 0, 0, h, [(0, draw.lighter(col, 0.5)), (1, col)]))
            ctx.fill_preserve()
            draw.stroke(ctx, P["white"], 6)
            draw.circle(ctx, w / 2, h * 0.42, 170)
            draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.7), None)
            draw.text(ctx, "Level %d" % n, w / 2, h * 0.8, 54, P["white"], draw.darker(col, 0.5), 6)
            draw.text(ctx, names[n], w / 2, h * 0.9, 34, draw.darker(col, 0.55))

        img = draw.render(420, 560, paint)
        img.alpha_composite(pic, (60, 85))
        return img

    return build


def phone_frame(_n):
    """Rose-gold phone, 800 x 1600, whose screen (700 x 1266, 18 px below the centre) is transparent."""
    import cairo

    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 6, 6, w - 12, h - 12, 110)
        ctx.set_source(
            draw.linear(
                ctx, 0, 0, w, h, [(0, draw.rgb("f7d6cf")), (0.5, draw.rgb("e8b4a8")), (1, draw.rgb("d89a8e"))]
            )
        )
        ctx.fill_preserve()
        draw.stroke(ctx, draw.rgb("a86a60"), 8)
        draw.rounded_rect(ctx, 30, 30, w - 60, h - 60, 90)
        draw.fill_stroke(ctx, P["dark"], None)
        sw, sh = 700, 1266
        sx, sy = (w - sw) / 2, (h - sh) / 2 + 18
        ctx.save()
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        ctx.rectangle(sx, sy, sw, sh)
        ctx.fill()
        ctx.restore()
        draw.circle(ctx, w / 2, sy + sh + (h - sy - sh) / 2 - 6, 42)  # home key
        draw.fill_stroke(ctx, P["dark"], draw.rgb("a86a60"), 5)
        draw.rounded_rect(ctx, w / 2 - 70, sy - 70, 140, 16, 8)  # speaker
        draw.fill_stroke(ctx, draw.rgb("4a4055"), None)
        draw.circle(ctx, w / 2 - 120, sy - 62, 10)
        draw.fill_stroke(ctx, draw.rgb("4a4055"), None)

    return draw.render(800, 1600, paint)


def black(_n):
    return draw.render(
        110,
        110,
        lambda ctx, w, h: (ctx.rectangle(0, 0, w, h), draw.fill_stroke(ctx, draw.rgb("000000"), None)),
    )


# ------------------------------------------------------------------ the table

F = art_items.THUMB_FACE
MAKEUP_TABS = {
    "Lence-Tool-Penal.png": lambda c: art_items.in_face(
        F, lambda c2: (G.eye_white(c2, F, (1,)), G.iris(c2, F, 1, *G.lens_colour(1)))
    )(c),
    "Eye-Lash-Tool-Penal.png": lambda c: art_items.in_face(
        F, art_items.one_side(lambda c2: G.lashes(c2, F, 2))
    )(c),
    "Eye-Shadow-Tool.png": lambda c: art_items.in_face(F, art_items.one_side(lambda c2: G.shadow(c2, F, 1)))(
        c
    ),
    "Comb-Tool-penal.png": lambda c: comb(c),
    "Lipstick-Penal.png": lambda c: lipstick(c),
    "Blusher-Tool-Penal.png": lambda c: art_items.in_face(
        F, art_items.one_side(lambda c2: G.blush(c2, F, 2))
    )(c),
    "Earing-Tool-Penal.png": lambda c: art_items.in_face(
        F, art_items.one_side(lambda c2: G.earrings(c2, F, 3))
    )(c),
    "Neckless-Tool-Penal.png": lambda c: art_items.in_face(F, lambda c2: G.necklace(c2, F, 1))(c),
}
DRESS_TABS = {
    "Dress button.png": lambda c: art_items.dress(c, 1, hands=False),
    "Earing Button.png": lambda c: art_items.in_face(F, art_items.one_side(lambda c2: G.earrings(c2, F, 4)))(
        c
    ),
    "Hair Button.png": lambda c: art_items.hair_thumb(2)(c),
    "Neckless button.png": lambda c: art_items.in_face(F, lambda c2: G.necklace(c2, F, 5))(c),
    "Braclate Button.png": lambda c: art_items.one_side(lambda c2: art_items.bracelets(c2, 2), 396)(c),
    "Shoe_Buttoon.png": lambda c: art_items.shoes(c, 1),
}


def comb(ctx):
    draw.rounded_rect(ctx, 0, 0, 160, 40, 12)
    draw.fill_stroke(ctx, P["pink"], P["ink"], 3)
    for k in range(12):
        draw.rounded_rect(ctx, 8 + k * 12.5, 34, 6, 46, 3)
        draw.fill_stroke(ctx, P["pink"], P["ink"], 2)


def lipstick(ctx):
    draw.rounded_rect(ctx, 0, 80, 60, 90, 8)
    draw.fill_stroke(ctx, P["gold"], P["ink"], 3)
    draw.rounded_rect(ctx, 8, 30, 44, 55, 6)
    draw.fill_stroke(ctx, P["silver"], P["ink"], 3)
    draw.polygon(ctx, [(14, 32), (14, -10), (46, -30), (46, 32)])
    draw.fill_stroke(ctx, P["red"], P["ink"], 3)


BUTTONS = [
    # name, builder
    ("Play-Button.png", pill_button(280, 120, P["green"], "Play", sym_play)),
    ("video_ads_button.png", round_button(100, P["orange"], sym_video)),
    ("Description.png", round_button(100, P["blue"], sym_info)),
    ("FaceBook_sharing.png", round_button(100, draw.rgb("3b5bb5"), sym_letter("f"))),
    ("Twitter_sharing.png", round_button(100, draw.rgb("3ab0ee"), sym_bird)),
    ("Setting-Button.png", round_button(100, P["purple"], sym_gear)),
    ("Rate-Us.png", round_button(90, P["yellow"], sym_star)),
    ("Menu-Button.png", round_button(90, P["teal"], sym_menu)),
    ("Sound-On.png", round_button(90, P["green"], sym_speaker(True))),
    ("Sound-Off.png", round_button(90, P["grey"], sym_speaker(False))),
    ("main_Share-Button.png", round_button(90, P["blue"], sym_share)),
    ("More.png", round_button(90, P["pink"], sym_more)),
    ("Setting_close.png", round_button(90, P["red"], sym_close)),
    ("Home-Button.png", round_button(100, P["pink"], sym_home)),
    ("Level-Next.png", round_button(100, P["green"], sym_arrow((1, 0)))),
    ("Level-Previous.png", round_button(100, P["green"], sym_arrow((-1, 0)))),
    ("Next.png", round_button(100, P["green"], sym_arrow((1, 0)))),
    ("dress_up_next_button.png", round_button(80, P["pink"], sym_arrow((0, 1)))),
    ("dress_up_back_button.png", round_button(80, P["pink"], sym_arrow((0, -1)))),
    ("Camera-Button.png", round_button(110, P["pink"], sym_camera)),
    ("Bg-Change-Button.png", round_button(110, P["teal"], sym_picture)),
    (
        "Level_lock.png",
        lambda _n: draw.render(80, 80, lambda c, w, h: sym_lock(c, w / 2, h / 2 + 4, w / 2 - 4, P["gold"])),
    ),
    ("rateus_button.png", pill_button(180, 80, P["green"], "Rate", sym_star)),
    ("cancel.png", pill_button(180, 80, P["red"], "Later")),
    ("rate_popup.png", rate_popup),
    ("rate_title.png", rate_title),
    ("Bottom-Penall.png", patterned_panel(768, 150, P["purple_light"], P["purple"])),
    ("Side-Penal.png", wood_panel(150, 760, P["purple_light"], P["purple"])),
    ("IPhone_6S_Rose_Gold.png", phone_frame),
    ("black_bg.png", black),
]


def register_all():
    for name, build in BUTTONS:
        register(name, build)
    for n in range(1, 5):
        register("Level-%d.png" % n, level_tile(n))
    for name, paint in MAKEUP_TABS.items():
        register(name, card_button(120, 120, P["pink"], paint, TAB_DROP.get(name, 0)))
    for name, paint in DRESS_TABS.items():
        register(name, card_button(110, 110, P["purple"], paint))


register_all()
