#!/usr/bin/env python3
"""Checks the committed resources/ folder against the asset catalog.

    python3 tools/assets/check_assets.py [RESOURCES_DIR] [--source REPO_DIR]

Every file the game names must be present and readable for its kind: PNG
images with a valid header, particle lists that parse as property lists and
name an existing texture, sounds with an MP3 or WAV header, the TrueType font.
Needs only the Python standard library, so it runs where the generator's
drawing packages are not installed.

With --source, the game's own code is read as well: every quoted asset name in
the C++ sources of the game folders (a "%d" family expanded over its numbers)
must be in resources/, so a misspelt name in the code fails here.  Exit code 0 when all is well, 1 with one
line per fault otherwise.
"""
import os
import plistlib
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import catalog  # noqa: E402


def check_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "not a PNG file"
    length, kind = struct.unpack(">I4s", data[8:16])
    if kind != b"IHDR" or length != 13:
        return "PNG without a header chunk"
    w, h = struct.unpack(">II", data[16:24])
    if w == 0 or h == 0 or w > 4096 or h > 4096:
        return "PNG of unusable size %dx%d" % (w, h)
    crc = struct.unpack(">I", data[29:33])[0]
    if zlib.crc32(data[12:29]) & 0xFFFFFFFF != crc:
        return "PNG header checksum wrong"
    return None


def check_plist(data, folder):
    try:
        p = plistlib.loads(data)
    except Exception as e:  # noqa: BLE001 - any parse failure is the fault we report
        return "property list does not parse: %s" % e
    if not isinstance(p, dict) or "maxParticles" not in p:
        return "property list without particle emitter keys"
    tex = p.get("textureFileName", "")
    if not p.get("textureImageData") and not os.path.isfile(os.path.join(folder, tex)):
        return "texture %r missing" % tex
    return None


def check_sound(name, data):
    if name.endswith(".wav"):
        return None if data[:4] == b"RIFF" and data[8:12] == b"WAVE" else "not a WAV file"
    if data[:3] == b"ID3" or (len(data) > 1 and data[0] == 0xFF and data[1] & 0xE0 == 0xE0):
        return None
    return "not an MP3 file"


def check_font(data):
    return None if data[:4] in (b"\x00\x01\x00\x00", b"true", b"OTTO") else "not a TrueType font"


def check(folder):
    faults = []
    for name in catalog.all_names():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            faults.append("%s: missing" % name)
            continue
        with open(path, "rb") as f:
            data = f.read()
        if not data:
            faults.append("%s: empty" % name)
            continue
        if name.endswith(".png"):
            fault = check_png(data)
        elif name.endswith(".plist"):
            fault = check_plist(data, folder)
        elif name.endswith((".mp3", ".wav")):
            fault = check_sound(name, data)
        else:
            fault = check_font(data)
        if fault:
            faults.append("%s: %s" % (name, fault))
    return faults


# Files the game writes rather than reads.
WRITTEN = {"Image_Save.png"}
GAME_FOLDERS = ("app", "state", "scaffold", "bridge", "menus", "spa", "makeup", "dressup", "photo")
NAME_RE = re.compile(r'"([^"\\\n]*\.(?:png|plist|mp3|wav|ttf))"')


def names_in_code(repo):
    """(file, name) for every asset name quoted in the game's C++ sources, %d expanded."""
    found = []
    for top in GAME_FOLDERS:
        for root, _dirs, files in os.walk(os.path.join(repo, top)):
            for fn in sorted(files):
                if not fn.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, fn)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in NAME_RE.finditer(text):
                    name = m.group(1)
                    if name in WRITTEN or name.startswith(".") or "<" in name:
                        continue  # an output file, or a name pattern in a comment
                    if "%d" in name:
                        numbers = catalog.SEQUENCES.get(name, range(1, 11))
                        found += [(path, n) for n in catalog.expand(name, numbers)]
                    elif "%" not in name:
                        found.append((path, name))
    return found


def check_code(repo, folder):
    faults = []
    for path, name in names_in_code(repo):
        if not os.path.isfile(os.path.join(folder, name)):
            faults.append("%s: names %r, which resources/ lacks" % (os.path.relpath(path, repo), name))
    return sorted(set(faults))


def main():
    args = sys.argv[1:]
    repo = None
    if "--source" in args:
        i = args.index("--source")
        repo = args[i + 1]
        del args[i : i + 2]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
    faults = check(folder)
    if repo:
        faults += check_code(repo, folder)
    for line in faults:
        print(line)
    if faults:
        print("%d of %d asset files are faulty" % (len(faults), len(catalog.all_names())))
        return 1
    print("all %d asset files present and readable" % len(catalog.all_names()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
