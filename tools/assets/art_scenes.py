"""Backgrounds, the loading screen's animation frames, titles and the menu girl."""
import math

import draw
from draw import P
import art_girl as G
from registry import register

W, H = draw.DESIGN_W, draw.DESIGN_H


# ------------------------------------------------------------------ backgrounds


def sky(ctx, top, bottom):
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(draw.linear(ctx, 0, 0, 0, H, [(0, top), (1, bottom)]))
    ctx.fill()


def hills(ctx, y, colours):
    for k, col in enumerate(colours):
        ctx.new_path()
        base = y + k * 60
        ctx.move_to(-10, H + 10)
        ctx.line_to(-10, base)
        for i in range(9):
            x = i * W / 8
            ctx.curve_to(
                x + 30,
                base - 40 + 20 * ((i + k) % 2),
                x + 60,
                base - 30,
                x + W / 8,
                base + 10 * ((i * 3 + k) % 3),
            )
        ctx.line_to(W + 10, H + 10)
        ctx.close_path()
        draw.fill_stroke(ctx, col, None)


def sparkles(ctx, n, colour, seed=1, area=(0, 0, W, H)):
    x0, y0, x1, y1 = area
    for i in range(n):
        # a fixed scatter (no random module, so the output never changes)
        fx = ((i * 97 + seed * 31) % 101) / 101
        fy = ((i * 61 + seed * 17) % 89) / 89
        r = 4 + (i * 7 % 9)
        draw.star_path(ctx, x0 + fx * (x1 - x0), y0 + fy * (y1 - y0), r, r * 0.4, 4)
        draw.fill_stroke(ctx, colour, None)


def tiles(ctx, colour, line, size=96):
    ctx.rectangle(0, 0, W, H)
    draw.fill_stroke(ctx, colour, None)
    for x in range(0, W + 1, size):
        ctx.new_path()
        ctx.move_to(x, 0)
        ctx.line_to(x, H)
        draw.stroke(ctx, line, 3)
    for y in range(0, H + 1, size):
        ctx.new_path()
        ctx.move_to(0, y)
        ctx.line_to(W, y)
        draw.stroke(ctx, line, 3)


def curtains(ctx, colour):
    for side in (0, 1):
        ctx.new_path()
        x = 0 if side == 0 else W
        d = 1 if side == 0 else -1
        ctx.move_to(x, 0)
        ctx.line_to(x + d * 190, 0)
        ctx.curve_to(x + d * 120, 300, x + d * 170, 520, x + d * 60, 760)
        ctx.line_to(x, 780)
        ctx.close_path()
        draw.fill_stroke(ctx, colour, draw.darker(colour, 0.3), 4)
        for k in range(3):
            ctx.new_path()
            ctx.move_to(x + d * (40 + k * 45), 0)
            ctx.curve_to(x + d * (30 + k * 40), 300, x + d * (50 + k * 35), 500, x + d * (20 + k * 15), 740)
            draw.stroke(ctx, draw.darker(colour, 0.15), 4)
    ctx.rectangle(0, 0, W, 40)
    draw.fill_stroke(ctx, draw.darker(colour, 0.2), None)


def floor(ctx, y, colour):
    ctx.rectangle(0, y, W, H - y)
    ctx.set_source(draw.linear(ctx, 0, y, 0, H, [(0, colour), (1, draw.darker(colour, 0.2))]))
    ctx.fill()


def bg_loading(ctx):
    sky(ctx, draw.rgb("8fd3ff"), draw.rgb("e6f7ff"))
    draw.circle(ctx, 640, 140, 70)
    draw.fill_stroke(ctx, P["yellow"], draw.rgb("ffb300"), 4)
    hills(ctx, 760, [P["green_light"], P["green"], draw.darker(P["green"], 0.15)])


def bg_menu(ctx):
    sky(ctx, P["pink_light"], draw.rgb("fff0f7"))
    sparkles(ctx, 40, draw.with_alpha(P["white"], 0.9), 3)
    floor(ctx, 820, P["purple_light"])
    curtains(ctx, P["pink"])


def bg_levels(ctx):
    sky(ctx, P["purple"], P["purple_light"])
    sparkles(ctx, 60, draw.with_alpha(P["yellow_light"], 0.9), 5)
    hills(ctx, 880, [draw.lighter(P["purple"], 0.3), draw.lighter(P["purple"], 0.5)])


def bg_spa(ctx):
    tiles(ctx, P["teal_light"], draw.with_alpha(P["white"], 0.8))
    for x, y in ((90, 200), (680, 260)):  # candles and a plant
        draw.rounded_rect(ctx, x - 20, y, 40, 70, 8)
        draw.fill_stroke(ctx, P["white"], P["ink"], 3)
        draw.ellipse(ctx, x, y - 14, 8, 14)
        draw.fill_stroke(ctx, P["yellow"], P["orange"], 2)
    sparkles(ctx, 14, draw.with_alpha(P["white"], 0.9), 7)


def bg_makeup(ctx):
    sky(ctx, draw.rgb("ffd9e8"), draw.rgb("ffeef5"))
    draw.ellipse(ctx, W / 2, 440, 330, 420)  # the mirror
    draw.fill_stroke(ctx, draw.rgb("f4fbff"), P["gold"], 18)
    for k in range(12):
        a = k * math.pi / 6
        draw.circle(ctx, W / 2 + 346 * math.cos(a), 440 + 436 * math.sin(a), 14)
        draw.fill_stroke(ctx, P["yellow_light"], P["gold"], 3)
    floor(ctx, 900, P["pink"])


