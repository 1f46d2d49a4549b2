"""Labelled stand-in images for names that have no real art yet."""
import draw
import registry


def guess_size(name):
    n = name.lower()
    if any(k in n for k in ("pad size", "pad-size", "background", "main_bg")):
        return 768, 1024
    if "penal" in n and ("bottom" in n or n == "penal.png"):
        return 768, 140
    if n == "side-penal.png":
        return 140, 720
    if n.startswith("level-") and n[6].isdigit():
        return 540, 620
    if "character" in n:
        return 420, 720
    if n.startswith(("boy", "girl")):
        return 150, 280
    if "_use" in n or "use.png" in n:
        return 300, 300
    if "title" in n:
        return 560, 220
    if "iphone" in n:
        return 800, 1600
    return 110, 110


def make(name):
    w, h = guess_size(name)

    def paint(ctx, w, h):
        draw.rounded_rect(ctx, 2, 2, w - 4, h - 4, min(w, h) * 0.15)
        draw.fill_stroke(ctx, draw.P["pink_light"], draw.P["ink"], 3)
        draw.text(ctx, name[:14], w / 2, h / 2, max(10, min(22, w / 8)), draw.P["ink"])
    return draw.render(w, h, paint)


def fill_gaps(names):
    for n in names:
        if n not in registry.BUILDERS:
            registry.register(n, make)
