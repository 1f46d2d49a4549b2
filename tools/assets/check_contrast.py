#!/usr/bin/env python3
"""White text must read on what it is written on: the description screen's
lines are white on Description_board.png, and every pixel of the board's text
field (all but its frame and shadow) must give white text a contrast of at
least MIN_CONTRAST : 1 (WCAG's ratio of relative luminances).

    python3 tools/assets/check_contrast.py [RESOURCES_DIR]

Standard library only (it reads the PNG itself).  That the lines lie inside the text field on every window
is a game test (tests/menus/description_screen_test.cpp).
"""
import os
import struct
import sys
import zlib

BOARD = "Description_board.png"
SHADOW = 10  # the image is this much bigger than the board on every side, for its shadow
TEXT_INSET = 24  # the board's frame and corners; the text field lies inside
MIN_CONTRAST = 4.5


def relative_luminance(r, g, b):
    """Of an sRGB colour with channels 0..255."""

    def lin(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG, or a palette one (1 - 8 bits,
    as the generator stores most images), without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header, palette, alpha = 8, b"", None, [], b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body) - 2, 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    if interlace or not (depth == 8 and colour in (2, 6) or colour == 3 and depth in (1, 2, 4, 8)):
        raise ValueError("%s: only 8-bit RGB or RGBA and palette PNGs without interlacing are read" % path)
    if colour == 3:
        colours = [rgb + ((alpha[i],) if i < len(alpha) else (255,)) for i, rgb in enumerate(palette)]
    bpp = {6: 4, 2: 3, 3: 1}[colour]
    stride = w * bpp if colour != 3 else (w * depth + 7) // 8
    raw, prev, rows = zlib.decompress(idat), bytearray(stride), []
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        if colour == 3:
            per = 8 // depth
            index = [(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(w)]
            rows.append([colours[i] for i in index])
        else:
            rows.append(
                [tuple(line[x * bpp : x * bpp + bpp]) + ((255,) if bpp == 3 else ()) for x in range(w)]
            )
        prev = line
    return w, h, rows


def text_field(size):
    """(left, top, right, bottom) of the text field in a board image of `size`."""
    w, h = size
    inset = SHADOW + TEXT_INSET
    return inset, inset, w - inset, h - inset


def worst_contrast(path):
    """Lowest contrast of white over the board's text field, and where it is."""
    w, h, rows = read_png(path)
    left, top, right, bottom = text_field((w, h))
    worst, where = None, None
    for y in range(top, bottom):
        for x in range(left, right):
            r, g, b, a = rows[y][x]
            # Where the board is not opaque, the pale background shows through: no contrast at all.
            ratio = 1.05 / (relative_luminance(r, g, b) + 0.05) if a == 255 else 1.0
            if worst is None or ratio < worst:
                worst, where = ratio, (x, y)
    return worst, where


def main():
    folder = (
        sys.argv[1]
        if len(sys.argv) > 1
        else os.path.join(
            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "resources"
        )
    )
    ratio, (x, y) = worst_contrast(os.path.join(folder, BOARD))
    print(
        "%s: white text has a contrast of at least %.2f : 1 on its text field (lowest at %d, %d)"
        % (BOARD, ratio, x, y)
    )
    if ratio < MIN_CONTRAST:
        print("too low: at least %.1f : 1" % MIN_CONTRAST)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