def hanging_dress(ctx, x, y, colour, long):
    """A little dress on a hanger on the rail (y: the rail)."""
    ink = draw.darker(colour, 0.4)
    ctx.new_path()
    ctx.arc(x, y - 2, 7, math.pi, 2.2 * math.pi)
    draw.stroke(ctx, P["grey"], 3)
    draw.polygon(ctx, [(x, y + 6), (x - 26, y + 18), (x + 26, y + 18)])
    draw.fill_stroke(ctx, P["wood"], P["brown"], 2)
    hem = y + (190 if long else 130)
    ctx.new_path()
    ctx.move_to(x - 20, y + 18)
    ctx.line_to(x + 20, y + 18)
    ctx.curve_to(x + 18, y + 50, x + 14, y + 60, x + 16, y + 70)
    ctx.curve_to(x + 30, hem - 40, x + 40, hem - 10, x + 38, hem)
    ctx.curve_to(x + 10, hem + 8, x - 10, hem + 8, x - 38, hem)
    ctx.curve_to(x - 40, hem - 10, x - 30, hem - 40, x - 16, y + 70)
    ctx.curve_to(x - 14, y + 60, x - 18, y + 50, x - 20, y + 18)
    ctx.close_path()
    draw.fill_stroke(ctx, colour, ink, 2.5)
    ctx.new_path()
    ctx.move_to(x - 16, y + 70)
    ctx.curve_to(x - 5, y + 76, x + 5, y + 76, x + 16, y + 70)
    draw.stroke(ctx, draw.lighter(colour, 0.5), 4)


def bg_dress(ctx):
    """Her wardrobe stands open behind her: doors, a rail of dresses, a shelf of shoes and boxes."""
    sky(ctx, draw.rgb("efe3ff"), draw.rgb("fbf7ff"))
    draw.rounded_rect(ctx, 110, 30, 548, 840, 24)  # the wardrobe's body and its dim inside
    draw.fill_stroke(ctx, draw.lighter(P["purple"], 0.5), P["purple_dark"], 4)
    ctx.rectangle(140, 86, 488, 770)
    ctx.set_source(draw.linear(ctx, 0, 86, 0, 856, [(0, draw.rgb("d9c4f5")), (1, draw.rgb("efe6fb"))]))
    ctx.fill_preserve()
    draw.stroke(ctx, P["purple_dark"], 3)
    draw.rounded_rect(ctx, 100, 24, 568, 44, 14)  # the cornice with a row of hearts
    draw.fill_stroke(ctx, draw.lighter(P["purple"], 0.3), P["purple_dark"], 4)
    for k in range(9):
        draw.heart_path(ctx, 150 + k * 58, 46, 9)
        draw.fill_stroke(ctx, P["pink_light"], None)
    ctx.new_path()  # the rail
    ctx.move_to(148, 128)
    ctx.line_to(620, 128)
    draw.stroke(ctx, P["grey"], 8)
    ctx.new_path()
    ctx.move_to(148, 126)
    ctx.line_to(620, 126)
    draw.stroke(ctx, P["silver"], 3)
    for k, x in enumerate((178, 236, 294, 474, 532, 590)):
        col = draw.lighter(DRESS_RAIL[k], 0.25)
        hanging_dress(ctx, x, 128, col, k % 2 == 0)
    ctx.rectangle(140, 690, 488, 14)  # the shelf, with shoe boxes and folded clothes
    draw.fill_stroke(ctx, P["wood"], P["brown"], 3)
    for x, w, h, col in (
        (160, 90, 60, "ffc2dc"),
        (256, 70, 44, "b8efec"),
        (500, 80, 50, "fff1b8"),
        (588, 30, 70, "c9f2b6"),
    ):
        draw.rounded_rect(ctx, x, 690 - h, w, h, 6)
        draw.fill_stroke(ctx, draw.rgb(col), P["ink"], 2.5)
        ctx.rectangle(x, 690 - h, w, 10)
        draw.fill_stroke(ctx, draw.darker(draw.rgb(col), 0.12), P["ink"], 2)
    for k in range(3):  # a stack of folded jumpers
        draw.rounded_rect(ctx, 430 - k * 2, 672 - k * 16, 60 + k * 4, 16, 6)
        draw.fill_stroke(ctx, draw.ITEM_COLOURS[k * 3 + 1], P["ink"], 2)
    for x, d in ((60, 1), (708, -1)):  # the open doors, each with two panels and a knob
        draw.rounded_rect(ctx, x - 60, 80, 120, 760, 14)
        draw.fill_stroke(ctx, draw.lighter(P["purple"], 0.45), P["purple_dark"], 4)
        for y0, hh in ((110, 330), (470, 340)):
            draw.rounded_rect(ctx, x - 42, y0, 84, hh, 10)
            draw.fill_stroke(ctx, draw.lighter(P["purple"], 0.6), draw.lighter(P["purple_dark"], 0.3), 3)
            draw.heart_path(ctx, x, y0 + hh / 2, 14)
            draw.fill_stroke(ctx, draw.with_alpha(P["pink"], 0.5), None)
        draw.circle(ctx, x + d * 46, 460, 8)
        draw.fill_stroke(ctx, P["gold"], P["ink"], 2)
    floor(ctx, 880, draw.lighter(P["wood"], 0.2))
    for k in range(1, 6):  # floor boards
        ctx.new_path()
        ctx.move_to(0, 880 + k * 28)
        ctx.line_to(W, 880 + k * 28)
        draw.stroke(ctx, draw.with_alpha(draw.darker(P["wood"], 0.2), 0.5), 2)
    draw.ellipse(ctx, 396, 892, 150, 26)  # the rug she stands on
    draw.fill_stroke(ctx, P["pink_light"], P["pink"], 4)


DRESS_RAIL = [P["pink"], P["blue"], P["yellow"], P["teal"], P["purple"], P["orange"]]


# Where the girl stands in the photo (her soles, in the design image) and how far her shadow spreads.
STAND = (396, 892)


