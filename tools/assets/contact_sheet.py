"""One labelled picture of every image, for reviewing the art at a glance."""
import os

from PIL import Image, ImageDraw, ImageFont

CELL = 150
LABEL = 30
COLS = 24
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def checker(w, h):
    bg = Image.new("RGBA", (w, h), (236, 230, 240, 255))
    d = ImageDraw.Draw(bg)
    for y in range(0, h, 10):
        for x in range((y // 10) % 2 * 10, w, 20):
            d.rectangle([x, y, x + 9, y + 9], fill=(250, 247, 252, 255))
    return bg


def build(res_dir, names, path):
    rows = (len(names) + COLS - 1) // COLS
    sheet = Image.new("RGBA", (COLS * CELL, rows * (CELL + LABEL)), (255, 255, 255, 255))
    tile_bg = checker(CELL - 6, CELL - 6)
    try:
        font = ImageFont.truetype(FONT, 10)
    except OSError:
        font = ImageFont.load_default()
    d = ImageDraw.Draw(sheet)
    for i, name in enumerate(names):
        col, row = i % COLS, i // COLS
        x0, y0 = col * CELL, row * (CELL + LABEL)
        sheet.paste(tile_bg, (x0 + 3, y0 + 3))
        img = Image.open(os.path.join(res_dir, name)).convert("RGBA")
        w, h = img.size
        k = min((CELL - 10) / w, (CELL - 10) / h, 1.0)
        thumb = img.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
        sheet.alpha_composite(thumb, (x0 + (CELL - thumb.width) // 2, y0 + (CELL - thumb.height) // 2))
        label = name if len(name) <= 24 else name[:23] + "…"
        d.text((x0 + 3, y0 + CELL), label, fill=(40, 30, 50, 255), font=font)
        d.text((x0 + 3, y0 + CELL + 13), "%dx%d" % (w, h), fill=(120, 110, 130, 255), font=font)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sheet.convert("RGB").save(path, format="PNG", optimize=True)
