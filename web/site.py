"""The browser build's folder made into the site a phone installs: every file of the game under a name
that carries its content's hash, the page and the game's script pointing at those names, the list of
one version's files for the service worker, and each file beside its gzip and brotli forms.

    /usr/bin/python3 web/site.py OUT_DIR

OUT_DIR holds what the link and the page's build put there (vantaris.js/.wasm/.data, page.js, fit.js,
the manifest, backdrop and icons). Written into it:
  NAME.HASH.EXT        a copy of each of those files (HASH: the first 10 hex digits of its SHA-256): a
                       name that never changes its content, so a host may keep it for a year
  index.html, sw.js    the page and the service worker (web/), naming this version's files (a text
                       file's {/* @SIZES@ */} becomes the sizes of the files that are not text)
  files.json           {"version": ..., "files": [...]}: what the service worker keeps for offline play
  *.gz, *.br           beside every file that compresses, for a host that serves them as they are
                       (web/serve.py; Content-Encoding gzip or br)
Hashed files of earlier versions, and compressed forms of files that are gone, are removed. The same
inputs give the same bytes.
"""
import gzip
import hashlib
import json
import os
import re
import sys

import brotli

HERE = os.path.dirname(os.path.abspath(__file__))
# The game's files as the build names them; the page's own templates are read from web/.
INPUTS = (
    "vantaris.js",
    "vantaris.wasm",
    "vantaris.data",
    "page.js",
    "fit.js",
    "packs.js",
    "back.js",
    "storage.js",
    "audio.js",
    "picture.js",
    "manifest.webmanifest",
    "backdrop.css",
    "backdrop.jpg",
    "icon-192.png",
    "icon-512.png",
    "icon-maskable-512.png",
)
TEMPLATES = ("index.html", "sw.js")
TEXT = (".html", ".js", ".css", ".webmanifest", ".json")
COMPRESSED = TEXT + (".wasm", ".data")
HASHED = re.compile(r"^(.+)\.[0-9a-f]{10}(\.[A-Za-z0-9]+)$")


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:10], ext)


def point_at(text, names):
    """`text` with every quoted (or url()-ed) file name of `names` replaced by its hashed name."""
    for plain, hashed in names.items():
        text = re.sub(r"(?<=[\"'(/])" + re.escape(plain) + r"(?=[\"')?#])", hashed, text)
    return text


def references(text, names):
    return [n for n in names if re.search(r"[\"'(/]" + re.escape(n) + r"[\"')?#]", text)]


def fill(text, placeholder, value, name):
    """`text` with its one `placeholder` (a pattern: a formatter may have spread it over lines) as `value`;
    a template without it would make a site whose list or sizes are silently empty."""
    text, count = re.subn(placeholder, lambda _: value, text)
    if count != 1:
        sys.exit("site.py: %s has %d places for %s, not one" % (name, count, placeholder))
    return text


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def compress(path, always):
    """path.gz and path.br beside path (kept when they are there already and `always` is false)."""
    with open(path, "rb") as f:
        data = None
        for ext, pack in (
            (".gz", lambda d: gzip.compress(d, 9, mtime=0)),
            (".br", lambda d: brotli.compress(d, quality=11)),
        ):
            if not always and os.path.exists(path + ext):
                continue
            if data is None:
                data = f.read()
            write_if_changed(path + ext, pack(data))


def build(out):
    contents = {}
    for name in INPUTS:
        with open(os.path.join(out, name), "rb") as f:
            contents[name] = f.read()
    # A file is hashed once every file it names is: the names it holds are part of its content.
    names = {}
    left = list(INPUTS)
    while left:
        ready = [
            n
            for n in left
            if not n.endswith(TEXT)
            or all(r in names for r in references(contents[n].decode(), [m for m in INPUTS if m != n]))
        ]
        if not ready:
            sys.exit("site.py: the files name each other in a circle: %s" % ", ".join(left))
        for n in ready:
            if n.endswith(TEXT):
                # The sizes of the files that are not text, for a page that checks what it downloaded.
                sizes = json.dumps({m: len(contents[m]) for m in INPUTS if not m.endswith(TEXT)})
                text = contents[n].decode()
                if "@SIZES@" in text:
                    text = fill(text, r"\{\s*/\* @SIZES@ \*/\s*\}", sizes, n)
                contents[n] = point_at(text, names).encode()
            names[n] = hashed_name(n, contents[n])
            write_if_changed(os.path.join(out, names[n]), contents[n])
            left.remove(n)

    files = sorted(names.values())
    version = hashlib.sha256("\n".join(files).encode()).hexdigest()[:10]
    with open(os.path.join(HERE, "index.html")) as f:
        index = point_at(f.read(), names)
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = fill(f.read(), r'"@VERSION@"', json.dumps(version), "sw.js")
        worker = fill(worker, r"\[\s*/\* @FILES@ \*/\s*\]", json.dumps(["index.html"] + files), "sw.js")
    listing = json.dumps({"version": version, "files": ["index.html"] + files}, indent=1) + "\n"
    for name, text in (("index.html", index), ("sw.js", worker), ("files.json", listing)):
        write_if_changed(os.path.join(out, name), text.encode())

    keep = set(files) | set(INPUTS) | set(TEMPLATES) | {"files.json"}
    for name in os.listdir(out):
        path = os.path.join(out, name)
        base, ext = os.path.splitext(name)
        if ext in (".gz", ".br"):
            if base not in keep:
                os.remove(path)
        elif HASHED.match(name) and name not in keep:
            os.remove(path)
    # What is served: the hashed files (compressed once, their content never changes) and the three above.
    for name in sorted(set(files) | set(TEMPLATES) | {"files.json"}):
        if name.endswith(COMPRESSED):
            compress(os.path.join(out, name), always=not HASHED.match(name))
    return version


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: site.py OUT_DIR")
    print("site version %s in %s" % (build(sys.argv[1]), sys.argv[1]))


if __name__ == "__main__":
    main()