def ground_shadow(ctx, rx=150, ry=26, alpha=0.28):
    """The soft spot of shadow on the floor under her feet."""
    ctx.save()
    ctx.translate(*STAND)
    ctx.scale(1, ry / rx)
    draw.circle(ctx, 0, 0, rx)
    ink = P["dark"]
    ctx.set_source(
        draw.radial(
            ctx,
            0,
            0,
            rx,
            [
                (0, draw.with_alpha(ink, alpha)),
                (0.6, draw.with_alpha(ink, alpha * 0.6)),
                (1, draw.with_alpha(ink, 0)),
            ],
        )
    )
    ctx.fill()
    ctx.restore()


def haze(ctx, top, bottom, colour, alpha):
    """Air between far and near: far things fade into it."""
    ctx.rectangle(0, top, W, bottom - top)
    ctx.set_source(
        draw.linear(
            ctx, 0, top, 0, bottom, [(0, draw.with_alpha(colour, 0)), (1, draw.with_alpha(colour, alpha))]
        )
    )
    ctx.fill()


def big_tree(ctx, x, top, bottom, r, trunk):
    """A near tree: a thick trunk and a crown of clustered leaves, taller than she is."""
    ctx.new_path()
    ctx.move_to(x - trunk, bottom)
    ctx.curve_to(x - trunk * 0.7, bottom - 200, x - trunk * 0.55, top + r, x - trunk * 0.4, top + r * 0.6)
    ctx.line_to(x + trunk * 0.4, top + r * 0.6)
    ctx.curve_to(x + trunk * 0.55, top + r, x + trunk * 0.7, bottom - 200, x + trunk, bottom)
    ctx.close_path()
    draw.fill_stroke(ctx, P["brown"], draw.darker(P["brown"], 0.4), 4)
    for k in range(3):
        ctx.new_path()
        ctx.move_to(x - trunk * 0.3 + k * trunk * 0.3, bottom - 20)
        ctx.curve_to(
            x - trunk * 0.2 + k * trunk * 0.25, bottom - 200, x + k * 6, top + r * 1.5, x + k * 4, top + r
        )
        draw.stroke(ctx, draw.darker(P["brown"], 0.25), 3)
    for k, (dx, dy, rr) in enumerate(
        (
            (0, 0, 1.0),
            (-0.7, 0.35, 0.7),
            (0.7, 0.3, 0.75),
            (-0.35, -0.45, 0.7),
            (0.4, -0.4, 0.68),
            (0, 0.5, 0.6),
        )
    ):
        col = P["green"] if k % 2 else draw.darker(P["green"], 0.12)
        draw.circle(ctx, x + dx * r, top + dy * r, r * rr)
        draw.fill_stroke(ctx, col, P["green_dark"], 4)
        draw.circle(ctx, x + dx * r - rr * r * 0.3, top + dy * r - rr * r * 0.3, rr * r * 0.35)
        draw.fill_stroke(ctx, draw.with_alpha(P["green_light"], 0.5), None)


def far_tree(ctx, x, y, r, colour):
    ctx.rectangle(x - r * 0.12, y, r * 0.24, r * 0.9)
    draw.fill_stroke(ctx, draw.mix(P["brown"], colour, 0.5), None)
    draw.circle(ctx, x, y, r)
    draw.fill_stroke(ctx, colour, None)


def lamp_post(ctx, x, top, bottom, glow):
    ctx.rectangle(x - 9, top + 40, 18, bottom - top - 40)
    draw.fill_stroke(ctx, draw.rgb("3a3566"), draw.rgb("1a1838"), 3)
    draw.rounded_rect(ctx, x - 22, bottom - 30, 44, 30, 6)
    draw.fill_stroke(ctx, draw.rgb("3a3566"), draw.rgb("1a1838"), 3)
    if glow:
        draw.circle(ctx, x, top + 20, 110)
        ctx.set_source(
            draw.radial(ctx, x, top + 20, 110, [(0, draw.rgb("fff1b8", 0.55)), (1, draw.rgb("fff1b8", 0))])
        )
        ctx.fill()
    draw.polygon(ctx, [(x - 30, top + 44), (x + 30, top + 44), (x + 20, top), (x - 20, top)])
    draw.fill_stroke(ctx, draw.rgb("fff1b8") if glow else P["white"], draw.rgb("1a1838"), 3)
    draw.polygon(ctx, [(x - 26, top), (x + 26, top), (x, top - 22)])
    draw.fill_stroke(ctx, draw.rgb("3a3566"), draw.rgb("1a1838"), 3)


