#!/usr/bin/python3
"""Before / after figures of the sounds, for review (docs/art/before_after_sounds.png).

    /usr/bin/python3 tools/assets/sound_sheet.py REV [OUT_DIR]

REV is the git revision whose resources/ are "before"; "after" is the working
tree's resources/.  Both are measured with the sound check's own routines: what
the recogniser hears of each praise among the 18 phrases, the loudness of every
sound but the music, and the music's similarity with itself (each moment
against every other: a stretch played again is a bright line beside the
diagonal).
"""
import os
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_sounds as C  # noqa: E402
import sounds  # noqa: E402
from before_after import FONT, ROOT, old_resources  # noqa: E402

WIDTH, SIM = 1400, 600


def measure(folder, tmp):
    gram = os.path.join(tmp, "praise.gram")
    C.grammar(gram)
    heard = {name: C.recognise(os.path.join(folder, name), tmp, gram) for name in sounds.VOICE_PHRASES}
    levels = {}
    for name in sounds.ONE_SHOTS + sounds.LOOPS:
        x, rate = C.decode(os.path.join(folder, name), tmp)
        levels[name] = C.loudness(x, rate, circular=name in sounds.LOOPS)
    x, rate = C.decode(os.path.join(folder, sounds.MUSIC), tmp)
    f, hop = C.band_features(x, rate)
    return (
        heard,
        levels,
        C.loudness(x, rate, circular=True),
        f @ f.T,
        len(x) / rate,
        C.self_similarity(x, rate),
    )


def similarity_image(sim, seconds, size):
    """The similarity matrix on one scale of seconds (the longer piece fills
    `size`), cosine 0.3 black to 1 white."""
    v = np.clip((sim - 0.3) / 0.7, 0, 1)
    img = Image.fromarray((v * 255).astype(np.uint8), "L").convert("RGB")
    side = int(size * seconds)
    return img.resize((side, side), Image.NEAREST)


def main():
    rev = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "art")
    with tempfile.TemporaryDirectory() as tmp:
        before = measure(old_resources(rev, tmp), tmp)
        after = measure(os.path.join(ROOT, "resources"), tmp)
    font, big = ImageFont.truetype(FONT, 18), ImageFont.truetype(FONT, 24)
    names = sounds.ONE_SHOTS + sounds.LOOPS
    row = 26
    height = 60 + 40 + len(sounds.VOICE_PHRASES) * row + 60 + len(names) * row + 80 + SIM + 80
    sheet = Image.new("RGB", (WIDTH, height), (250, 247, 242))
    d = ImageDraw.Draw(sheet)
    d.text(
        (20, 15),
        "Sounds before (%s) and after: the sound check's own measures" % rev,
        fill=(40, 30, 50),
        font=big,
    )
    y = 70
    d.text((20, y), "Each praise as pocketsphinx hears it among the 18 phrases", fill=(40, 30, 50), font=big)
    y += 40
    for name, phrase in sounds.VOICE_PHRASES.items():
        for col, (heard, _, _, _, _, _) in ((0, before), (1, after)):
            ok = heard[name] == phrase
            d.text(
                (20 + col * 660, y),
                "%-16s %s  heard %r" % (name, "before" if col == 0 else "after", heard[name]),
                fill=(30, 120, 60) if ok else (190, 40, 40),
                font=font,
            )
        y += row
    y += 20
    lo, hi = -30.0, -8.0
    x0, x1 = 300, WIDTH - 40

    def at(v):
        return x0 + (min(hi, max(lo, v)) - lo) / (hi - lo) * (x1 - x0)

    d.text(
        (20, y),
        "Loudness, LUFS (BS.1770, gated): grey before, plum after; the band: the after's 4 LU allowed",
        fill=(40, 30, 50),
        font=big,
    )
    y += 40
    after_levels = after[1]
    top = max(after_levels.values())
    d.rectangle((at(top - C.MAX_SPREAD_LU), y, at(top), y + len(names) * row), fill=(232, 224, 240))
    for v in range(int(lo), int(hi) + 1, 2):
        d.line((at(v), y, at(v), y + len(names) * row), fill=(215, 210, 205))
        d.text((at(v) - 12, y + len(names) * row + 2), "%d" % v, fill=(90, 80, 90), font=font)
    for name in names:
        d.text((20, y + 3), name, fill=(40, 30, 50), font=font)
        d.rectangle((x0, y + 4, at(before[1][name]), y + 11), fill=(160, 160, 160))
        d.rectangle((x0, y + 13, at(after_levels[name]), y + 21), fill=(120, 60, 140))
        y += row
    y += 40
    d.text(
        (20, y),
        "Music: every moment against every other (bright: alike); a line beside the diagonal is a repeat",
        fill=(40, 30, 50),
        font=big,
    )
    y += 40
    scale = SIM / max(before[4], after[4])
    for col, m in ((0, before), (1, after)):
        img = similarity_image(m[3], m[4], scale)
        x = 20 + col * (SIM + 60)
        sheet.paste(img, (x, y))
        whole, lag, stretch, (start, slag) = m[5]
        d.text(
            (x, y + SIM + 8),
            "%s: %.0f s, %.1f LUFS; best 8 s match %.2f (%.0f s lag), whole %.2f"
            % ("before" if col == 0 else "after", m[4], m[2], stretch, slag, whole),
            fill=(40, 30, 50),
            font=font,
        )
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "before_after_sounds.png")
    sheet.save(path, optimize=True)
    print("wrote", path)


if __name__ == "__main__":
    main()
