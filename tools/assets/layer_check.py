#!/usr/bin/python3
"""Layer check: every item composed on the girl of each screen that shows it.

    /usr/bin/python3 tools/assets/layer_check.py RESOURCES SOURCE_ROOT [--preview DIR]

The design points are read from the screens' own tables in the game's code, so
a layer the game moves is checked where it now sits.  Each screen's base girl
is composed in the game's drawing order at the 768 x 1024 design size (design
ratio 1, y up), then every item of a family in turn.  It fails where

  * an item covers the eyes: more than EYE_COVER of the eye pixels (eye white
    seen through the face) lie under item pixels of alpha >= SOLID;
  * a spa fault (pimple, dot, grime, drop, dark part) lands outside the skin:
    more than OFF_SKIN of its pixels of alpha >= SOLID are not on bare skin
    (the face's skin colour, its thin strokes of nose and brows included, not
    under the towel cap, not in an eye, not on the lips); a face
    mask or a stray brow hair has more than ON_TOWEL of its pixels on the towel;
  * lashes cross the brows: more than ON_BROWS of the brow pixels of the
    makeup portrait lie under lash pixels of alpha >= SOLID;
  * an item is hidden by a panel: more than UNDER_PANEL of its pixels of alpha
    >= SOLID lie under the bottom panels, or under the side panel that is open
    while the player picks from that family;
  * an accessory is too small to see: fewer than MIN_SHOWN pixels of alpha
    >= SOLID at the size the screen shows it (a pair of earrings or bracelets
    counts as one item);
  * lashes vanish on an eye shadow: more than LASH_HIDDEN of the lash pixels
    lying on the shadow differ from the shadow alone by less than SEEN
    (distance in RGB), for any lash set on any shadow;
  * two items of a family are near-identical at thumbnail size: both the
    panel thumbnails and the layers on the girl (cut around the family's
    area), scaled to THUMB px, differ by less than DISTINCT (see near_identical:
    0 for equal pictures, 1 for items that share nothing).

Needs python3-pil and python3-numpy.
"""
import argparse
import os
import re
import sys

import numpy as np
from PIL import Image, ImageChops, ImageFilter

W, H = 768, 1024
SOLID = 128
EYE_COVER = 0.01  # lashes: EYE_COVER_LASH (their lid line lies on the eye's upper rim)
EYE_COVER_LASH = 0.15
OFF_SKIN = 0.02
ON_TOWEL = 0.005
ON_BROWS = 0.01  # lashes may touch at most this much of the brows
BROW = (98, 59, 37)  # the brows' colour (the hair colour darkened), per channel within SKIN_TOLERANCE
UNDER_PANEL = 0.10  # the bottom panels (hair may fall behind them: a portrait's frame)
UNDER_SIDE = 0.01  # the side panel open while the family is picked
THUMB = 48
DISTINCT = 0.3
# The least a child must see of an accessory on each screen, in pixels of the 768 x 1024 screen.
# The makeup portrait shows her face 2.3 times as large as the whole figure does.
MIN_SHOWN = {
    ("dress", "Earing-%d_Use.png"): 1000,
    ("dress", "Neckless-%d_Use.png"): 2000,
    ("dress", "Braclate %d_Use.png"): 1200,
    ("makeup", "Earing %d_Use.png"): 4000,
    ("makeup", "Neckless %d_Use.png"): 6000,
}

LASH_HIDDEN = 0.25
SEEN = 40.0

SKIN = (0xFF, 0xE0, 0xC8)
SKIN_TOLERANCE = 28  # per channel

NUMBER = re.compile(r"\d+")
ROW = re.compile(r'"([^"]+\.png)",\s*(-?[\d.]+)f?,\s*(-?[\d.]+)f?')
POINT = re.compile(r"\{\s*(?:nullptr|\"[^\"]*\")\s*,\s*(-?[\d.]+)f?,\s*(-?[\d.]+)f?(?:,\s*(-?[\d.]+))?\s*\}")


# ------------------------------------------------------------------ the game's design points

# Where each screen's tables live (the dress-up and photo girl's fixed parts are shared code).
MAKEUP_SOURCES = ("makeup",)
DRESS_SOURCES = ("dressup", "scaffold")
SPA_SOURCES = ("spa",)


