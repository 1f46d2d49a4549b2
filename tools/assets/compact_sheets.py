"""Before/after sheets of every screen, to judge the compacted images by eye at phone size.

    /usr/bin/python3 tools/assets/compact_sheets.py VANTARIS BEFORE AFTER OUT [--crop X,Y,W,H]

Plays the screenshot scripts (tests/*/screenshots.vts) in the headless driver twice, once on the resources
in BEFORE and once on those in AFTER, and writes OUT/<screen>.png: the two frames side by side at the size
a 390 x 520 CSS pixel frame has on a phone, and under them a crop (by default the girl's face on each
screen) at the phone's own pixels (pixel ratio 3: the 768 px frame shown 1170 px wide), with the
difference between the two ten times amplified beside it.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# start screen ("" for the launch), the script
SCRIPTS = [
    ("", "tests/menus/screenshots.vts"),
    ("spa", "tests/spa/screenshots.vts"),
    ("makeup", "tests/makeup/screenshots.vts"),
    ("dressup", "tests/dressup/screenshots.vts"),
    ("levels", "tests/photo/screenshots.vts"),
]
PHONE = (390, 520)
RATIO = 1170 / 768
# Where each screen's girl has her face (768 x 1024 frame), for the crop; others get the frame's middle.
FACES = {
    "loading_screen": (8, 642, 240, 240),
    "main_menu": (151, 392, 280, 280),
    "main_menu_settings": (151, 392, 280, 280),
    "spa_start": (199, 191, 380, 380),
    "spa_face_mask": (199, 191, 380, 380),
    "spa_cucumbers": (199, 191, 380, 380),
    "spa_finished": (199, 191, 380, 380),
    "makeup_start": (194, 191, 380, 380),
    "makeup_lens_panel": (194, 191, 380, 380),
    "makeup_made_up": (194, 191, 380, 380),
    "dressup_start": (290, 42, 220, 220),
    "dressup_dress_panel": (290, 42, 220, 220),
    "dressup_dressed": (290, 42, 220, 220),
    "photo_view": (290, 42, 220, 220),
    "photo_view_background": (290, 42, 220, 220),
    "photo_popup": (302, 103, 160, 160),
    "rate_us_popup": (309, 458, 160, 160),
}
DEFAULT_CROP = (234, 362, 300, 300)


def shoot(vantaris, resources, into):
    for start, script in SCRIPTS:
        with tempfile.TemporaryDirectory() as data:
            os.makedirs(os.path.join(into, "docs", "screenshots"), exist_ok=True)
            cmd = [
                vantaris,
                "--headless",
                "--resources",
                resources,
                "--data-dir",
                data,
                "--trace",
                os.devnull,
            ]
            if start:
                cmd += ["--start", start]
            cmd += ["--script", os.path.join(ROOT, script)]
            subprocess.run(cmd, cwd=into, check=True, stdout=subprocess.DEVNULL)
    shots = os.path.join(into, "docs", "screenshots")
    return {n[:-4]: os.path.join(shots, n) for n in sorted(os.listdir(shots))}


def sheet(name, before, after):
    a = Image.open(before).convert("RGB")
    b = Image.open(after).convert("RGB")
    x, y, w, h = FACES.get(name, DEFAULT_CROP)
    cw, ch = int(w * RATIO), int(h * RATIO)
    crop_a = a.crop((x, y, x + w, y + h)).resize((cw, ch), Image.BICUBIC)
    crop_b = b.crop((x, y, x + w, y + h)).resize((cw, ch), Image.BICUBIC)
    diff = np.abs(np.asarray(crop_a, np.int16) - np.asarray(crop_b, np.int16)) * 10
    crop_d = Image.fromarray(np.clip(diff, 0, 255).astype(np.uint8))
    width = max(2 * PHONE[0] + 30, 3 * cw + 40)
    out = Image.new("RGB", (width, 30 + PHONE[1] + 30 + ch + 10), (40, 40, 48))
    d = ImageDraw.Draw(out)
    d.text((10, 8), "%s: before | after (phone size)" % name, fill=(240, 240, 240))
    out.paste(a.resize(PHONE, Image.LANCZOS), (10, 30))
    out.paste(b.resize(PHONE, Image.LANCZOS), (20 + PHONE[0], 30))
    y0 = 30 + PHONE[1] + 8
    d.text((10, y0 - 2), "crop at the phone's pixels: before | after | difference x10", fill=(240, 240, 240))
    for i, im in enumerate((crop_a, crop_b, crop_d)):
        out.paste(im, (10 + i * (cw + 10), y0 + 14))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vantaris")
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("out")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as ta, tempfile.TemporaryDirectory() as tb:
        shots_a = shoot(os.path.abspath(args.vantaris), os.path.abspath(args.before), ta)
        shots_b = shoot(os.path.abspath(args.vantaris), os.path.abspath(args.after), tb)
        for name in shots_a:
            if name in shots_b:
                sheet(name, shots_a[name], shots_b[name]).save(os.path.join(args.out, name + ".png"))
                print(name)


if __name__ == "__main__":
    sys.exit(main())
