"""What each library adds to the browser build's wasm: the code bytes of every function, summed by the
library its name belongs to.

    /usr/bin/python3 web/wasm_sizes.py --relink build/web-cmake
    /usr/bin/python3 web/wasm_sizes.py build/web-names/vantaris.wasm

The wasm must keep its function names. --relink takes the browser build's CMake tree (scripts/web.sh
makes build/web-cmake), links its program once more with --profiling-funcs into a folder of its own
(the same objects, libraries and options; the build's own output is left alone) and reads that; the
shipped wasm and script of the tree are measured as sent, brotli and gzip, beside it. A FILE.wasm
linked with --profiling-funcs by other means is read as it is.
Prints one line per library, largest first, then the data segments and the whole file. A function goes
to the first library whose name pattern it matches (the libraries' own prefixes and file-local names),
so the split is close, not exact: "other" is what no pattern claims.
"""
import argparse
import gzip
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

# The first pattern a function's (demangled or C) name matches names its library.
LIBRARIES = (
    (
        "SDL2_mixer (and its MP3 and WAV decoders)",
        r"^(Mix_|_Mix|music_|MP3_|WAV_|drmp3|DRMP3|mp3dec|Music|mix_|open_music|SDL_MIXER|.*_music|_Eff_|get_position_effect|parse_id3|parse_ape|parse_lyrics|voc_|probe_mmtag|id3|ReadChunk|LoadWAV|IMA_|MS_ADPCM|fetch_|InitWAV|ParseFMT|ReadSamples)",
    ),
    ("SDL2_ttf", r"^(TTF_|_TTF|TTF)"),
    (
        "freetype",
        r"^(FT_|ft_|tt_|TT_|cff_|ps_|PS_|t1_|T1_|pfr_|af_|sfnt_|psh_|pcf_|PCF_|bdf_|_bdf|BDF_|winfnt|FNT_|gray_|FTC_|cid_|t42_|T42_|otv_|gxv_|_ft|cf2_|sdf_|bsdf_|afm_|Load_Glyph|load_|Render_|Line_To|Cubic_To|Conic_To|IsMacResource|raccess_|parse_|open_face|square_root|split_sdf|Draw_Sweep|Vertical_Sweep|Horizontal_Sweep|Bezier_|End_Profile|New_Profile|Convert_Glyph|Decompose_Curve|Insert_Y_Turn|Finalize_Profile|read_|tt_face|cff|Ins_|Compute_|Move_|Direct_Move|Project|Dual_Project|Round_|TT_Run|Init_Context|Update_Max|ps_hints|psh|woff|Woff|sfnt|compute_glyph|gxv|hash_|CID_|cid|pfr|t1|t42|gray)",
    ),
    ("libpng", r"^(png_|PNG_)"),
    (
        "zlib",
        r"^(inflate|deflate|crc32|adler32|compress|uncompress|zcalloc|zcfree|_tr_|tr_|gz|zError|zlibVersion|longest_match|fill_window|build_tree|send_tree|pqdownheap|gen_bitlen|updatewindow|fixedtables|inflate_fast|inflate_table|copy_block|compress_block|scan_tree|bi_|detect_data_type|lm_init|read_buf|flush_pending|putShortMSB)",
    ),
    ("pugixml", r"pugi::"),
    (
        "SDL2",
        r"^(SDL_|_SDL|Emscripten_|SDL|GLES2_|GL_|SW_|BlitNto|Blit|Map1to|Blit_|SDL_Blit|KMSDRM|Android|EMSCRIPTEN|egl|OFFSCREEN|SetDrawState|VIRTUAL_|iconv|HIDAPI|GLES_|SW_|Convert|RLE|Calculate|Blend|Map|copy_|BlitRGB|Blit1|Blit2|Blit4|Blit_RGB|SDL)",
    ),
    (
        "the C and C++ runtime (libc, libc++, malloc)",
        r"^(std::|__|_ZN|operator|dlmalloc|dlfree|dlrealloc|emscripten_|malloc|free|realloc|calloc|mem|str|printf|vfprintf|fprintf|snprintf|sprintf|sscanf|vsnprintf|fwrite|fread|fopen|fclose|fseek|ftell|fflush|qsort|pow|exp|log|sin|cos|tan|sqrt|floor|ceil|fmod|atan|acos|asin|frexp|ldexp|scalbn|abort|exit|atexit|getenv|time|clock|localtime|gmtime|mktime|strtod|strtol|atoi|atof|isspace|toupper|tolower|wcs|mbs|btowc|wctob|pthread|sbrk|stackAlloc|stackSave|stackRestore|dynCall|fmt_|pop_arg|pad|out|getint|decfloat|hexfloat|scanexp|fiprintf|siprintf|__stdio|dummy|legalstub|legalfunc|orig\$|invoke_)",
    ),
    (
        "the game and its engine",
        r"^(eng::|host::|bridge::|kit::|state::|app::|scaffold::|\(anonymous namespace\)|vantaris|main$|[A-Z][A-Za-z_]*::|spa|makeup|dressup|photo)",
    ),
)


