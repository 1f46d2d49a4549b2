"""Each image of the game in its smallest good form, the same file for every platform's build.

    /usr/bin/python3 tools/assets/compact.py [--report] [--dry-run] FILE.png...

Each FILE must be as drawn (generate.py --lossless writes them so): the measures compare with it.

generate.py draws an image and saves it losslessly; this then stores it in the fewest bytes that still
look like the drawing to a parent holding the phone. Two forms are tried:

- quantised: Debian's pngquant to a palette of at most 256 colours with their alpha (Floyd-Steinberg
  dithering, which is a fixed error diffusion: no randomness; one thread, so every machine picks the same
  palette), then zopflipng;
- lossless: the drawing's own pixels, zopflipng.

The quantised form is kept only where every measure below holds (`passes`); otherwise the drawing stays
exact. The measures look at what a player sees: each pixel as it shows on the screen (its colour times its
alpha), weighted by how visible it is, so the colour of an invisible pixel counts for nothing.

- `worst`: the 99.9th percentile of the per-pixel error (the largest difference in a premultiplied
  channel or the alpha, 0 - 255) over the visible pixels: a few pixels of a rare colour (an eye's light, a
  lip line) moved to another colour show here when the averages hide them;
- `max`: the largest per-pixel error: at most a quarter of the range, so no small thing loses its colour
  (a lost light in an eye is a handful of pixels, under the percentile's reach);
- `psnr`: over the visible pixels, premultiplied, in dB;
- `ssim`: the structural similarity of the luminance composed on grey, 7 x 7 windows, weighted by alpha:
  banding in a soft gradient (a cheek, a sky, a shadow) lowers it;
- `opaque`: an image without a see-through pixel stays so, and one with them keeps them (the engine
  draws a wholly opaque image without blending).

The engine reads no image's pixels for the game's rules (hit tests use the nodes' boxes, the spa's masks
their opacity), so nothing else needs its alpha exact.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

# The floors a quantised image must reach (see the module's text; chosen on before/after sheets of every
# screen at phone size, compact_sheets.py, and on the park's sky, which bands visibly at 64 colours).
WORST_MAX = 16.0
MAX_MAX = 64.0
PSNR_MIN = 45.0
SSIM_MIN = 0.99

QUANTISE = ["pngquant", "--speed", "1", "--strip", "--force"]
COLOURS = (256, 128, 64)
ZOPFLI = ["zopflipng", "-y"]
ENV = dict(os.environ, OMP_NUM_THREADS="1")


def rgba(path):
    with Image.open(path) as im:
        return np.asarray(im.convert("RGBA"), dtype=np.float64)


def _box(x, r=3):
    """Mean over (2r+1)^2 windows (valid part only), by summed-area tables."""
    c = np.cumsum(np.cumsum(np.pad(x, ((1, 0), (1, 0))), axis=0), axis=1)
    k = 2 * r + 1
    return (c[k:, k:] - c[:-k, k:] - c[k:, :-k] + c[:-k, :-k]) / (k * k)


def ssim(x, y, w):
    """Mean structural similarity of two luminance images (0 - 255), weighted by w over 7 x 7 windows."""
    if min(x.shape) < 7:
        return 1.0 if np.array_equal(x, y) else 1.0 - float(np.abs(x - y).mean()) / 255
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mx, my = _box(x), _box(y)
    vx = _box(x * x) - mx * mx
    vy = _box(y * y) - my * my
    cxy = _box(x * y) - mx * my
    s = ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    ww = _box(w)
    total = ww.sum()
    return float((s * ww).sum() / total) if total > 0 else 1.0


def measures(a, b):
    """How far image b (H x W x 4, 0 - 255) is from image a, as a player sees them."""
    aa, ab = a[..., 3:] / 255, b[..., 3:] / 255
    pa = np.concatenate([a[..., :3] * aa, a[..., 3:]], axis=2)
    pb = np.concatenate([b[..., :3] * ab, b[..., 3:]], axis=2)
    w = np.maximum(aa, ab)[..., 0]
    visible = w > 0
    err = np.abs(pa - pb).max(axis=2)[visible]
    if err.size == 0:
        return {"worst": 0.0, "max": 0.0, "psnr": 99.0, "ssim": 1.0, "opaque": True}
    mse = float((np.abs(pa - pb)[visible] ** 2).mean())
    luma = np.array([0.299, 0.587, 0.114])
    la = pa[..., :3] @ luma + (1 - aa[..., 0]) * 128
    lb = pb[..., :3] @ luma + (1 - ab[..., 0]) * 128
    return {
        "worst": float(np.percentile(err, 99.9)),
        "max": float(err.max()),
        "psnr": 99.0 if mse == 0 else float(10 * np.log10(255 * 255 / mse)),
        "ssim": ssim(la, lb, w),
        "opaque": bool((a[..., 3] == 255).all() == (b[..., 3] == 255).all()),
    }


def passes(m):
    return (
        m["opaque"]
        and m["worst"] <= WORST_MAX
        and m["max"] <= MAX_MAX
        and m["psnr"] >= PSNR_MIN
        and m["ssim"] >= SSIM_MIN
    )


def _zopfli(src, dst):
    done = subprocess.run(ZOPFLI + [src, dst], check=True, capture_output=True, text=True)
    if "Result size" not in done.stdout:  # it exits with 0 on a bad option too
        raise SystemExit("compact.py: zopflipng failed on %s: %s" % (src, done.stdout + done.stderr))
    if not os.path.exists(dst):  # it writes nothing when it cannot do better
        shutil.copyfile(src, dst)


def compact(path, dry_run=False):
    """Rewrites the lossless PNG at path in its smallest good form; returns what it chose and why."""
    before = os.path.getsize(path)
    drawn = rgba(path)
    with tempfile.TemporaryDirectory() as tmp:
        # The fewest colours that still pass: a flat drawing needs fewer, a soft one all 256.
        best, best_m, best_colours, first_m = None, None, 0, None
        for colours in COLOURS:
            quant = os.path.join(tmp, "q%d.png" % colours)
            subprocess.run(
                QUANTISE + [str(colours), "--output", quant, path],
                check=True,
                env=ENV,
                stdout=subprocess.DEVNULL,
            )
            m = measures(drawn, rgba(quant))
            first_m = first_m or m
            if not passes(m):
                break
            if best is None or os.path.getsize(quant) < os.path.getsize(best):
                best, best_m, best_colours = quant, m, colours
        m = best_m or first_m
        if dry_run:  # the figures only, before zopflipng
            return {
                "name": os.path.basename(path),
                "form": "palette" if best else "exact",
                "colours": best_colours,
                "before": before,
                "after": os.path.getsize(best) if best else before,
                **m,
            }
        forms = []
        if best:
            _zopfli(best, os.path.join(tmp, "qz.png"))
            forms.append(("palette", os.path.join(tmp, "qz.png"), best))
        # The drawing's own pixels win where they are as small (tiny images), or where nothing passed.
        if not best or os.path.getsize(best) > 0.7 * before:
            _zopfli(path, os.path.join(tmp, "xz.png"))
            forms.append(("exact", os.path.join(tmp, "xz.png"), path))
            forms.append(("exact", path, path))
        form, chosen, pixels_of = min(forms, key=lambda f: (os.path.getsize(f[1]), f[0] != "exact"))
        if not np.array_equal(rgba(chosen), rgba(pixels_of)):
            raise SystemExit("compact.py: zopflipng changed the pixels of %s" % path)
        colours = best_colours if form == "palette" else 0
        if form == "exact":
            m = measures(drawn, drawn)
        after = os.path.getsize(chosen)
        if chosen != path:
            shutil.copyfile(chosen, path)
    return {
        "name": os.path.basename(path),
        "form": form,
        "colours": colours,
        "before": before,
        "after": after,
        **m,
    }


def report_line(r):
    return "%-40s %-7s %3d %8d -> %8d  worst %5.1f max %5.1f psnr %5.1f ssim %.4f%s" % (
        r["name"],
        r["form"],
        r["colours"],
        r["before"],
        r["after"],
        r["worst"],
        r["max"],
        r["psnr"],
        r["ssim"],
        "" if r["opaque"] else " no longer opaque",
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files", nargs="+")
    ap.add_argument("--report", action="store_true", help="print every image's figures")
    ap.add_argument("--dry-run", action="store_true", help="measure only, write nothing")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    from concurrent.futures import ProcessPoolExecutor

    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(compact, args.files, [args.dry_run] * len(args.files)))
    if args.report:
        for r in results:
            print(report_line(r))
    before = sum(r["before"] for r in results)
    after = sum(r["after"] for r in results)
    kept = sum(r["form"] == "palette" for r in results)
    print("%d images, %d quantised: %.2f MB -> %.2f MB" % (len(results), kept, before / 1e6, after / 1e6))


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
