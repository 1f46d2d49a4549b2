"""The browser build's folder made into the site a phone installs: every file of the game under a name
that carries its content's hash, the page and the game's script pointing at those names, the list of
one version's files for the service worker, and each file beside its gzip and brotli forms.

    /usr/bin/python3 web/site.py OUT_DIR --resources DIR --screens SCREENS_JSON

OUT_DIR holds what the link and the page's build put there (vantaris.js/.wasm, the same with software
drawing as vantaris-soft.js/.wasm, page.js, fit.js,
the manifest, backdrop and icons). Written into it:
  pack-NAME.data       the resources (DIR, as web/resources.py made them) in packs along the screens'
                       routes (SCREENS_JSON: the game's table of screens, web/screen_files.cpp): the
                       first screen's pack first, then one pack per screen in the order the player can
                       reach them (see plan_packs; write_pack for the form); web/packs.js mounts each
                       file of a pack as it arrives
  NAME.HASH.EXT        a copy of each of those files (HASH: the first 10 hex digits of its SHA-256): a
                       name that never changes its content, so a host may keep it for a year
  index.html, sw.js    the page and the service worker (web/), naming this version's files (a text
                       file's {/* @SIZES@ */} becomes the sizes of the files that are not text); the
                       page's own scripts and style sheet (INLINE) are written into the page, not
                       beside it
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
    "vantaris-soft.js",
    "vantaris-soft.wasm",
    "page.js",
    "fit.js",
    "packs.js",
    "back.js",
    "storage.js",
    "audio.js",
    "picture.js",
    "manifest.webmanifest",
    "backdrop.css",
    "backdrop.webp",
    "icon-32.png",
    "icon-192.png",
    "icon-512.png",
    "icon-maskable-512.png",
)
TEMPLATES = ("index.html", "sw.js")
# The page's own scripts and its style sheet, written into the page itself (inline): each of them a file
# of its own would cost a slow phone's first frame a request and a share of the network.
INLINE = ("fit.js", "packs.js", "back.js", "storage.js", "audio.js", "picture.js", "page.js", "backdrop.css")
TEXT = (".html", ".js", ".css", ".webmanifest", ".json")
COMPRESSED = TEXT + (".wasm", ".data")
HASHED = re.compile(r"^(.+)\.[0-9a-f]{10}(\.[A-Za-z0-9]+)$")


AUDIO = (".mp3", ".wav", ".ogg")


def plan_packs(resources, screens):
    """The resources in packs, in the order they download: [(name, [file, ...])], and for each screen
    class the number of packs it needs in (every pack up to its own).

    - "loading": what the first screen shows, and nothing else: every byte of it is waited for by the
      game's first frame;
    - one pack per screen, in the order the player can reach them from the first screen (one tap or
      the back key: each screen's `next`), then the other screens in the table's order: the images it
      names that no pack before holds; the first pack after the loading screen's also holds the fonts,
      the sound effects and the particle lists with the textures they name, which every screen after
      the loading screen may read (the loading screen shows no text, plays no sound and emits no
      particles; the launch finds no list to read ahead then, and a list is read at its first burst;
      the phone test fails on a font or image the game misses);
    - "more": every other file but the music: what the screens a level leads to pick later (items,
      backgrounds), which they name in their own code, not in the table: they need it too;
    - "music": the launch's music, which starts when it has arrived (web/packs.js stands an empty
      file in for each sound of a pack not in yet, and web/audio.js waits for the pack).
    """
    files = []
    for folder, _, names in os.walk(resources):
        for n in names:
            files.append(os.path.relpath(os.path.join(folder, n), resources).replace(os.sep, "/"))
    files.sort()
    present = set(files)
    by_start = {s["start"]: s for s in screens["screens"]}
    order = [screens["first"]]
    for start in order:
        order += [n for n in by_start[start]["next"] if n not in order]
    reached = list(order)
    order += [s["start"] for s in screens["screens"] if s["start"] not in order]

    packed = set()
    packs = []

    def pack(name, wanted):
        take = []
        for f in wanted:
            if f in present and f not in packed:
                packed.add(f)
                take.append(f)
        packs.append((name, take))

    lists = [f for f in files if f.endswith(".plist")]
    textures = []
    for f in lists:
        with open(os.path.join(resources, f), "rb") as plist:
            m = re.search(rb"<key>textureFileName</key>\s*<string>([^<]+)</string>", plist.read())
        if m:
            textures.append(m.group(1).decode())
    first = by_start[order[0]]
    pack("loading", first["images"])
    shared = [f for f in files if f.startswith("fonts/") or f.endswith(AUDIO) and f != screens["music"]]
    shared += lists + textures
    for i, start in enumerate(order[1:]):
        pack(start, by_start[start]["images"] + (shared if i == 0 else []))
    pack("more", [f for f in files if f != screens["music"]])
    pack("music", [screens["music"]])
    if packed != present:
        sys.exit("site.py: no pack for %s" % ", ".join(sorted(present - packed)))
    needs = {}
    for s in screens["screens"]:
        needs[s["class"]] = order.index(s["start"]) + 1 if s["start"] in reached else len(packs) - 1
    return packs, needs


def short_hash(data):
    """The first 10 hex digits of the SHA-256 of `data`, as in a hashed name."""
    return hashlib.sha256(data).hexdigest()[:10]


def write_pack(path, resources, names):
    """A pack: the length of its index (4 bytes, little-endian), the index (JSON: [[file, bytes, hash],
    ...], hash: short_hash of the file), then the files one after the other. The page mounts each file
    as soon as it has arrived whole and matches its hash, and the index once it matches the hash this
    returns (written into packs.js)."""
    body = []
    index = []
    for n in names:
        with open(os.path.join(resources, n), "rb") as f:
            data = f.read()
        index.append([n, len(data), short_hash(data)])
        body.append(data)
    head = json.dumps(index, separators=(",", ":")).encode()
    write_if_changed(path, len(head).to_bytes(4, "little") + head + b"".join(body))
    return short_hash(head)


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, short_hash(data), ext)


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


def compact_script(text):
    """A page script without its indentation, blank lines and whole-line comments: the comments are for
    whoever reads web/, and a slow phone downloads them before its first frame. Only whole lines go, so
    the code is the same code (a comment after code stays, as does any line inside a string)."""
    lines = (line.strip() for line in text.split("\n"))
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def inline(page, names, contents):
    """`page` with each file of INLINE (by its hashed name in `names`) written into it: a script's
    <script src> and the style sheet's <link> become the element with the file's text inside."""
    for plain in INLINE:
        tag = "script" if plain.endswith(".js") else "style"
        text = contents[plain].decode()
        if tag == "script":
            text = compact_script(text)
        if re.search(r"</%s|<!--" % tag, text, re.IGNORECASE):
            sys.exit("site.py: %s holds text that would end its <%s> early" % (plain, tag))
        if tag == "script":
            place = r'<script src="%s"></script>' % re.escape(names[plain])
        else:
            place = r'<link rel="stylesheet" href="%s">' % re.escape(names[plain])
        page = fill(page, place, "<%s>\n%s</%s>" % (tag, text.rstrip("\n") + "\n", tag), "index.html")
    return page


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


def build(out, resources, screens):
    with open(screens) as f:
        packs, needs = plan_packs(resources, json.load(f))
    pack_files = []
    heads = []
    for name, names in packs:
        pack_files.append("pack-%s.data" % name)
        heads.append(write_pack(os.path.join(out, pack_files[-1]), resources, names))
    inputs = INPUTS + tuple(pack_files)
    # Filled into packs.js: the packs in download order, and how many of them each screen needs.
    # (Filled before the names are hashed, so the pack names in them are pointed at too.)
    places = (
        (
            "@PACKS@",
            r"\[\s*/\* @PACKS@ \*/\s*\]",
            [
                {"name": n, "file": f, "index": h, "sounds": [x for x in names if x.endswith(AUDIO)]}
                for (n, names), f, h in zip(packs, pack_files, heads)
            ],
        ),
        ("@SCREENS@", r"\{\s*/\* @SCREENS@ \*/\s*\}", needs),
    )
    contents = {}
    for name in inputs:
        with open(os.path.join(out, name), "rb") as f:
            contents[name] = f.read()
        if name.endswith(TEXT):
            text = contents[name].decode()
            for marker, place, value in places:
                if marker in text:
                    text = fill(text, place, json.dumps(value, sort_keys=True), name)
            contents[name] = text.encode()
    # A file is hashed once every file it names is: the names it holds are part of its content.
    names = {}
    left = list(inputs)
    while left:
        ready = [
            n
            for n in left
            if not n.endswith(TEXT)
            or all(r in names for r in references(contents[n].decode(), [m for m in inputs if m != n]))
        ]
        if not ready:
            sys.exit("site.py: the files name each other in a circle: %s" % ", ".join(left))
        for n in ready:
            if n.endswith(TEXT):
                # The sizes of the files that are not text, for a page that checks what it downloaded.
                sizes = json.dumps({m: len(contents[m]) for m in inputs if not m.endswith(TEXT)})
                text = contents[n].decode()
                if "@SIZES@" in text:
                    text = fill(text, r"\{\s*/\* @SIZES@ \*/\s*\}", sizes, n)
                contents[n] = point_at(text, names).encode()
            names[n] = hashed_name(n, contents[n])
            if n not in INLINE:
                write_if_changed(os.path.join(out, names[n]), contents[n])
            left.remove(n)

    files = sorted(names[n] for n in names if n not in INLINE)
    # The version: every file's content, the page's inline ones too.
    version = hashlib.sha256("\n".join(sorted(names.values())).encode()).hexdigest()[:10]
    with open(os.path.join(HERE, "index.html")) as f:
        index = inline(point_at(f.read(), names), names, contents)
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = fill(f.read(), r'"@VERSION@"', json.dumps(version), "sw.js")
        worker = fill(worker, r"\[\s*/\* @FILES@ \*/\s*\]", json.dumps(["index.html"] + files), "sw.js")
    listing = json.dumps({"version": version, "files": ["index.html"] + files}, indent=1) + "\n"
    for name, text in (("index.html", index), ("sw.js", worker), ("files.json", listing)):
        write_if_changed(os.path.join(out, name), text.encode())

    keep = set(files) | set(inputs) | set(TEMPLATES) | {"files.json"}
    for name in os.listdir(out):
        path = os.path.join(out, name)
        base, ext = os.path.splitext(name)
        if ext in (".gz", ".br"):
            if base not in keep:
                os.remove(path)
        elif (HASHED.match(name) or ext == ".data") and name not in keep:
            os.remove(path)  # an earlier version's, or the resources in one piece as they once were
    # What is served: the hashed files (compressed once, their content never changes) and the three above.
    for name in sorted(set(files) | set(TEMPLATES) | {"files.json"}):
        if name.endswith(COMPRESSED):
            compress(os.path.join(out, name), always=not HASHED.match(name))
    return version


def main():
    a = sys.argv[1:]
    if len(a) != 5 or a[1] != "--resources" or a[3] != "--screens":
        sys.exit("usage: site.py OUT_DIR --resources DIR --screens SCREENS_JSON")
    print("site version %s in %s" % (build(a[0], a[2], a[4]), a[0]))


if __name__ == "__main__":
    main()
