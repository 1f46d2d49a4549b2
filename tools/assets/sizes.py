"""What the resources weigh: per kind, raw and as one pack compressed the way the site serves it.

    /usr/bin/python3 tools/assets/sizes.py FOLDER [FOLDER...]

For each folder (e.g. a revision's resources beside the working tree's): bytes per kind (png, mp3, the
rest), the total, and the files laid end to end in name order (as a pack holds them) compressed with
gzip -9 and brotli at quality 11, as web/site.py writes them beside each file; then the twenty largest
files of the last folder, with their size in the first.
"""
import gzip
import os
import sys

import brotli


def files(folder):
    out = {}
    for d, _, names in os.walk(folder):
        for n in sorted(names):
            path = os.path.join(d, n)
            out[os.path.relpath(path, folder)] = path
    return dict(sorted(out.items()))


def kind(rel):
    ext = os.path.splitext(rel)[1].lower()
    return ext[1:] if ext in (".png", ".mp3") else "other"


def main():
    folders = sys.argv[1:]
    if not folders:
        sys.exit("usage: sizes.py FOLDER [FOLDER...]")
    listed = [files(f) for f in folders]
    print("%-28s %12s %12s %12s %12s %12s %12s" % ("", "png", "mp3", "other", "raw", "gzip -9", "brotli 11"))
    for folder, fs in zip(folders, listed):
        per = {"png": 0, "mp3": 0, "other": 0}
        blob = bytearray()
        for rel, path in fs.items():
            with open(path, "rb") as f:
                data = f.read()
            per[kind(rel)] += len(data)
            blob += data
        gz = len(gzip.compress(bytes(blob), 9, mtime=0))
        br = len(brotli.compress(bytes(blob), quality=11))
        print(
            "%-28s %12d %12d %12d %12d %12d %12d"
            % (folder[-28:], per["png"], per["mp3"], per["other"], len(blob), gz, br)
        )
    first, last = listed[0], listed[-1]
    print("\nlargest twenty (%s; before: %s)" % (folders[-1], folders[0]))
    for rel, path in sorted(last.items(), key=lambda kv: -os.path.getsize(kv[1]))[:20]:
        was = os.path.getsize(first[rel]) if rel in first else 0
        print("%10d %10d  %s" % (was, os.path.getsize(path), rel))


if __name__ == "__main__":
    main()