def building(ctx, x, top, w, bottom, colour, window, lit, seed, win=(26, 34, 14)):
    """A building front with rows of windows, some lit (a fixed pattern from seed)."""
    ctx.rectangle(x, top, w, bottom - top)
    draw.fill_stroke(ctx, colour, draw.darker(colour, 0.35), 3)
    ctx.rectangle(x - 6, top - 12, w + 12, 14)
    draw.fill_stroke(ctx, draw.darker(colour, 0.15), draw.darker(colour, 0.4), 3)
    ww, wh, gap = win
    cols = max(1, int((w - gap) // (ww + gap)))
    x0 = x + (w - cols * (ww + gap) + gap) / 2
    r = 0
    y = top + gap + 6
    while y + wh < bottom - 10:
        for c in range(cols):
            on = (seed * 7 + r * 3 + c * 5) % 4 != 0
            ctx.rectangle(x0 + c * (ww + gap), y, ww, wh)
            draw.fill_stroke(ctx, lit if on else window, draw.darker(colour, 0.4), 2)
        y += wh + gap
        r += 1


def bg_photo(n):
    def paint(ctx):
        if n == 1:  # beach: the sea far off, sand where she stands, a parasol beside her
            sky(ctx, draw.rgb("7fd0ff"), draw.rgb("e3f6ff"))
            for cx, cy, k in ((150, 150, 1.0), (560, 250, 0.7)):
                for dx, dy, r in ((0, 0, 50), (45, 10, 38), (-45, 12, 36), (20, -25, 34)):
                    draw.circle(ctx, cx + dx * k, cy + dy * k, r * k)
                    draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.9), None)
            draw.circle(ctx, 640, 120, 62)
            draw.fill_stroke(ctx, P["yellow"], P["orange"], 4)
            ctx.rectangle(0, 500, W, 150)
            ctx.set_source(
                draw.linear(ctx, 0, 500, 0, 650, [(0, draw.rgb("2f86d8")), (1, draw.rgb("5cc0ea"))])
            )
            ctx.fill()
            for k in range(6):  # waves catching the light, smaller far off
                y = 520 + k * k * 4 + k * 6
                for i in range(7):
                    x = (i * 131 + k * 47) % W
                    ctx.new_path()
                    ctx.move_to(x, y)
                    ctx.curve_to(x + 8 + k * 3, y - 4 - k, x + 16 + k * 6, y - 4 - k, x + 24 + k * 9, y)
                    draw.stroke(ctx, draw.with_alpha(P["white"], 0.7), 2 + k * 0.5)
            draw.polygon(ctx, [(200, 494), (240, 494), (236, 500), (204, 500)])  # a boat on the horizon
            draw.fill_stroke(ctx, P["white"], P["ink"], 1.5)
            draw.polygon(ctx, [(220, 492), (220, 462), (236, 490)])
            draw.fill_stroke(ctx, P["red"], P["ink"], 1.5)
            ctx.new_path()  # the sand, its wet edge curving towards her
            ctx.move_to(0, 640)
            ctx.curve_to(200, 610, 560, 660, W, 620)
            ctx.line_to(W, H)
            ctx.line_to(0, H)
            ctx.close_path()
            ctx.set_source(draw.linear(ctx, 0, 620, 0, H, [(0, draw.rgb("f3d898")), (1, draw.rgb("e7bf78"))]))
            ctx.fill()
            ctx.new_path()
            ctx.move_to(0, 640)
            ctx.curve_to(200, 610, 560, 660, W, 620)
            draw.stroke(ctx, draw.with_alpha(P["white"], 0.85), 6)
            for i in range(40):  # grains and shells, larger nearer
                x, y = (i * 97) % W, 660 + (i * 53) % 360
                draw.circle(ctx, x, y, 1.5 + (y - 660) / 120)
                draw.fill_stroke(ctx, draw.rgb("c99a5a", 0.6), None)
            for x, y, c in ((120, 960, "ff9fb0"), (650, 930, "fff1b8"), (560, 990, "ffc2dc")):
                draw.star_path(ctx, x, y, 16, 7)
                draw.fill_stroke(ctx, draw.rgb(c), P["ink"], 2)
            # a parasol standing in the sand, taller than she is
            ctx.rectangle(640, 150, 10, 830)
            draw.fill_stroke(ctx, P["white"], P["ink"], 3)
            for k in range(6):  # the canopy: six panels from the top down to a scalloped rim
                x0, x1 = 465 + k * 60, 465 + (k + 1) * 60
                ctx.new_path()
                ctx.move_to(645, 150)
                ctx.line_to(x0, 262 - 16 * math.sin(math.pi * k / 6))
                ctx.curve_to(x0 + 20, 282, x1 - 20, 282, x1, 262 - 16 * math.sin(math.pi * (k + 1) / 6))
                ctx.close_path()
                draw.fill_stroke(ctx, P["red"] if k % 2 else P["white"], P["ink"], 3)
            draw.rounded_rect(ctx, 40, 880, 90, 80, 12)  # a bucket and spade
            draw.fill_stroke(ctx, P["blue"], P["ink"], 3)
            ctx.new_path()
            ctx.arc(85, 890, 44, math.pi, 2 * math.pi)
            draw.stroke(ctx, P["ink"], 3)
            ctx.rectangle(150, 840, 10, 110)
            draw.fill_stroke(ctx, P["yellow"], P["ink"], 3)
            ground_shadow(ctx)
        elif n == 2:  # park: a path from far trees to where she stands, two near trees and a bench
            sky(ctx, draw.rgb("9fdcff"), draw.rgb("eafaff"))
            hills(ctx, 560, [draw.rgb("cdeec0"), draw.rgb("b2e39c")])
            for i in range(9):
                far_tree(ctx, 40 + i * 88, 560 - (i % 3) * 14, 34 + (i % 2) * 8, draw.rgb("8fcf86"))
            haze(ctx, 480, 640, draw.rgb("eafaff"), 0.55)
            ctx.rectangle(0, 640, W, H - 640)
            ctx.set_source(draw.linear(ctx, 0, 640, 0, H, [(0, draw.rgb("9bd67c")), (1, draw.rgb("5fb552"))]))
            ctx.fill()
            draw.polygon(ctx, [(360, 640), (420, 640), (640, H), (140, H)])  # the path
            ctx.set_source(draw.linear(ctx, 0, 640, 0, H, [(0, draw.rgb("f2e2c0")), (1, draw.rgb("e2c795"))]))
            ctx.fill()
            for i in range(60):  # tufts of grass, bigger nearer
                x, y = (i * 71) % W, 660 + (i * 37) % 360
                if abs(x - 390) < 40 + (y - 640) * 0.7:  # not on the path
                    continue
                k = 0.5 + (y - 640) / 300
                for d in (-1, 0, 1):
                    ctx.new_path()
                    ctx.move_to(x, y)
                    ctx.line_to(x + d * 5 * k, y - 14 * k)
                    draw.stroke(ctx, P["green_dark"], 2)
            draw.rounded_rect(ctx, 520, 610, 150, 16, 4)  # a bench further back
            draw.fill_stroke(ctx, P["wood"], P["brown"], 2)
            draw.rounded_rect(ctx, 520, 580, 150, 12, 4)
            draw.fill_stroke(ctx, P["wood"], P["brown"], 2)
            for x in (530, 650):
                ctx.rectangle(x, 626, 8, 26)
                draw.fill_stroke(ctx, P["brown"], None)
            big_tree(ctx, 40, 180, 930, 170, 44)
            big_tree(ctx, 730, 120, 880, 150, 38)
            for i in range(9):
                x, y = 60 + (i * 83) % 660, 900 + (i * 29) % 110
                if 200 < x < 600:
                    continue
                draw.flower_path(ctx, x, y, 16)
                draw.fill_stroke(ctx, draw.ITEM_COLOURS[i % 10], None)
                draw.circle(ctx, x, y, 5)
                draw.fill_stroke(ctx, P["yellow"], None)
            ground_shadow(ctx)
        elif n == 3:  # a city street at night: a far skyline, near house fronts taller than she is
            sky(ctx, draw.rgb("1d1f4a"), draw.rgb("6a4a9a"))
            sparkles(ctx, 30, P["yellow_light"], 9, (0, 0, W, 300))
            draw.circle(ctx, 600, 110, 46)
            draw.fill_stroke(ctx, draw.rgb("fff6d8"), None)
            draw.circle(ctx, 620, 98, 40)
            draw.fill_stroke(ctx, draw.rgb("2a2a64"), None)
            for i in range(12):  # the skyline far off: small, hazy
                bw, bh = 54, 90 + (i * 53 % 130)
                building(
                    ctx,
                    i * 66 - 10,
                    600 - bh,
                    bw,
                    600,
                    draw.rgb("3b3a78"),
                    draw.rgb("33316a"),
                    draw.rgb("c9b870"),
                    i,
                    (8, 10, 6),
                )
            haze(ctx, 420, 620, draw.rgb("6a4a9a"), 0.6)
            ctx.rectangle(0, 600, W, 80)  # the road
            draw.fill_stroke(ctx, draw.rgb("34305a"), None)
            for x in range(20, W, 120):
                ctx.rectangle(x, 636, 60, 8)
                draw.fill_stroke(ctx, draw.rgb("d9d2ff", 0.7), None)
            ctx.rectangle(0, 680, W, H - 680)  # the pavement she stands on
            ctx.set_source(draw.linear(ctx, 0, 680, 0, H, [(0, draw.rgb("8a80b8")), (1, draw.rgb("5e5690"))]))
            ctx.fill()
            for y in (720, 780, 860, 960):
                ctx.new_path()
                ctx.move_to(0, y)
                ctx.line_to(W, y)
                draw.stroke(ctx, draw.rgb("4a447a", 0.6), 2)
            for k in range(-6, 7):
                ctx.new_path()
                ctx.move_to(384 + k * 40, 680)
                ctx.line_to(384 + k * 140, H)
                draw.stroke(ctx, draw.rgb("4a447a", 0.5), 2)
            # near house fronts at both sides, rising out of the picture
            for x, w, col in ((-40, 200, draw.rgb("7a4a8a")), (608, 200, draw.rgb("4a5a9a"))):
                building(
                    ctx, x, -20, w, 760, col, draw.rgb("3a2a5a"), draw.rgb("ffd76a"), int(x) % 7, (44, 60, 22)
                )
                door_x = x + (130 if x < 0 else 30)
                draw.rounded_rect(ctx, door_x, 610, 70, 150, 30)
                draw.fill_stroke(ctx, draw.rgb("5a3a2a"), P["ink"], 3)
                draw.circle(ctx, door_x + 56, 690, 5)
                draw.fill_stroke(ctx, P["gold"], None)
            lamp_post(ctx, 560, 130, 960, True)
            ground_shadow(ctx, alpha=0.35)
        elif n == 4:  # a photo studio: a backdrop curving into the floor, lights on stands
            ctx.rectangle(0, 0, W, H)
            ctx.set_source(
                draw.linear(
                    ctx,
                    0,
                    0,
                    0,
                    H,
                    [
                        (0, draw.rgb("ff8fc8")),
                        (0.62, draw.rgb("ffd0e6")),
                        (0.72, draw.rgb("ffe4f0")),
                        (1, draw.rgb("ffc2dc")),
                    ],
                )
            )
            ctx.fill()
            draw.circle(ctx, 396, 520, 420)
            ctx.set_source(
                draw.radial(ctx, 396, 520, 420, [(0, draw.rgb("ffffff", 0.55)), (1, draw.rgb("ffffff", 0))])
            )
            ctx.fill()
            for i in range(18):  # hearts printed on the backdrop
                x, y = (i * 137) % W, 40 + (i * 211) % 560
                draw.heart_path(ctx, x, y, 18 + i % 4 * 7)
                draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.5), None)
            for k in range(2):  # a garland of little hearts across the top
                ctx.new_path()
                ctx.move_to(0, 40 + k * 50)
                ctx.curve_to(250, 140 + k * 50, 520, 140 + k * 50, W, 40 + k * 50)
                draw.stroke(ctx, draw.rgb("d63d86", 0.8), 2)
                for i in range(9):
                    t = (i + 0.5) / 9
                    x = W * t
                    y = 40 + k * 50 + 100 * 4 * t * (1 - t) * 0.78
                    draw.heart_path(ctx, x, y + 10, 11)
                    draw.fill_stroke(ctx, P["red"] if (i + k) % 2 else P["white"], draw.rgb("d63d86"), 2)
            draw.ellipse(ctx, 396, 900, 300, 70)  # a round rug in the light
            draw.fill_stroke(ctx, draw.rgb("ffffff", 0.6), draw.rgb("ff6fae", 0.8), 4)
            for x, d in ((70, 1), (698, -1)):  # soft box lights on stands
                for leg in (-1, 0, 1):
                    ctx.new_path()
                    ctx.move_to(x, 560)
                    ctx.line_to(x + leg * 50, 1000)
                    draw.stroke(ctx, P["dark"], 5)
                ctx.new_path()
                ctx.move_to(x, 560)
                ctx.line_to(x, 240)
                draw.stroke(ctx, P["dark"], 6)
                draw.polygon(ctx, [(x - 70, 120), (x + 70, 140), (x + 60, 300), (x - 60, 320)])
                draw.fill_stroke(ctx, P["white"], P["dark"], 5)
                draw.polygon(ctx, [(x - 52, 140), (x + 52, 156), (x + 44, 286), (x - 44, 300)])
                draw.fill_stroke(ctx, draw.rgb("fffbe8"), None)
            ground_shadow(ctx)
        else:  # a flower garden: a fence and an arch far back, a stepping-stone path, sunflowers near
            sky(ctx, draw.rgb("ffeeb0"), draw.rgb("eaf8d8"))
            hills(ctx, 560, [draw.rgb("d6f0c0"), draw.rgb("bfe6a4")])
            haze(ctx, 480, 620, draw.rgb("f4f8e0"), 0.5)
            ctx.rectangle(0, 620, W, H - 620)
            ctx.set_source(draw.linear(ctx, 0, 620, 0, H, [(0, draw.rgb("8fd07a")), (1, draw.rgb("54a84a"))]))
            ctx.fill()
            for x in range(-10, W + 20, 34):  # a white fence far back
                draw.polygon(ctx, [(x, 630), (x, 560), (x + 11, 548), (x + 22, 560), (x + 22, 630)])
                draw.fill_stroke(ctx, P["white"], draw.rgb("b8b0a0"), 2)
            for y in (575, 610):
                ctx.rectangle(0, y, W, 8)
                draw.fill_stroke(ctx, P["white"], draw.rgb("b8b0a0"), 2)
            ctx.new_path()  # a rose arch behind her
            ctx.arc(396, 470, 120, math.pi, 2 * math.pi)
            draw.stroke(ctx, draw.rgb("3e8e4a"), 22)
            for k in (-1, 1):
                ctx.rectangle(396 + k * 120 - 10, 470, 20, 170)
                draw.fill_stroke(ctx, draw.rgb("3e8e4a"), None)
            for i in range(14):
                a = math.pi + math.pi * i / 13
                draw.flower_path(ctx, 396 + 120 * math.cos(a), 470 + 120 * math.sin(a), 14)
                draw.fill_stroke(ctx, draw.rgb("ff6fae") if i % 2 else P["white"], None)
            for i, (y, r) in enumerate(((660, 16), (700, 22), (750, 30), (815, 38))):  # stepping stones
                draw.ellipse(ctx, 396 + (14 if i % 2 else -14), y, r * 1.8, r * 0.7)
                draw.fill_stroke(ctx, draw.rgb("d9d2c4"), draw.rgb("9a9080"), 2)
            for i in range(46):  # flower beds, bigger nearer
                x, y = 10 + (i * 53) % 750, 650 + (i * 37) % 370
                if abs(x - 396) < 60 + (y - 620) * 0.45:
                    continue
                r = 8 + (y - 620) / 18
                draw.flower_path(ctx, x, y, r)
                draw.fill_stroke(ctx, draw.ITEM_COLOURS[i % 10], None)
                draw.circle(ctx, x, y, r * 0.3)
                draw.fill_stroke(ctx, P["yellow"], None)
            for x, top in ((60, 250), (712, 300)):  # sunflowers taller than she is
                ctx.new_path()
                ctx.move_to(x, H)
                ctx.curve_to(x + 10, 700, x - 10, 500, x, top)
                draw.stroke(ctx, draw.rgb("3e8e4a"), 12)
                for d in (-1, 1):
                    draw.ellipse(ctx, x + d * 40, top + 300, 40, 16, d * 0.5)
                    draw.fill_stroke(ctx, P["green"], P["green_dark"], 3)
                for k in range(14):
                    a = k * 2 * math.pi / 14
                    draw.ellipse(ctx, x + 62 * math.cos(a), top + 62 * math.sin(a), 34, 14, a)
                    draw.fill_stroke(ctx, draw.rgb("ffcc33"), draw.rgb("e09a00"), 2)
                draw.circle(ctx, x, top, 44)
                draw.fill_stroke(ctx, draw.rgb("7a4a2e"), draw.rgb("4a2a1a"), 3)
            for x, y in ((180, 380), (600, 460)):  # butterflies
                for d in (-1, 1):
                    draw.ellipse(ctx, x + d * 14, y - 6, 14, 18, d * 0.4)
                    draw.fill_stroke(ctx, P["pink"], P["ink"], 2)
                    draw.ellipse(ctx, x + d * 11, y + 12, 9, 11, -d * 0.3)
                    draw.fill_stroke(ctx, P["yellow"], P["ink"], 2)
            ground_shadow(ctx)

    return paint


