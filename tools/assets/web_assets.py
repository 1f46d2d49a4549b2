"""The browser page's own pictures, made from the game's art: the backdrop around the game's frame and
the home-screen icons of the web app manifest.

    /usr/bin/python3 tools/assets/web_assets.py OUT_DIR

Writes into OUT_DIR (the browser build's folder; the web build runs it):
  backdrop.webp             the menu's stage (resources/main_bg.png) with its edges carried outwards and
                            softened: the page shows it around the 3:4 frame, the frame over its middle
                            third across and its middle half down, so a phone of any shape sees the stage
                            go on instead of black bars
  icon-192.png, icon-512.png  the program's icon (icon.py's tile: the menu girl's face)
  icon-32.png               the same at a browser tab's size: the page's own icon, which the browser
                            fetches while the game downloads (the 192 px one would take 35 KB of that)
  icon-maskable-512.png     the same face on a tile that fills the square, the face inside the middle
                            80 % circle that every launcher's mask keeps
The icons are stored in their smallest good form as the game's images are (compact.py: the two large
ones as palettes, a third of their size; the service worker fetches all three on a first visit).
The same resources give byte-identical files (no time stamps, fixed encoder settings).
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

import compact
import icon

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STAGE = os.path.join(ROOT, "resources", "main_bg.png")
# The backdrop holds the frame once across and once down in the middle, a frame's width on either side
# (a landscape phone) and half a frame's height above and below (the tallest phones); past that the
# page's background, the backdrop's top and bottom edge colours, goes on. Half the design size is plenty
# for something this soft.
FRAME_W, FRAME_H = 384, 512
BLUR = 18
SHADE = 0.84  # a little darker than the game, so the frame stands out from its surround
FLOOR = 820 / 1024  # where the stage's floor starts in main_bg.png: the sparkles stay above it
SPARKLES = 46


def backdrop():
    stage = Image.open(STAGE).convert("RGB").resize((FRAME_W, FRAME_H), Image.LANCZOS)
    w, h = FRAME_W * 3, FRAME_H * 2
    out = Image.new("RGB", (w, h))
    x0, y0 = FRAME_W, FRAME_H // 2
    # Every pixel outside the frame repeats the frame's nearest edge pixel...
    left = stage.crop((0, 0, 1, FRAME_H)).resize((x0, FRAME_H))
    right = stage.crop((FRAME_W - 1, 0, FRAME_W, FRAME_H)).resize((x0, FRAME_H))
    out.paste(left, (0, y0))
    out.paste(right, (x0 + FRAME_W, y0))
    out.paste(stage, (x0, y0))
    top = out.crop((0, y0, w, y0 + 1)).resize((w, y0))
    bottom = out.crop((0, y0 + FRAME_H - 1, w, y0 + FRAME_H)).resize((w, h - y0 - FRAME_H))
    out.paste(top, (0, 0))
    out.paste(bottom, (0, y0 + FRAME_H))
    # ...then softened, so the curtains and the floor flow out of the frame without a hard line.
    out = out.filter(ImageFilter.GaussianBlur(BLUR))
    out = Image.eval(out, lambda v: round(v * SHADE))
    # The menu's sparkles go on over the curtains too, sharp on the soft ground, never behind the frame.
    rng = random.Random(7)
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(glow)
    placed = 0
    while placed < SPARKLES:
        x, y = rng.uniform(8, w - 8), rng.uniform(8, y0 + FLOOR * FRAME_H - 12)
        r = rng.uniform(3, 8)
        if x0 - r - 4 < x < x0 + FRAME_W + r + 4 and y0 - r - 4 < y:
            continue
        a, b = r, r * 0.28
        draw.polygon(
            [
                (x, y - a),
                (x + b, y - b),
                (x + a, y),
                (x + b, y + b),
                (x, y + a),
                (x - b, y + b),
                (x - a, y),
                (x - b, y - b),
            ],
            fill=(255, 255, 255, rng.randrange(120, 220)),
        )
        placed += 1
    out = out.convert("RGBA")
    out.alpha_composite(glow)
    return out.convert("RGB")


def row_colour(image, y):
    """The mean colour of one row of the backdrop, as CSS."""
    row = [image.getpixel((x, y)) for x in range(image.width)]
    return "#%02x%02x%02x" % tuple(round(sum(c[i] for c in row) / len(row)) for i in range(3))


def maskable(size):
    """The icon's face on a tile that fills the whole square; the face within the middle 80 % circle."""
    tile = Image.new("RGBA", (size, size))
    draw = ImageDraw.Draw(tile)
    for y in range(size):
        t = y / (size - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(icon.TILE_TOP, icon.TILE_BOTTOM)) + (255,)
        draw.line([(0, y), (size, y)], fill=c)
    head = Image.open(icon.SOURCE).convert("RGBA").crop(icon.HEAD)
    # The safe circle's radius is 40 % of the side; the head's box is kept inside it.
    safe = 0.8 * size
    scale = safe / (head.width**2 + head.height**2) ** 0.5
    head = head.resize((round(head.width * scale), round(head.height * scale)), Image.LANCZOS)
    tile.alpha_composite(head, ((size - head.width) // 2, (size - head.height) // 2))
    return tile


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: web_assets.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    back = backdrop()
    # WebP, which every browser the game runs in draws: soft as it is, a third of the JPEG's bytes at the
    # same look (the sparkles keep their points), and it is fetched before the game's first frame.
    back.save(os.path.join(out, "backdrop.webp"), "WEBP", quality=80, method=6)
    with open(os.path.join(out, "backdrop.css"), "w") as f:
        # Past the picture's own edges: its top colour above the middle, its bottom colour below it.
        f.write(
            "html, body { background: linear-gradient(%s 50%%, %s 50%%); }\n"
            % (row_colour(back, 0), row_colour(back, back.height - 1))
        )
    big = icon.master()
    for size in (32, 192, 512):
        big.resize((size, size), Image.LANCZOS).save(os.path.join(out, "icon-%d.png" % size), optimize=True)
    maskable(512).save(os.path.join(out, "icon-maskable-512.png"), optimize=True)
    for name in ("icon-32.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png"):
        compact.compact(os.path.join(out, name))


if __name__ == "__main__":
    main()