# The dress-up girl as the dress-up screen and the photo view build her, bottom layer first, before any item.
DRESS_BASE = [
    "Dress_I Pad Size.png",
    "dress_Character.png",
    "Eye-Shadow-8_Use.png",
    "dress_Eye-White-Part.png",
    "Eye-Lash-1_Use.png",
    "Blusher-1_Use.png",
    "Left-Eye-Ball.png",
    "Right-Eye-Ball.png",
    "Lips-1_Use.png",
]


def read(root, folders):
    """The C++ sources of the folders, one text (a screen's tables may sit in any of its files)."""
    texts = []
    for folder in folders:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            raise SystemExit("layer check: no folder %s in %s" % (folder, root))
        for name in sorted(os.listdir(path)):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    texts.append(f.read())
    return "\n".join(texts)


class Table(dict):
    """Design points by file name; a name the game does not place is a clear failure."""

    def __init__(self, screen, points):
        super().__init__(points)
        self.screen = screen

    def __missing__(self, name):
        raise SystemExit("layer check: the %s screen places no %s" % (self.screen, name))


def all_rows(text):
    """Every `"file.png", x, y` of a table, in order (a file may stand in several rows)."""
    return [(m.group(1), float(m.group(2)), float(m.group(3))) for m in ROW.finditer(text)]


def rows(text):
    """Every `"file.png", x, y` of a table, by file name (the last row of a name)."""
    return {name: (x, y) for name, x, y in all_rows(text)}


def point_array(text, name):
    m = re.search(r"\b%s\[\]\s*=\s*\{(.*?)\n\};" % re.escape(name), text, re.S)
    if not m:
        raise SystemExit("layer check: no table %s in the spa screen" % name)
    out = []
    for p in POINT.finditer(m.group(1)):
        out.append((float(p.group(1)), float(p.group(2)), float(p.group(3) or 0)))
    hairs = re.findall(r'"([^"]+\.png)"', m.group(1))
    return out, hairs


class Points:
    def __init__(self, root):
        makeup, dress, spa = read(root, MAKEUP_SOURCES), read(root, DRESS_SOURCES), read(root, SPA_SOURCES)
        self.makeup = Table("makeup", rows(makeup))
        self.makeup_panels = [(x, y) for name, x, y in all_rows(makeup) if name == "Bottom-Penall.png"]
        self.dress = Table("dress-up", rows(dress))
        self.spa = Table("spa", rows(spa))
        self.pimples, _ = point_array(spa, "kPimplePoints")
        self.drops, _ = point_array(spa, "kDropPoints")
        self.hairs, self.hair_files = point_array(spa, "kHairs")
        # Open side panels: x, y and vertical stretch as the screens slide them in.
        self.side_makeup = self.slide(makeup, "Side-Penal.png")
        self.side_dress = self.slide(dress, "Side-Penal.png")

    @staticmethod
    def slide(text, image):
        line = next((ln for ln in text.splitlines() if '"%s"' % image in ln), None)
        if line is None:
            raise SystemExit("layer check: the screen shows no %s" % image)
        sy = float(re.findall(r"(-?[\d.]+)f?", line.split('"%s"' % image)[1])[-1])
        s = re.search(r"\.panel_open\s*=\s*\{\s*(-?[\d.]+)f?,\s*(-?[\d.]+)f?\s*\}", text) or re.search(
            r"slide\(side_panel,\s*\w+,\s*(-?[\d.]+)f?,\s*(-?[\d.]+)f?\)", text
        )
        if not s:
            raise SystemExit("layer check: the side panel's open position is not found")
        return float(s.group(1)), float(s.group(2)), sy

    def of(self, table, pattern):
        """The design point of a family: where the screen puts its start item."""
        rx = re.compile("^" + re.escape(pattern).replace("%d", r"\d+") + "$")
        for name, p in table.items():
            if rx.match(name):
                return p
        raise SystemExit("layer check: the game places no %s" % pattern)


# ------------------------------------------------------------------ composing


class Res:
    def __init__(self, folder):
        self.folder = folder
        self.cache = {}

    def __call__(self, name):
        if name not in self.cache:
            self.cache[name] = Image.open(os.path.join(self.folder, name)).convert("RGBA")
        return self.cache[name]