BACKGROUNDS = {
    "Loading_Background.png": bg_loading,
    "main_bg.png": bg_menu,
    "level_Background.png": bg_levels,
    "spa_I Pad Size.png": bg_spa,
    "makeup_I-Pad-Size.png": bg_makeup,
    "Dress_I Pad Size.png": bg_dress,
}
for i in range(1, 6):
    BACKGROUNDS["Background-%d.png" % i] = bg_photo(i)


# ------------------------------------------------------------------ loading screen


def cloud(n):
    def paint(ctx, w, h):
        blobs = [(0.25, 0.6, 0.22), (0.45, 0.42, 0.28), (0.68, 0.55, 0.24), (0.82, 0.66, 0.16)][: 2 + n]
        for bx, by, br in blobs:
            draw.circle(ctx, w * bx, h * by, h * br * 1.4)
        x0, x1 = w * blobs[0][0], w * blobs[-1][0]  # a flat base, rounded at both ends
        draw.rounded_rect(ctx, x0 - h * 0.2, h * 0.55, x1 - x0 + h * 0.4, h * 0.35, h * 0.17)
        ctx.set_source_rgba(*P["white"])
        ctx.fill()
        draw.ellipse(ctx, (x0 + x1) / 2, h * 0.88, (x1 - x0) / 2 + h * 0.14, h * 0.05)
        ctx.set_source_rgba(*draw.with_alpha(draw.rgb("cfe8f7"), 0.9))
        ctx.fill()

    return lambda _n: draw.render(200 + 40 * n, 110, paint)


