"""The program's icon: the menu girl's face (resources/Character-1.png) on a rounded tile.

    /usr/bin/python3 tools/assets/icon.py

Writes host/desktop/icons/vantaris-<N>.png for the sizes a desktop asks for (the window icon and the
hicolor theme's apps/ folders). Made from the committed resource, so the same resource gives the same icons.
generate.py runs it after the images.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCE = os.path.join(ROOT, "resources", "Character-1.png")
OUT = os.path.join(ROOT, "host", "desktop", "icons")
SIZES = (16, 32, 48, 64, 128, 256)
# The head of the menu girl in Character-1.png (420 x 720): buns, hair, face and chin, not the neck.
HEAD = (84, 22, 336, 261)
MASTER = 512
TILE_TOP, TILE_BOTTOM = (255, 238, 246), (206, 170, 240)  # pale pink into the dress's lavender


def master():
    tile = Image.new("RGBA", (MASTER, MASTER), (0, 0, 0, 0))
    shade = Image.new("RGBA", (MASTER, MASTER))
    for y in range(MASTER):
        t = y / (MASTER - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(TILE_TOP, TILE_BOTTOM)) + (255,)
        ImageDraw.Draw(shade).line([(0, y), (MASTER, y)], fill=c)
    mask = Image.new("L", (MASTER, MASTER), 0)
    ImageDraw.Draw(mask).rounded_rectangle([8, 8, MASTER - 9, MASTER - 9], radius=96, fill=255)
    tile.paste(shade, (0, 0), mask)

    head = Image.open(SOURCE).convert("RGBA").crop(HEAD)
    scale = (MASTER - 64) / max(head.size)
    head = head.resize((round(head.width * scale), round(head.height * scale)), Image.LANCZOS)
    tile.alpha_composite(head, ((MASTER - head.width) // 2, MASTER - 24 - head.height))
    return tile


def main():
    os.makedirs(OUT, exist_ok=True)
    big = master()
    for size in SIZES:
        icon = big.resize((size, size), Image.LANCZOS)
        # No time stamps or other chunks: the same source gives byte-identical files.
        icon.save(os.path.join(OUT, "vantaris-%d.png" % size), optimize=True)
    print("wrote %d icons into %s" % (len(SIZES), OUT))


if __name__ == "__main__":
    main()