def placed(img, x, y, sx=1.0, sy=1.0, rotation=0.0):
    """A full-screen layer holding img centred on design point (x, y)."""
    if sx != 1.0 or sy != 1.0:
        img = img.resize((max(1, round(img.width * sx)), max(1, round(img.height * sy))), Image.BILINEAR)
    if rotation:
        img = img.rotate(-rotation, expand=True)
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    left = round(x - img.width / 2)
    top = round(H - y - img.height / 2)
    box = (max(left, 0), max(top, 0), min(left + img.width, W), min(top + img.height, H))
    if box[0] < box[2] and box[1] < box[3]:
        crop = img.crop((box[0] - left, box[1] - top, box[2] - left, box[3] - top))
        out.alpha_composite(crop, (box[0], box[1]))
    return out


def stack(layers):
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for lay in layers:
        out.alpha_composite(lay)
    return out


def solid(layer, level=SOLID):
    return layer.getchannel("A").point(lambda a: 255 if a >= level else 0)


def count(mask):
    return mask.histogram()[255]


def both(a, b):
    return ImageChops.multiply(a, b)


def minus(a, b):
    return ImageChops.subtract(a, b)


def colour_mask(img, colour, tolerance=SKIN_TOLERANCE):
    """Where img has the colour, each channel within tolerance."""
    near = [
        c.point(lambda v, s=s: 255 if abs(v - s) <= tolerance else 0)
        for c, s in zip(img.convert("RGB").split(), colour)
    ]
    return both(both(near[0], near[1]), near[2])


def rect_mask(x, y, w, h):
    m = Image.new("L", (W, H), 0)
    m.paste(255, (round(x - w / 2), round(H - y - h / 2), round(x + w / 2), round(H - y + h / 2)))
    return m


# ------------------------------------------------------------------ screens


class Screen:
    """One screen's base girl, its eye pixels, its panels and its families."""

    def __init__(self, name, base_layers, eyes, mid_x, panels, families):
        self.name = name
        self.base = stack(base_layers)
        self.eyes = eyes
        self.brows = None
        left = rect_mask(0, H / 2, 2 * mid_x, H)
        self.eye_halves = (both(eyes, left), minus(eyes, left))
        self.panels = panels  # {"bottom": mask, "side": mask}
        self.families = families  # [(pattern, point, side panel open?, eye limit)]


def makeup_screen(res, pts):
    t = pts.makeup
    lay = lambda n: placed(res(n), *t[n])
    eye_white, lens, character = lay("Eye-White-Part.png"), lay("Eye-Ball.png"), lay("makeup_Character.png")
    eyes = both(solid(eye_white), ImageChops.invert(solid(character, 8)))
    bottom = Image.new("L", (W, H), 0)
    for x, y in pts.makeup_panels:
        bottom = ImageChops.lighter(bottom, solid(placed(res("Bottom-Penall.png"), x, y)))
    sx, sy, ssy = pts.side_makeup
    side = solid(placed(res("Side-Penal.png"), sx, sy, 1.0, ssy))
    base = [lay("makeup_I-Pad-Size.png"), eye_white, lens, character]
    fam = [
        ("Eye Shadow %d_Use.png", EYE_COVER),
        ("Eye Lash %d_Use.png", EYE_COVER_LASH),
        ("Neckless %d_Use.png", EYE_COVER),
        ("Earing %d_Use.png", EYE_COVER),
        ("makeupHair %d_Use.png", EYE_COVER),
        ("Lips %d_Use.png", EYE_COVER),
        ("Blusher %d_Use.png", EYE_COVER),
        ("Lence %d_Use.png", None),
    ]
    families = [
        (
            p,
            pts.of(t, p.replace("Lence %d_Use.png", "Eye-Ball.png")) if "Lence" in p else pts.of(t, p),
            True,
            lim,
        )
        for p, lim in fam
    ]
    screen = Screen("makeup", base, eyes, t["Eye-Ball.png"][0], {"bottom": bottom, "side": side}, families)
    screen.brows = both(colour_mask(character, BROW), solid(character, 250))
    return screen