def tree(n):
    def paint(ctx, w, h):
        ctx.rectangle(w / 2 - 14, h * 0.55, 28, h * 0.45)
        draw.fill_stroke(ctx, P["brown"], P["ink"], 3)
        col = [P["green"], draw.darker(P["green"], 0.15), P["green_dark"]][n - 1]
        if n == 2:  # a pine
            for k in range(3):
                draw.polygon(
                    ctx,
                    [
                        (w / 2, h * (0.05 + k * 0.17)),
                        (w * (0.9 - k * 0.0), h * (0.4 + k * 0.17)),
                        (w * 0.1, h * (0.4 + k * 0.17)),
                    ],
                )
                draw.fill_stroke(ctx, col, P["ink"], 3)
        else:
            for bx, by, br in ((0.5, 0.3, 0.3), (0.3, 0.45, 0.22), (0.7, 0.45, 0.22)):
                draw.circle(ctx, w * bx, h * by, w * br)
                draw.fill_stroke(ctx, col, P["ink"], 3)
            for k in range(4):
                draw.circle(ctx, w * (0.3 + k * 0.13), h * (0.3 + (k % 2) * 0.15), 6)
                draw.fill_stroke(ctx, P["red"] if n == 1 else P["pink"], None)

    return lambda _n: draw.render(180, 260 + 20 * n, paint)