def leb(data, at):
    value = shift = 0
    while True:
        b = data[at]
        at += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return value, at


def sections(data):
    if data[:4] != b"\0asm":
        sys.exit("not a wasm file")
    at = 8
    while at < len(data):
        kind = data[at]
        size, at = leb(data, at + 1)
        yield kind, data[at : at + size]
        at += size


def relinked(tree, folder):
    """The tree's program linked again with function names into `folder`; the wasm's path."""
    host = Path(tree) / "host"
    command = shlex.split((host / "CMakeFiles" / "vantaris.dir" / "link.txt").read_text().strip())
    out = command.index("-o")
    command[out + 1] = str(Path(folder) / "vantaris.js")
    command.insert(out, "--profiling-funcs")
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    subprocess.run(command, cwd=host, env=env, check=True)
    return Path(folder) / "vantaris.wasm"


def shipped(tree):
    """The sizes of the wasm and the script the tree's build writes, as sent."""
    import brotli  # only here: the library split needs nothing beyond the standard library

    cache = (Path(tree) / "CMakeCache.txt").read_text()
    found = re.search(r"^VANTARIS_WEB_OUT:PATH=(.*)$", cache, re.M)
    out = Path(found.group(1)) if found else Path(tree).parent / "web"
    for name in ("vantaris.wasm", "vantaris.js"):
        data = (out / name).read_bytes()
        print(
            "%8.1f KB  %s (brotli %.1f KB, gzip %.1f KB)"
            % (
                len(data) / 1024,
                name,
                len(brotli.compress(data, quality=11)) / 1024,
                len(gzip.compress(data, 9)) / 1024,
            )
        )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("wasm", nargs="?", help="a wasm linked with --profiling-funcs")
    parser.add_argument("--relink", metavar="TREE", help="the browser build's CMake tree (build/web-cmake)")
    args = parser.parse_args()
    if bool(args.wasm) == bool(args.relink):
        parser.error("give a wasm or --relink TREE")
    if args.relink:
        with tempfile.TemporaryDirectory(prefix="wasm-names.") as folder:
            split(relinked(args.relink, folder).read_bytes())
        shipped(args.relink)
    else:
        split(Path(args.wasm).read_bytes())


def split(data):
    imported = 0
    bodies, names, data_bytes = [], {}, 0
    for kind, body in sections(data):
        if kind == 2:  # imports: functions imported count in the function index space
            count, at = leb(body, 0)
            for _ in range(count):
                for _ in range(2):
                    n, at = leb(body, at)
                    at += n
                k = body[at]
                at += 1
                if k == 0:
                    _, at = leb(body, at)
                    imported += 1
                elif k == 1:
                    at += 1
                    flags, at = leb(body, at)
                    _, at = leb(body, at)
                    if flags & 1:
                        _, at = leb(body, at)
                elif k == 2:
                    flags, at = leb(body, at)
                    _, at = leb(body, at)
                    if flags & 1:
                        _, at = leb(body, at)
                elif k == 3:
                    at += 2
        elif kind == 10:
            count, at = leb(body, 0)
            for _ in range(count):
                size, at2 = leb(body, at)
                bodies.append(size + (at2 - at))
                at = at2 + size
        elif kind == 11:
            data_bytes += len(body)
        elif kind == 0:
            n, at = leb(body, 0)
            if body[at : at + n] != b"name":
                continue
            at += n
            while at < len(body):
                sub = body[at]
                size, at = leb(body, at + 1)
                end = at + size
                if sub == 1:
                    count, p = leb(body, at)
                    for _ in range(count):
                        index, p = leb(body, p)
                        n, p = leb(body, p)
                        names[index] = body[p : p + n].decode("utf-8", "replace")
                        p += n
                at = end
    if not names:
        sys.exit("the wasm has no function names: link it with --profiling-funcs")
    totals = {}
    for i, size in enumerate(bodies):
        name = names.get(imported + i, "")
        library = next((lib for lib, pattern in LIBRARIES if re.search(pattern, name)), "other")
        totals[library] = totals.get(library, 0) + size
    for library, size in sorted(totals.items(), key=lambda kv: -kv[1]):
        print("%8.1f KB  %s" % (size / 1024, library))
    print("%8.1f KB  data segments (constants, tables)" % (data_bytes / 1024))
    print("%8.1f KB  the whole file" % (len(data) / 1024))


if __name__ == "__main__":
    main()