def dress_screen(res, pts):
    t = pts.dress
    lay = lambda n: placed(res(n), *t[n])
    base = [lay(n) for n in DRESS_BASE]
    eyes = solid(lay("dress_Eye-White-Part.png"), 200)
    sx, sy, ssy = pts.side_dress
    side = solid(placed(res("Side-Penal.png"), sx, sy, 1.0, ssy))
    fam = [
        "Shoe %d_use.png",
        "Dress %d_Use.png",
        "Neckless-%d_Use.png",
        "Hair-%d_Use.png",
        "Earing-%d_Use.png",
        "Braclate %d_Use.png",
    ]
    families = [(p, pts.of(t, p), True, EYE_COVER) for p in fam]
    return Screen("dress", base, eyes, t["dress_Eye-White-Part.png"][0], {"side": side}, families)


THUMBS = {  # panel thumbnails of each family
    "Eye Shadow %d_Use.png": "Eye Shadow %d_Penal.png",
    "Eye Lash %d_Use.png": "Eye Lash %d_Penal.png",
    "Neckless %d_Use.png": "neckless_panel_%d.png",
    "Earing %d_Use.png": "Earing %d_Penal.png",
    "makeupHair %d_Use.png": "Hair %d_Penal.png",
    "Lips %d_Use.png": "Lip %d_Penal.png",
    "Blusher %d_Use.png": "Blusher %d_Penal.png",
    "Lence %d_Use.png": "Lence %d_Penal.png",
    "Dress %d_Use.png": "Dress %d_Penal.png",
    "Braclate %d_Use.png": "Braclate %d_Penal.png",
    "Shoe %d_use.png": "Shoe_panel_%d.png",
}