def bird(frame):
    flap = math.sin((frame - 1) / 5 * 2 * math.pi)

    def paint(ctx, w, h):
        draw.ellipse(ctx, w * 0.5, h * 0.55, w * 0.25, h * 0.18)
        draw.fill_stroke(ctx, P["blue"], P["ink"], 2.5)
        draw.circle(ctx, w * 0.75, h * 0.45, h * 0.14)
        draw.fill_stroke(ctx, P["blue"], P["ink"], 2.5)
        draw.polygon(ctx, [(w * 0.86, h * 0.42), (w * 0.98, h * 0.47), (w * 0.86, h * 0.52)])
        draw.fill_stroke(ctx, P["orange"], P["ink"], 1.5)
        draw.circle(ctx, w * 0.78, h * 0.42, 2)
        draw.fill_stroke(ctx, P["ink"], None)
        tip_y = h * (0.5 - 0.42 * flap)
        draw.polygon(ctx, [(w * 0.4, h * 0.5), (w * 0.62, h * 0.5), (w * 0.45, tip_y)])
        draw.fill_stroke(ctx, P["blue_light"], P["ink"], 2.5)

    return lambda _n: draw.render(80, 60, paint)


def loading_sign(frame):
    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 6, 6, w - 12, h - 12, 30)
        draw.fill_stroke(ctx, P["pink"], P["white"], 5)
        draw.text(
            ctx,
            "Loading" + "." * frame,
            w / 2 - 10 + 6 * (4 - frame) / 2,
            h / 2,
            46,
            P["white"],
            P["pink_dark"],
            4,
        )

    return lambda _n: draw.render(320, 100, paint)


def title(_n):
    def paint(ctx, w, h):
        draw.text(ctx, "Vantaris", w / 2, h * 0.45, 120, P["pink"], P["white"], 14)
        draw.text(ctx, "Vantaris", w / 2, h * 0.45, 120, P["pink"], P["pink_dark"], 4)
        draw.text(ctx, "spa  makeup  dress up", w / 2, h * 0.83, 34, P["purple"], P["white"], 6)
        draw.text(ctx, "spa  makeup  dress up", w / 2, h * 0.83, 34, P["purple"])
        for x, y in ((40, 40), (w - 40, 60), (w - 70, h - 40)):
            draw.star_path(ctx, x, y, 20, 8)
            draw.fill_stroke(ctx, P["yellow"], P["ink"], 2)

    return draw.render(560, 220, paint)


def limb(ctx, x0, y0, x1, y1, colour, width, lw=2.5):
    """A rounded limb from (x0, y0) to (x1, y1), outlined."""
    for col, wd in ((P["ink"], width + 2 * lw), (colour, width)):
        ctx.new_path()
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        draw.stroke(ctx, col, wd)


