#!/usr/bin/python3
"""Before / after crops of the art's faults, for review (docs/art/before_after_*.png).

    /usr/bin/python3 tools/assets/before_after.py REV [OUT_DIR]

REV is the git revision whose resources/ are "before"; "after" is the working
tree's resources/.  Both are composed with the layer check's own routines, at
the design points the screens use, so each crop shows the girl as the game does.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layer_check as L  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def old_resources(rev, folder):
    """resources/ of revision rev, written into folder (git archive, no shell)."""
    tar = subprocess.run(
        ["git", "-C", ROOT, "archive", "--format=tar", rev, "resources"], check=True, capture_output=True
    ).stdout
    subprocess.run(["tar", "-x", "-C", folder], input=tar, check=True)
    return os.path.join(folder, "resources")


def compose(res, pts, screen, items, extra=(), under=False):
    """A screen's base girl with the items (family file names) on it; extra: (image, x, y, sy),
    over her, or under=True: in place of the screen's background."""
    if screen == "dress":
        t = pts.dress
        base = list(L.DRESS_BASE)
        families = [
            "Shoe %d_use.png",
            "Dress %d_Use.png",
            "Neckless-%d_Use.png",
            "Hair-%d_Use.png",
            "Earing-%d_Use.png",
            "Braclate %d_Use.png",
        ]
    else:
        t = pts.makeup
        base = ["makeup_I-Pad-Size.png", "Eye-White-Part.png", "Eye-Ball.png", "makeup_Character.png"]
        families = [
            "Eye Shadow %d_Use.png",
            "Eye Lash %d_Use.png",
            "Neckless %d_Use.png",
            "Earing %d_Use.png",
            "makeupHair %d_Use.png",
            "Lips %d_Use.png",
            "Blusher %d_Use.png",
        ]
    layers = [L.placed(res(n), *t[n]) for n in base]
    if under:
        layers = [L.placed(res(image), x, y, 1.0, sy) for image, x, y, sy in extra] + layers[1:]
        extra = ()
    for pattern in families:
        name = next(
            (i for i in items if L.re.match("^" + L.re.escape(pattern).replace("%d", r"\d+") + "$", i)), None
        )
        if name:
            layers.append(L.placed(res(name), *pts.of(t, pattern)))
    for image, x, y, sy in extra:
        layers.append(L.placed(res(image), x, y, 1.0, sy))
    return L.stack(layers).convert("RGB")


def spa(res, pts, masks=False):
    t = pts.spa
    names = [
        "spa_I Pad Size.png",
        "Eye White part.png",
        "Left Eye Balla.png",
        "Right Eye Ball.png",
        "spa_character.png",
        "Towel.png",
        "Lips.png",
        "Face-Dirty-Mask.png",
    ]
    layers = [L.placed(res(n), *t[n]) for n in names]
    if masks:
        layers.append(L.placed(res("Face Mask.png"), *t["Face Mask.png"]))
    else:
        for x, y, _r in pts.pimples:
            layers.append(L.placed(res("Pimple.png"), x, y))
        for x, y, _r in pts.drops:
            layers.append(L.placed(res("Water_Drop.png"), x, y))
    return L.stack(layers).convert("RGB")


def row(images, h):
    ims = [im.resize((max(1, round(im.width * h / im.height)), h), Image.LANCZOS) for im in images]
    out = Image.new("RGB", (sum(im.width for im in ims) + 6 * (len(ims) - 1), h), (255, 255, 255))
    x = 0
    for im in ims:
        out.paste(im, (x, 0))
        x += im.width + 6
    return out


def card(images, bg=(236, 230, 240)):
    """Transparent images on one light background each."""
    out = []
    for im in images:
        c = Image.new("RGBA", im.size, bg + (255,))
        c.alpha_composite(im.convert("RGBA"))
        out.append(c.convert("RGB"))
    return out


