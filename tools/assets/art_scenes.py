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
            ctx.curve_to(x + 30, base - 40 + 20 * ((i + k) % 2), x + 60, base - 30, x + W / 8, base + 10 * ((i * 3 + k) % 3))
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


def bg_dress(ctx):
    sky(ctx, draw.rgb("efe3ff"), draw.rgb("fbf7ff"))
    for x in (60, 708):  # wardrobe doors
        draw.rounded_rect(ctx, x - 60, 80, 120, 760, 14)
        draw.fill_stroke(ctx, draw.lighter(P["purple"], 0.45), P["purple_dark"], 4)
        draw.circle(ctx, x + (40 if x < 384 else -40), 460, 8)
        draw.fill_stroke(ctx, P["gold"], P["ink"], 2)
    floor(ctx, 880, draw.lighter(P["wood"], 0.2))
    draw.ellipse(ctx, 396, 892, 150, 26)  # the rug she stands on
    draw.fill_stroke(ctx, P["pink_light"], P["pink"], 4)


def bg_photo(n):
    def paint(ctx):
        if n == 1:  # beach
            sky(ctx, draw.rgb("7fd0ff"), draw.rgb("d9f3ff"))
            ctx.rectangle(0, 560, W, 160)
            draw.fill_stroke(ctx, P["blue"], None)
            floor(ctx, 700, draw.rgb("f7dfa0"))
            draw.circle(ctx, 620, 150, 70)
            draw.fill_stroke(ctx, P["yellow"], P["orange"], 4)
        elif n == 2:  # park
            sky(ctx, draw.rgb("a8e0ff"), draw.rgb("eafaff"))
            hills(ctx, 640, [P["green_light"], P["green"]])
            for x in (90, 660):
                ctx.rectangle(x - 14, 430, 28, 260)
                draw.fill_stroke(ctx, P["brown"], P["ink"], 3)
                draw.circle(ctx, x, 400, 110)
                draw.fill_stroke(ctx, P["green"], P["green_dark"], 4)
        elif n == 3:  # city at night
            sky(ctx, draw.rgb("1d1f4a"), draw.rgb("5a3f8a"))
            sparkles(ctx, 40, P["yellow_light"], 9, (0, 0, W, 400))
            for i in range(9):
                bw, bh = 80, 260 + (i * 73 % 220)
                x = i * 86
                ctx.rectangle(x, H - bh - 120, bw, bh + 120)
                draw.fill_stroke(ctx, draw.rgb("2b2a5a"), draw.rgb("141433"), 3)
                for r in range(0, bh, 40):
                    for c in range(3):
                        if (i + r // 40 + c) % 3:
                            ctx.rectangle(x + 10 + c * 24, H - bh - 100 + r, 14, 20)
                            draw.fill_stroke(ctx, P["yellow"], None)
        elif n == 4:  # studio of hearts
            sky(ctx, P["pink"], P["pink_light"])
            for i in range(24):
                x = (i * 137) % W
                y = (i * 211) % H
                draw.heart_path(ctx, x, y, 22 + i % 4 * 8)
                draw.fill_stroke(ctx, draw.with_alpha(P["white"], 0.5), None)
        else:  # flower garden
            sky(ctx, draw.rgb("fff3c4"), draw.rgb("dff7d0"))
            floor(ctx, 680, P["green"])
            for i in range(30):
                x = 20 + (i * 53) % 740
                y = 700 + (i * 37) % 300
                draw.flower_path(ctx, x, y, 22)
                draw.fill_stroke(ctx, draw.ITEM_COLOURS[i % 10], None)
                draw.circle(ctx, x, y, 7)
                draw.fill_stroke(ctx, P["yellow"], None)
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
                draw.polygon(ctx, [(w / 2, h * (0.05 + k * 0.17)), (w * (0.9 - k * 0.0), h * (0.4 + k * 0.17)),
                                   (w * 0.1, h * (0.4 + k * 0.17))])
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
        draw.text(ctx, "Loading" + "." * frame, w / 2 - 10 + 6 * (4 - frame) / 2, h / 2, 46, P["white"],
                  P["pink_dark"], 4)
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
            draw.polygon(ctx, [(w / 2 - 20, h * 0.34), (w / 2 + 20, h * 0.34), (w / 2 + 38, h * 0.68), (w / 2 - 38, h * 0.68)])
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
        G.skin(ctx, f, 1.0, None)
        G.brows(ctx, f)
        G.eye_white(ctx, f)
        for s in (-1, 1):
            G.iris(ctx, f, s, *G.lens_colour(1 if kind == "boy" else 4))
        G.eye_outline(ctx, f)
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
                    a = 0.5 + (math.pi - 1.0) * (j + 0.5) / 5 if s < 0 else math.pi - 0.5 - (math.pi - 1.0) * (j + 0.5) / 5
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