def kid(kind, frame):
    """A walking child, frame 1..10 of the step cycle, drawn with the girl's face model."""
    phase = (frame - 1) / 10 * 2 * math.pi
    swing = math.sin(phase) * 0.35

    def paint(ctx, w, h):
        hip = (w / 2, h * 0.62)
        trousers = P["blue_dark"] if kind == "boy" else P["skin"]
        for s in (1, -1):  # legs and shoes
            a = s * swing
            fx, fy = hip[0] + math.sin(a) * h * 0.31, hip[1] + math.cos(a) * h * 0.31
            limb(ctx, hip[0] + s * 6, hip[1], fx, fy, trousers, 12)
            draw.ellipse(ctx, fx + 4, fy + 4, 10, 6)
            draw.fill_stroke(ctx, P["red"] if kind == "boy" else P["pink_dark"], P["ink"], 2.5)
        if kind == "boy":
            draw.rounded_rect(ctx, w / 2 - 24, h * 0.34, 48, h * 0.3, 12)
            draw.fill_stroke(ctx, P["green"], P["ink"], 3)
        else:
            draw.polygon(
                ctx,
                [
                    (w / 2 - 20, h * 0.34),
                    (w / 2 + 20, h * 0.34),
                    (w / 2 + 38, h * 0.68),
                    (w / 2 - 38, h * 0.68),
                ],
            )
            draw.fill_stroke(ctx, P["pink"], P["ink"], 3)
        for s in (1, -1):  # arms in front of the body, swinging against the legs, with hands
            a = s * 0.32 - swing * 0.8
            sx, sy = w / 2 + s * 18, h * 0.37
            hx, hy = sx + math.sin(a) * h * 0.2, sy + math.cos(a) * h * 0.2
            limb(ctx, sx, sy, hx, hy, P["green"] if kind == "boy" else P["skin"], 10)
            draw.circle(ctx, hx, hy + 3, 7)
            draw.fill_stroke(ctx, P["skin"], P["ink"], 2.5)
        f = G.Face(mx=w / 2, my=h * 0.2, s=34, lw=2.0)
        ctx.save()
        f.apply(ctx)
        G.whole_face(ctx, f, 1 if kind == "boy" else 4)
        G.blush(ctx, f, 1)
        ctx.new_path()
        ctx.arc(0, 0.62, 0.22, 0.3, math.pi - 0.3)
        draw.stroke(ctx, P["ink"], 2.5)
        if kind == "girl":
            G.hair(ctx, f, 2, 1.6)  # in front, framing the face
        else:
            ctx.new_path()
            ctx.move_to(-1.05, 0.1)
            ctx.curve_to(-1.15, -1.2, 1.15, -1.2, 1.05, 0.1)
            ctx.curve_to(0.9, -0.4, 0.4, -0.6, 0.1, -0.42)
            ctx.curve_to(-0.3, -0.62, -0.9, -0.45, -1.05, 0.1)
            ctx.close_path()
            draw.fill_stroke(ctx, P["hair"], P["ink"], 2.5)
        ctx.restore()

    return lambda _n: draw.render(130, 240, paint)


# ------------------------------------------------------------------ the menu girl

MENU_GIRL = {"scale": 1.22, "face_x": 210, "face_y": 158, "dress": 9, "hair": 5, "lens": 4}


def menu_girl(blink):
    """The dress-up figure drawn larger, from her head to her hips, in a party dress."""
    import art_items as items

    m = MENU_GIRL
    k = m["scale"]

    def paint(ctx, w, h):
        ctx.save()
        ctx.translate(m["face_x"], m["face_y"])
        ctx.scale(k, k)
        ctx.translate(-G.POSES["dress"][0], -G.POSES["dress"][1])
        G.figure_body(ctx, 2.5 * k)
        items.dress(ctx, m["dress"], 2.5 * k)
        f = G.Face(mx=G.POSES["dress"][0], my=G.POSES["dress"][1], s=G.POSES["dress"][2], lw=2.0 * k)
        G.figure_head(ctx, f)
        ctx.save()
        f.apply(ctx)
        if blink:  # closed lids, the lashes lying along them
            lash = draw.rgb(G.LASHES[0][0])
            for s in (-1, 1):
                ctx.new_path()
                ctx.arc(s * 0.5, -0.06, 0.22, 0.25, math.pi - 0.25)
                draw.stroke(ctx, lash, f.lw * 2.2)
                for j in range(5):
                    a = (
                        0.5 + (math.pi - 1.0) * (j + 0.5) / 5
                        if s < 0
                        else math.pi - 0.5 - (math.pi - 1.0) * (j + 0.5) / 5
                    )
                    x, y = s * 0.5 + 0.22 * math.cos(a), -0.06 + 0.22 * math.sin(a)
                    out = 0.07 + 0.03 * (j / 4 if s > 0 else 1 - j / 4)  # longer towards the outer corner
                    ctx.new_path()
                    ctx.move_to(x, y)
                    ctx.line_to(x + s * out * 0.5, y + out)
                    draw.stroke(ctx, lash, f.lw * 1.2)
        else:
            G.eye_white(ctx, f)
            for s in (-1, 1):
                G.iris(ctx, f, s, *G.lens_colour(m["lens"]))
            G.eye_outline(ctx, f)
            G.lashes(ctx, f, 1)
        G.blush(ctx, f, 1)
        G.lips(ctx, f, 2)
        G.necklace(ctx, f, 2)
        G.hair(ctx, f, m["hair"], items.DRESS_HAIR_LENGTH)  # in front, framing the face
        ctx.restore()
        ctx.restore()

    return lambda _n: draw.render(420, 720, paint)


def register_all():
    for name, paint in BACKGROUNDS.items():
        register(name, (lambda p: lambda _n: draw.full_screen(p))(paint))
    for n in range(1, 4):
        register("Cloud-%d.png" % n, cloud(n))
        register("Tree-%d.png" % n, tree(n))
    for n in range(1, 6):
        register("Bird-%d.png" % n, bird(n))
    for n in range(1, 5):
        register("Loading-%d.png" % n, loading_sign(n))
    for n in range(1, 11):
        register("boy%d.png" % n, kid("boy", n))
        register("girl%d.png" % n, kid("girl", n))
    register("Loding_Vurez_Title.png", title)
    register("Title_Vantaris-vurez.png", title)
    register("Character-1.png", menu_girl(False))
    register("Character-2.png", menu_girl(True))


register_all()
