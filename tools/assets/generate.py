#!/usr/bin/python3
"""Builds every asset of the game into resources/ and the contact sheet.

    /usr/bin/python3 tools/assets/generate.py [--only SUBSTRING] [--no-sound]

Run from anywhere; paths are taken relative to the repository.  The output is
reproducible: the same tools give byte-identical images and lists.

Each image is drawn and saved without loss, and at the end stored in its
smallest good form (compact.py: a palette where it looks the same, its own
pixels where it would not); --lossless leaves them as drawn.
"""
import argparse
import os
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import catalog  # noqa: E402
import registry  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "resources")
SHEET = os.path.join(ROOT, "docs", "contact_sheet.png")

# The game's text font: Open Sans Condensed Light (Apache License 2.0), plain
# print letters a child reads, narrow enough that the description screen's
# longest line (45 pt, never scaled) fits its board on the 768 px window.
FONT_PACKAGE = "fonts-open-sans"
FONT_FILE = "/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf"
# The package's copyright file names the licence; the licence's own text goes
# with the font too, as the licence asks.
FONT_LICENCE = ["/usr/share/doc/fonts-open-sans/copyright", "/usr/share/common-licenses/Apache-2.0"]


def load_art():
    # Importing the art modules fills registry.BUILDERS.
    import art_ui  # noqa: F401
    import art_scenes  # noqa: F401
    import art_girl  # noqa: F401
    import art_items  # noqa: F401
    import art_spa  # noqa: F401
    import description_board  # noqa: F401


def save_png(img, path):
    img.save(path, format="PNG", optimize=True)


def build_one(name):
    load_art()
    fn = registry.BUILDERS[name]
    img = fn(name)
    save_png(img, os.path.join(OUT, name))
    return name, img.size


def build_images(names, jobs):
    missing = [n for n in names if n not in registry.BUILDERS]
    if missing:
        raise SystemExit("no builder for: " + ", ".join(missing))
    sizes = {}
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for name, size in pool.map(build_one, names, chunksize=4):
            sizes[name] = size
    return sizes


def compact_images(names, jobs):
    import compact

    paths = [os.path.join(OUT, n) for n in names]
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(compact.compact, paths, chunksize=4))
    before = sum(r["before"] for r in results)
    after = sum(r["after"] for r in results)
    kept = sum(r["form"] == "palette" for r in results)
    print(
        "compacted %d images (%d as palettes): %.2f MB -> %.2f MB"
        % (len(results), kept, before / 1e6, after / 1e6)
    )


def copy_font():
    os.makedirs(os.path.join(OUT, "fonts"), exist_ok=True)
    if not os.path.exists(FONT_FILE):
        raise SystemExit("install the Debian package %s first" % FONT_PACKAGE)
    shutil.copyfile(FONT_FILE, os.path.join(OUT, "fonts", "Marker Felt.ttf"))
    texts = []
    for path in FONT_LICENCE:
        with open(path, "rb") as f:
            texts.append(f.read())
    with open(os.path.join(OUT, "fonts", "Marker Felt.LICENSE.txt"), "wb") as out:
        out.write(b"\n".join(texts))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", help="build only names containing this text")
    ap.add_argument("--no-sound", action="store_true")
    ap.add_argument("--no-sheet", action="store_true")
    ap.add_argument("--lossless", action="store_true", help="keep the images as drawn")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    os.makedirs(OUT, exist_ok=True)
    load_art()
    names = catalog.image_names()
    if args.only:
        names = [n for n in names if args.only in n]
    build_images(names, args.jobs)

    if not args.only:
        import icon

        icon.main()
        import particles

        particles.build_all(OUT)
        copy_font()
        if not args.no_sound:
            import sounds

            sounds.build_all(OUT)
    # Last, once the icon has been cut from the menu girl as drawn.
    if not args.lossless:
        compact_images(names, args.jobs)
    if not args.only:
        if not args.no_sheet:
            import contact_sheet

            contact_sheet.build(OUT, catalog.image_names(), SHEET)
    print("built %d images into %s" % (len(names), OUT))


if __name__ == "__main__":
    main()