def sheet(title, before, after, path):
    font = ImageFont.truetype(FONT, 22)
    w = max(before.width + 120, after.width + 120, round(font.getlength(title)) + 20)
    h = before.height + after.height + 90
    out = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(out)
    d.text((10, 8), title, fill=(40, 30, 50), font=font)
    d.text((10, 40 + before.height // 2), "before", fill=(160, 40, 60), font=font)
    d.text((10, 70 + before.height + after.height // 2), "after", fill=(40, 120, 60), font=font)
    out.paste(before, (110, 40))
    out.paste(after, (110, 70 + before.height))
    out.save(path, optimize=True)


def crops(res, pts):
    """{name: (title, picture)} of one set of resources."""
    out = {}
    start = [
        "Shoe 3_use.png",
        "Dress 4_Use.png",
        "Neckless-8_Use.png",
        "Hair-8_Use.png",
        "Earing-4_Use.png",
        "Braclate 10_Use.png",
    ]
    body = [
        compose(res, pts, "dress", start).crop((290, 20, 510, 1000)),
        compose(res, pts, "dress", ["Dress 5_Use.png", "Hair-8_Use.png"]).crop((290, 20, 510, 1000)),
    ]
    out["1_dressup_body"] = ("1. Dress-up girl: shaped limbs, hands, feet, an outlined neck", row(body, 640))
    feet = [
        compose(res, pts, "dress", ["Shoe %d_use.png" % n]).crop((340, 790, 452, 900)) for n in range(1, 11)
    ]
    thumbs = card([res("Shoe_panel_%d.png" % n) for n in (1, 4, 6, 9)])
    out["2_shoes"] = ("2. Shoes 1-10 on her feet, and panel thumbnails 1, 4, 6, 9", row(feet + thumbs, 150))
    eyes = [
        compose(res, pts, "makeup", ["Eye Shadow %d_Use.png" % n, "Eye Lash 1_Use.png"]).crop(
            (190, 260, 360, 400)
        )
        for n in range(1, 11)
    ]
    out["3_eye_shadow"] = ("3. Eye shadows 1-10 on the lid (with lashes 1)", row(eyes, 120))
    out["5_spa"] = (
        "5. Spa: pimples and drops under the towel cap; the mask's top edge",
        row([spa(res, pts).crop((120, 0, 640, 600)), spa(res, pts, True).crop((120, 0, 640, 600))], 460),
    )
    necks = [
        compose(
            res,
            pts,
            "makeup",
            ["Neckless %d_Use.png" % n],
            [("Bottom-Penall.png", 384, 20.579, 1.0), ("Bottom-Penall.png", 384, 159.579, 1.0)],
        ).crop((220, 560, 520, 860))
        for n in (2, 5, 8, 1)
    ]
    dress_necks = [
        compose(res, pts, "dress", ["Neckless-%d_Use.png" % n, "Dress 4_Use.png"]).crop((350, 150, 442, 240))
        for n in (2, 5, 8)
    ]
    out["6_necklaces"] = (
        "6. Necklaces 2, 5, 8 (bib) and 1 over the makeup panel; 2, 5, 8 in the dress-up",
        row(necks + dress_necks, 240),
    )
    out["8_menu_girl"] = (
        "8. The menu girl (Character-1, Character-2)",
        row(card([res("Character-1.png"), res("Character-2.png")], (255, 220, 235)), 480),
    )
    side = ("Side-Penal.png",) + pts.side_makeup
    hair = [
        compose(res, pts, "dress", ["Hair-3_Use.png"]).crop((340, 40, 460, 170)),
        compose(res, pts, "makeup", ["makeupHair 3_Use.png"]).crop((80, 40, 760, 760)),
        compose(res, pts, "makeup", ["makeupHair 10_Use.png"], [side]).crop((80, 40, 760, 760)),
    ]
    out["9_hair"] = (
        "9. Hair 3 by the right eye (dress-up, makeup); hair 10 and the open side panel",
        row(hair, 360),
    )
    fams = []
    for pattern in (
        "Braclate %d_Penal.png",
        "Blusher %d_Penal.png",
        "Lip %d_Penal.png",
        "Eye Lash %d_Penal.png",
        "Shoe_panel_%d.png",
    ):
        fams.append(row(card([res(pattern % n) for n in range(1, 11)]), 80))
    wide = max(f.width for f in fams)
    stacked = Image.new("RGB", (wide, sum(f.height + 6 for f in fams)), (255, 255, 255))
    y = 0
    for f in fams:
        stacked.paste(f, (0, y))
        y += f.height + 6
    out["10_families"] = (
        "10. Ten items a family: bracelets, blushes, lips, lashes, shoes (panel thumbnails)",
        stacked,
    )
    girls = card(
        [res("girl3.png"), res("boy3.png"), res("Character-1.png"), res("Cloud-1.png")], (160, 210, 250)
    )
    girls += [
        spa(res, pts).crop((120, 0, 640, 700)),
        compose(
            res,
            pts,
            "makeup",
            [
                "Eye Shadow 1_Use.png",
                "Eye Lash 4_Use.png",
                "makeupHair 4_Use.png",
                "Lips 1_Use.png",
                "Blusher 1_Use.png",
            ],
        ).crop((60, 60, 700, 900)),
        compose(res, pts, "dress", start).crop((290, 20, 510, 1000)),
    ]
    out["11_one_girl"] = (
        "11. Loading kids and Cloud-1, menu, spa, makeup and dress-up girls",
        row(girls, 300),
    )
    # The second pass: accessories a child can see, one child with real hair, the makeup's details,
    # the furnished screens and the photo backgrounds.
    acc = [
        compose(
            res,
            pts,
            "dress",
            [
                "Dress 4_Use.png",
                "Hair-%d_Use.png" % h,
                "Earing-%d_Use.png" % e,
                "Neckless-%d_Use.png" % k,
                "Braclate %d_Use.png" % b,
            ],
        ).crop((200, 0, 600, 560))
        for h, e, k, b in ((8, 2, 2, 10), (1, 3, 9, 3), (6, 10, 5, 7))
    ]
    out["p2_1_accessories"] = (
        "Earrings, necklaces and bracelets on the dress-up girl (the smallest of each before)",
        row(acc, 420),
    )
    hairs = [
        compose(res, pts, "dress", ["Hair-%d_Use.png" % n, "Earing-4_Use.png"]).crop((226, 0, 566, 420))
        for n in range(1, 11)
    ]
    out["p2_2_hair"] = ("Hair 1-10 on the dress-up girl, with earrings 4", row(hairs, 200))
    girl = [
        compose(res, pts, "dress", start).crop((180, 0, 612, 1000)),
        compose(res, pts, "makeup", ["makeupHair 4_Use.png", "Earing 3_Use.png"]).crop((60, 40, 700, 1000)),
    ]
    out["p2_3_one_girl"] = ("The dress-up girl and the makeup portrait: one child", row(girl, 500))
    lashes = [
        compose(res, pts, "makeup", ["Eye Shadow %d_Use.png" % sh, "Eye Lash %d_Use.png" % la]).crop(
            (170, 250, 560, 440)
        )
        for sh, la in ((1, 10), (8, 5), (3, 9), (4, 10))
    ]
    tabs = compose(
        res,
        pts,
        "makeup",
        [],
        [
            ("Bottom-Penall.png", 384, 20.579, 1.0),
            ("Bottom-Penall.png", 384, 159.579, 1.0),
            ("Lence-Tool-Penal.png", 150, 190, 1.0),
            ("Eye-Lash-Tool-Penal.png", 370, 230, 1.0),
            ("Eye-Shadow-Tool.png", 650, 200, 1.0),
        ],
    ).crop((0, 700, 768, 1024))
    out["p2_4_makeup_details"] = (
        "Lashes 10, 5, 9, 10 on shadows 1, 8, 3, 4; the bottom tabs and panels",
        row(lashes + [tabs], 190),
    )
    screens = card(
        [res(n) for n in ("Dress_I Pad Size.png", "rate_popup.png", "Penal.png", "Bottom-Penall.png")]
    )
    out["p2_5_furnished"] = (
        "The wardrobe, the rate-us board, the spa shelf and the makeup panel",
        row(screens[:2], 360),
    )
    photos = [
        compose(res, pts, "dress", start, [("Background-%d.png" % n, 384, 512, 1.0)], under=True).resize(
            (307, 410)
        )
        for n in range(1, 6)
    ]
    out["p2_6_photo"] = ("The five photo backgrounds with the girl on them", row(photos, 410))
    return out


def main():
    rev = sys.argv[1] if len(sys.argv) > 1 else "HEAD"
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "art")
    os.makedirs(out_dir, exist_ok=True)
    pts = L.Points(ROOT)
    with tempfile.TemporaryDirectory() as tmp:
        before = crops(L.Res(old_resources(rev, tmp)), pts)
        after = crops(L.Res(os.path.join(ROOT, "resources")), pts)
    for name, (title, pic) in after.items():
        sheet(title, before[name][1], pic, os.path.join(out_dir, "before_after_%s.png" % name))
    print("wrote %d before / after crops into %s" % (len(after), out_dir))


if __name__ == "__main__":
    main()