def small(img, box=None):
    """img (cut to box) fitted into THUMB x THUMB, as float RGBA premultiplied, 0..1."""
    img = img.crop(box) if box else img
    k = THUMB / max(img.width, img.height, 1)
    img = img.resize((max(1, round(img.width * k)), max(1, round(img.height * k))), Image.LANCZOS)
    card = Image.new("RGBA", (THUMB, THUMB), (0, 0, 0, 0))
    card.alpha_composite(img, ((THUMB - img.width) // 2, (THUMB - img.height) // 2))
    a = np.asarray(card, dtype=np.float32) / 255
    a[..., :3] *= a[..., 3:]
    return a


def closest(images, reference=None):
    """(d, i, j) of the family's two most alike pictures (see near_identical)."""
    return min((d, i, j) for i, j, d in near_identical(images, reference, limit=2.0))


def near_identical(images, reference=None, limit=None):
    """Pairs (i, j, d) of a family whose small pictures differ by less than DISTINCT.

    d = sum |a - b| / (sum |a - ref| + sum |b - ref|) over every pixel and channel: 0 for two
    equal items, 1 for two items that share no pixel.  ref is what shows without an item (the
    base girl, or for cards the family's per-pixel median).  Being a ratio, it treats a faint
    blush like a bold dress: what counts is how much of what each item shows the other shares.
    """
    ref = np.median(np.stack(images), axis=0) if reference is None else reference
    shown = [float(np.abs(im - ref).sum()) for im in images]
    out = []
    for i in range(len(images)):
        for j in range(i + 1, len(images)):
            d = float(np.abs(images[i] - images[j]).sum()) / max(shown[i] + shown[j], 1e-9)
            if d < (DISTINCT if limit is None else limit):
                out.append((i + 1, j + 1, d))
    return out


# ------------------------------------------------------------------ the checks


def check_screen(res, screen, preview, report):
    faults = []
    for pattern, point, side_open, eye_limit in screen.families:
        layers = [placed(res(pattern.replace("%d", str(n))), *point) for n in range(1, 11)]
        union = None
        for n, lay in enumerate(layers, 1):
            name = pattern.replace("%d", str(n))
            m = solid(lay)
            px = max(count(m), 1)
            least = MIN_SHOWN.get((screen.name, pattern))
            if least is not None:
                report.append("%-8s %-26s shows %6d px" % (screen.name, name, count(m)))
                if count(m) < least:
                    faults.append(
                        "%s: %s shows only %d px (at least %d)" % (screen.name, name, count(m), least)
                    )
            if eye_limit is not None:
                cover = max(count(both(m, eye)) / max(count(eye), 1) for eye in screen.eye_halves)
                report.append("%-8s %-26s eyes covered %5.1f %%" % (screen.name, name, 100 * cover))
                if cover > eye_limit:
                    faults.append(
                        "%s: %s covers %.1f %% of the eyes (limit %.0f %%)"
                        % (screen.name, name, 100 * cover, 100 * eye_limit)
                    )
            if screen.brows is not None and "Lash" in pattern:
                on_brows = count(both(m, screen.brows)) / max(count(screen.brows), 1)
                report.append("%-8s %-26s brows covered %5.1f %%" % (screen.name, name, 100 * on_brows))
                if on_brows > ON_BROWS:
                    faults.append(
                        "%s: %s crosses the brows (%.1f %% of them, limit %.0f %%)"
                        % (screen.name, name, 100 * on_brows, 100 * ON_BROWS)
                    )
            for panel, mask in screen.panels.items():
                if panel == "side" and not side_open or panel == "bottom" and "Hair" in pattern:
                    continue
                hidden = count(both(m, mask)) / px
                limit = UNDER_SIDE if panel == "side" else UNDER_PANEL
                report.append(
                    "%-8s %-26s under the %s panel %5.1f %%" % (screen.name, name, panel, 100 * hidden)
                )
                if hidden > limit:
                    faults.append(
                        "%s: %.1f %% of %s lies under the %s panel (limit %.0f %%)"
                        % (screen.name, 100 * hidden, name, panel, 100 * limit)
                    )
            bbox = lay.getchannel("A").getbbox()
            union = (
                bbox
                if union is None
                else (
                    min(union[0], bbox[0]),
                    min(union[1], bbox[1]),
                    max(union[2], bbox[2]),
                    max(union[3], bbox[3]),
                )
            )
            if preview:
                shot = screen.base.copy()
                shot.alpha_composite(lay)
                shot.convert("RGB").save(
                    os.path.join(preview, "%s_%s" % (screen.name, name.replace(" ", "_")))
                )
        on_girl = []
        for lay in layers:
            shot = screen.base.copy()
            shot.alpha_composite(lay)
            on_girl.append(small(shot, union))
        report.append(
            "%-8s %-26s closest pair on the girl %d/%d: %.3f"
            % (
                (screen.name, pattern)
                + closest(on_girl, small(screen.base, union))[1:]
                + closest(on_girl, small(screen.base, union))[:1]
            )
        )
        for i, j, d in near_identical(on_girl, small(screen.base, union)):
            faults.append(
                "%s: %s %d and %d look alike on the girl (difference %.3f < %.3f)"
                % (screen.name, pattern, i, j, d, DISTINCT)
            )
        thumb = THUMBS.get(pattern)
        if thumb:
            cards = [small(res(thumb.replace("%d", str(n)))) for n in range(1, 11)]
            report.append(
                "%-8s %-26s closest pair of cards %d/%d: %.3f"
                % ((screen.name, thumb) + closest(cards)[1:] + closest(cards)[:1])
            )
            for i, j, d in near_identical(cards):
                faults.append("%s %d and %d look alike (difference %.3f < %.3f)" % (thumb, i, j, d, DISTINCT))
    return faults


def check_lashes_on_shadows(res, pts, report):
    """Every lash set must show on every eye shadow of the makeup screen."""
    screen = makeup_screen(res, pts)
    shadow_at, lash_at = pts.of(pts.makeup, "Eye Shadow %d_Use.png"), pts.of(
        pts.makeup, "Eye Lash %d_Use.png"
    )
    lashes = [placed(res("Eye Lash %d_Use.png" % n), *lash_at) for n in range(1, 11)]
    faults = []
    for m in range(1, 11):
        shadow = placed(res("Eye Shadow %d_Use.png" % m), *shadow_at)
        under = screen.base.copy()
        under.alpha_composite(shadow)
        plain = np.asarray(under.convert("RGB"), dtype=np.float32)
        on_shadow = np.asarray(solid(shadow)) > 0
        for n, lash in enumerate(lashes, 1):
            over = under.copy()
            over.alpha_composite(lash)
            where = (np.asarray(solid(lash)) > 0) & on_shadow
            if not where.any():
                continue
            moved = np.sqrt(((np.asarray(over.convert("RGB"), dtype=np.float32) - plain) ** 2).sum(-1))[where]
            hidden = float((moved < SEEN).mean())
            report.append(
                "makeup   Eye Lash %d on Eye Shadow %d: %5.1f %% hardly shows" % (n, m, 100 * hidden)
            )
            if hidden > LASH_HIDDEN:
                faults.append(
                    "makeup: Eye Lash %d_Use.png hardly shows on Eye Shadow %d_Use.png (%.0f %% of it, limit %.0f %%)"
                    % (n, m, 100 * hidden, 100 * LASH_HIDDEN)
                )
    return faults


def check_spa(res, pts, preview, report):
    t = pts.spa
    lay = lambda n: placed(res(n), *t[n])
    character, towel, lips = lay("spa_character.png"), lay("Towel.png"), lay("Lips.png")
    base = stack(
        [
            lay("spa_I Pad Size.png"),
            lay("Eye White part.png"),
            lay("Left Eye Balla.png"),
            lay("Right Eye Ball.png"),
            character,
            towel,
            lips,
        ]
    )
    skin = colour_mask(base, SKIN)
    skin = both(skin, solid(character, 250))
    # the face's own thin strokes (nose, brows) count as skin: a closing of 9 px fills them
    skin = skin.filter(ImageFilter.MaxFilter(9)).filter(ImageFilter.MinFilter(9))
    towel_m = solid(towel, 8)
    skin = minus(minus(skin, towel_m), solid(lips, 8))
    faults = []
    items = [
        ("Face-Dirty-Mask.png", lay("Face-Dirty-Mask.png"), "skin", 24),
        ("Left Eye Dark part.png", lay("Left Eye Dark part.png"), "skin", SOLID // 2),
        ("Right Eye Dark Part.png", lay("Right Eye Dark Part.png"), "skin", SOLID // 2),
        ("Face Mask.png", lay("Face Mask.png"), "towel", 8),
        ("Cream 2 Face mask.png", lay("Cream 2 Face mask.png"), "towel", 8),
    ]
    for k, (x, y, _r) in enumerate(pts.pimples, 1):
        items.append(("Pimple.png %d" % k, placed(res("Pimple.png"), x, y), "skin", SOLID))
        items.append(("Pimple-Dots'.png %d" % k, placed(res("Pimple-Dots'.png"), x, y), "skin", SOLID))
    for k, (x, y, _r) in enumerate(pts.drops, 1):
        items.append(("Water_Drop.png %d" % k, placed(res("Water_Drop.png"), x, y), "skin", SOLID))
    for name, (x, y, rot) in zip(pts.hair_files, pts.hairs):
        items.append((name, placed(res(name), x, y, rotation=rot), "towel", 8))
    for name, layer_img, rule, level in items:
        m = solid(layer_img, level)
        px = max(count(m), 1)
        if rule == "skin":
            off = count(minus(m, skin)) / px
            report.append("spa      %-26s off the skin %5.1f %%" % (name, 100 * off))
            if off > OFF_SKIN:
                faults.append(
                    "spa: %.1f %% of %s lies off the skin (limit %.0f %%)" % (100 * off, name, 100 * OFF_SKIN)
                )
        else:
            on = count(both(m, towel_m)) / px
            report.append("spa      %-26s on the towel %5.1f %%" % (name, 100 * on))
            if on > ON_TOWEL:
                faults.append(
                    "spa: %.1f %% of %s lies on the towel cap (limit %.1f %%)"
                    % (100 * on, name, 100 * ON_TOWEL)
                )
    if preview:
        shot = base.copy()
        for name, layer_img, _rule, _lv in items:
            if "Mask" not in name and "mask" not in name:
                shot.alpha_composite(layer_img)
        shot.convert("RGB").save(os.path.join(preview, "spa_faults.png"))
        skin.save(os.path.join(preview, "spa_skin.png"))
        for name in ("Face Mask.png", "Cream 2 Face mask.png"):
            shot = base.copy()
            shot.alpha_composite(lay(name))
            shot.convert("RGB").save(os.path.join(preview, "spa_" + name.replace(" ", "_")))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("resources")
    ap.add_argument("source")
    ap.add_argument("--preview", help="write the composed screens here")
    ap.add_argument("--verbose", action="store_true", help="print every figure")
    args = ap.parse_args()
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    res, pts = Res(args.resources), Points(args.source)
    report = []
    faults = check_spa(res, pts, args.preview, report)
    for screen in (makeup_screen(res, pts), dress_screen(res, pts)):
        faults += check_screen(res, screen, args.preview, report)
    faults += check_lashes_on_shadows(res, pts, report)
    if args.verbose:
        print("\n".join(report))
    for f in faults:
        print("FAIL " + f)
    print("layer check: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
