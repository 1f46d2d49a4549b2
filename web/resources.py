"""The resources as the browser build packs them: the same files as the native program's. The generator
already stores each image in its smallest good form (tools/assets/compact.py: a palette where it looks
the same, zopflipng); each PNG is still tried with Debian's optipng -o2 without loss, which keeps the
smaller of the two, so an image put in by hand is packed small as well.

    /usr/bin/python3 web/resources.py SRC DST

Copies SRC (resources/) into DST. Each recompressed PNG is checked to decode to the very pixels of its
source (the engine reads every PNG as RGBA, whatever form it is stored in) and kept in DST/../.png-cache
by the source's hash, so a rebuild only recompresses what changed. Files gone from SRC go from DST.
VANTARIS_JOBS=N runs at most N optipng at once (default 6).
"""
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image


def same_pixels(a, b):
    with Image.open(a) as x, Image.open(b) as y:
        return x.size == y.size and x.convert("RGBA").tobytes() == y.convert("RGBA").tobytes()


def optimised(src, cache):
    with open(src, "rb") as f:
        key = hashlib.sha256(f.read()).hexdigest()
    kept = os.path.join(cache, key + ".png")
    if os.path.exists(kept):
        return kept
    # Two sources of the same content may be at it at once: each writes a file of its own.
    fd, tmp = tempfile.mkstemp(suffix=".png", dir=cache)
    os.close(fd)
    os.remove(tmp)  # optipng writes a new file and will not overwrite one
    subprocess.run(["optipng", "-quiet", "-o2", "-out", tmp, src], check=True)
    if not same_pixels(src, tmp):
        os.remove(tmp)
        raise SystemExit("resources.py: optipng changed the pixels of %s" % src)
    # The smaller of the two: a file optipng cannot shrink stays as it was.
    if os.path.getsize(tmp) >= os.path.getsize(src):
        shutil.copyfile(src, tmp)
    os.replace(tmp, kept)
    return kept


def copy_if_changed(src, dst):
    if os.path.exists(dst) and os.path.getsize(dst) == os.path.getsize(src):
        with open(src, "rb") as a, open(dst, "rb") as b:
            if a.read() == b.read():
                return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst + ".tmp")
    os.replace(dst + ".tmp", dst)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: resources.py SRC DST")
    src, dst = (os.path.abspath(p) for p in sys.argv[1:])
    cache = os.path.join(os.path.dirname(dst), ".png-cache")
    os.makedirs(cache, exist_ok=True)
    wanted = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            wanted.append(os.path.relpath(os.path.join(folder, name), src))
    jobs = int(os.environ.get("VANTARIS_JOBS", "6"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        pngs = {
            rel: pool.submit(optimised, os.path.join(src, rel), cache)
            for rel in wanted
            if rel.endswith(".png")
        }
        for rel in wanted:
            copy_if_changed(
                pngs[rel].result() if rel in pngs else os.path.join(src, rel), os.path.join(dst, rel)
            )
    keep = set(wanted)
    for folder, _, files in os.walk(dst):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), dst)
            if rel not in keep:
                os.remove(os.path.join(folder, name))
    before = sum(os.path.getsize(os.path.join(src, r)) for r in wanted if r.endswith(".png"))
    after = sum(os.path.getsize(os.path.join(dst, r)) for r in wanted if r.endswith(".png"))
    print(
        "resources for the browser: %d files, PNGs %.2f MB -> %.2f MB"
        % (len(wanted), before / 1e6, after / 1e6)
    )


if __name__ == "__main__":
    main()
