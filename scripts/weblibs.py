#!/usr/bin/env python3
"""The browser build's libraries, built with Debian's emscripten from Debian's source packages.

    scripts/weblibs.py [--jobs N]     builds them (once) and prints the folder they are installed in

They go into ${XDG_CACHE_HOME:-~/.cache}/vantaris-web/libs-KEY, where KEY is a hash of everything a build
depends on: this file (the source versions, the flags and every step are written here and nowhere else),
the emscripten, clang and CMake versions. A change to any of them builds a new folder beside the old one.
A build holds the cache's lock: one started meanwhile on the same cache waits, then finds the finished
folder. A step that fails shows the end of its log and leaves the whole log behind.
"""
import argparse
import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Versions of the bookworm archive itself: the sources of the security updates (zlib +deb12u1) cannot
# be fetched from the security archive here. No libpng: the browser build reads PNGs with the engine's
# own reader (engine/core/png_read.h), and no SDL_mixer: the page plays the sound.
SOURCES = {
    "zlib": "1:1.2.13.dfsg-1",
    "libsdl2": "2.26.5+dfsg-1",
    "freetype": "2.12.1+dfsg-5+deb12u4",
    "pugixml": "1.13-0.2",
    "libsdl2-ttf": "2.20.1+dfsg-2",
}
# Built for size: every byte of these is downloaded before the first frame. The game's own drawing
# is the GL renderer's, not these libraries', so their speed matters little. (Each function and each
# datum of a wasm object is a section of its own already: the link drops what nothing reaches.)
CFLAGS = "-Oz"

# Every CMake library's configure line: these, then its own options, in build order. "{prefix}" stands for
# the install folder, where later libraries find earlier ones.
CMAKE_COMMON = ["-S", "{source}", "-B", "{tree}", "-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=Release"]
CMAKE_COMMON += [f"-DCMAKE_C_FLAGS={CFLAGS}", f"-DCMAKE_CXX_FLAGS={CFLAGS}"]
CMAKE_COMMON += ["-DCMAKE_INSTALL_PREFIX={prefix}", "-DCMAKE_PREFIX_PATH={prefix}"]
CMAKE_COMMON += ["-DCMAKE_FIND_ROOT_PATH={prefix}", "-DBUILD_SHARED_LIBS=OFF"]
SDL = ["-DSDL2_DIR={prefix}/lib/cmake/SDL2"]
# SDL without what the browser build never starts: the page is its audio (the Web Audio backend), it has
# no joysticks, haptics, sensors or battery, and the off-screen video driver is for native headless runs.
# The software renderer stays (a browser without WebGL draws through it); of the blitters only SDL's
# generated ones for 32-bit pixels stay (every surface of the game is 32-bit RGBA or ARGB; any other
# pair of formats takes SDL's slow general blit): no palette, RGB565, run-length or YUV pixels, no
# separate blitters for blending and plain copies.
SDL_OFF = [
    "AUDIO",
    "JOYSTICK",
    "HAPTIC",
    "HIDAPI",
    "SENSOR",
    "POWER",
    "LOCALE",
    "MISC",
    "OFFSCREEN",
    "DUMMYVIDEO",
]
SDL_CFLAGS = [
    f"-DSDL_HAVE_{part}=0" for part in ("YUV", "RLE", "BLIT_0", "BLIT_1", "BLIT_A", "BLIT_N", "BLIT_N_RGB565")
]
# FreeType with what reads and draws one TrueType font, hinted by its own instructions as the native
# build's FreeType does (the same glyph sizes, so the same label sizes): the TrueType driver, the SFNT
# tables and the anti-aliasing rasteriser. Its module list is ours (FT_CONFIG_MODULES_H's ftmodule.h,
# put ahead of the source's in the build tree), and the configure step's ftoption.h loses the options
# for other font formats and for what SDL_ttf never asks (glyph names, variations, colour, bitmaps).
FREETYPE_MODULES = [
    ("FT_Driver_ClassRec", "tt_driver_class"),
    ("FT_Module_Class", "sfnt_module_class"),
    ("FT_Renderer_Class", "ft_smooth_renderer_class"),
]
FREETYPE_OFF = [
    "FT_CONFIG_OPTION_USE_LZW",
    "FT_CONFIG_OPTION_USE_ZLIB",
    "FT_CONFIG_OPTION_POSTSCRIPT_NAMES",
    "FT_CONFIG_OPTION_ADOBE_GLYPH_LIST",
    "FT_CONFIG_OPTION_MAC_FONTS",
    "FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK",
    "FT_CONFIG_OPTION_INCREMENTAL",
    "FT_CONFIG_OPTION_SVG",
    "TT_CONFIG_OPTION_EMBEDDED_BITMAPS",
    "TT_CONFIG_OPTION_COLOR_LAYERS",
    "TT_CONFIG_OPTION_POSTSCRIPT_NAMES",
    "TT_CONFIG_OPTION_SFNT_NAMES",
    "TT_CONFIG_OPTION_GX_VAR_SUPPORT",
    "TT_CONFIG_OPTION_BDF",
]
CMAKE_LIBRARIES = [
    (
        "libsdl2",
        ["-DSDL_SHARED=OFF", "-DSDL_STATIC=ON", "-DSDL_TEST=OFF", "-DSDL_PTHREADS=OFF", "-DSDL_THREADS=OFF"]
        + [f"-DSDL_{part}=OFF" for part in SDL_OFF]
        + ["-DSDL_ASSERTIONS=disabled", f"-DCMAKE_C_FLAGS={' '.join([CFLAGS] + SDL_CFLAGS)}"],
    ),
    (
        "freetype",
        ["-DFT_DISABLE_ZLIB=ON", "-DFT_DISABLE_BZIP2=ON", "-DFT_DISABLE_PNG=ON"]
        + ["-DFT_DISABLE_HARFBUZZ=ON", "-DFT_DISABLE_BROTLI=ON"],
    ),
    ("pugixml", ["-DPUGIXML_BUILD_TESTS=OFF"]),
    (
        "libsdl2-ttf",
        SDL
        + ["-DSDL2TTF_SAMPLES=OFF", "-DSDL2TTF_VENDORED=OFF", "-DSDL2TTF_HARFBUZZ=OFF"]
        + ["-Dfreetype_DIR={prefix}/lib/cmake/freetype"],
    ),
]
LOG_LINES_SHOWN = 60


def say(text):
    print(f"== web libraries: {text}", file=sys.stderr, flush=True)


class StepFailed(Exception):
    pass


def output_of(command):
    """What a version query prints, or its absence (a missing tool changes the key too)."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, check=False)
    except FileNotFoundError:
        return f"{command[0]}: not installed"
    return done.stdout + done.stderr


def cache_key():
    digest = hashlib.sha256(Path(__file__).read_bytes())
    # emcc -v names emscripten's version and the clang behind it; Debian's package revision changes
    # neither string, so it is asked for as well.
    for command in (
        ["emcc", "-v"],
        ["dpkg-query", "-W", "-f=${Version}", "emscripten"],
        ["cmake", "--version"],
    ):
        digest.update(b"\0" + " ".join(command).encode() + b"\0" + output_of(command).encode())
    return digest.hexdigest()[:16]


def source_dir(cache, name):
    return cache / "src" / f"{name}_{SOURCES[name].split(':', 1)[-1]}"


def run_logged(command, log, cwd=None, env=None):
    """Runs one build step with its output appended to the log; on failure shows the log's end."""
    with open(log, "a") as out:
        out.write(f"\n$ {' '.join(command)}\n")
        out.flush()
        try:
            status = subprocess.run(
                command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT
            ).returncode
        except OSError as error:  # the tool itself is missing
            out.write(f"{error}\n")
            status = 127
    if status != 0:
        lines = Path(log).read_text(errors="replace").splitlines()
        sys.stderr.write("\n".join(lines[-LOG_LINES_SHOWN:]) + "\n")
        raise StepFailed(f"{' '.join(command[:3])} failed with status {status} (whole log: {log})")


def fetch_sources(cache):
    """Unpacks each source package once into src/NAME_VERSION (apt-get source checks the signed index's
    hashes and dpkg-source the signature of the .dsc)."""
    need = [name for name in SOURCES if not (source_dir(cache, name) / ".unpacked").exists()]
    if not need:
        return
    (cache / "src").mkdir(parents=True, exist_ok=True)
    say(f"fetching the sources of {', '.join(need)}")
    with tempfile.TemporaryDirectory(prefix="fetch.", dir=cache / "src") as tmp:
        log = Path(tmp) / "fetch.log"
        pins = [f"{name}={SOURCES[name]}" for name in need]
        try:
            run_logged(["apt-get", "source", "-qq", *pins], log, cwd=tmp)
        except StepFailed:
            say("apt-get source needs the archive's deb-src entries: scripts/deps.sh --web adds them")
            raise
        for name in need:
            version = SOURCES[name].split(":", 1)[-1]
            upstream = version.rsplit("-", 1)[0]
            target = source_dir(cache, name)
            shutil.rmtree(target, ignore_errors=True)
            os.rename(Path(tmp) / f"{name}-{upstream}", target)
            (target / ".unpacked").touch()


def freetype_modules(tree):
    """Our module list, found ahead of the source's: the build tree's include folder comes first."""
    header = Path(tree) / "include" / "freetype" / "config" / "ftmodule.h"
    header.parent.mkdir(parents=True, exist_ok=True)
    lines = [f"FT_USE_MODULE( {kind}, {name} )" for kind, name in FREETYPE_MODULES]
    header.write_text(
        "/* The modules of the browser build (scripts/weblibs.py). */\n" + "\n".join(lines) + "\n"
    )


def trimmed_freetype_options(text):
    """ftoption.h with every FREETYPE_OFF option commented out; an option not found is an error (a new
    FreeType that renamed one would otherwise keep it without a word)."""
    for option in FREETYPE_OFF:
        text, found = re.subn(
            rf"^#define {option}\b.*$", rf"/* #define {option} (off: scripts/weblibs.py) */", text, flags=re.M
        )
        if found != 1:
            raise StepFailed(f'FreeType\'s ftoption.h has no "#define {option}" line to take out')
    return text


def freetype_options(tree):
    options = Path(tree) / "include" / "freetype" / "config" / "ftoption.h"
    if not options.exists():
        raise StepFailed(f"FreeType's configure step wrote no {options}")
    options.write_text(trimmed_freetype_options(options.read_text()))


# Steps of a library's own, before its configure step and between configure and build.
BEFORE_CONFIGURE = {"freetype": freetype_modules}
AFTER_CONFIGURE = {"freetype": freetype_options}


def build(cache, prefix, jobs):
    work = cache / f"work-{prefix.name.removeprefix('libs-')}"
    for folder in (work, prefix):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    env = dict(os.environ, CFLAGS=CFLAGS)

    # zlib's own configure (its CMake project names Windows files that the Debian source leaves out).
    shutil.copytree(source_dir(cache, "zlib"), work / "zlib", symlinks=True)
    log = work / "zlib.log"
    for step in (
        ["emconfigure", "./configure", "--static", f"--prefix={prefix}"],
        ["emmake", "make", f"-j{jobs}", "libz.a"],
        ["emmake", "make", "install"],
    ):
        run_logged(step, log, cwd=work / "zlib", env=env)

    for name, options in CMAKE_LIBRARIES:
        log = work / f"{name}.log"
        tree = work / name
        fill = {"source": source_dir(cache, name), "tree": tree, "prefix": prefix}
        configure = ["emcmake", "cmake"] + [option.format(**fill) for option in CMAKE_COMMON + options]
        if name in BEFORE_CONFIGURE:
            BEFORE_CONFIGURE[name](tree)
        run_logged(configure, log)
        if name in AFTER_CONFIGURE:
            AFTER_CONFIGURE[name](tree)
        run_logged(["cmake", "--build", str(tree), f"-j{jobs}"], log)
        run_logged(["cmake", "--install", str(tree)], log)

    (prefix / ".done").touch()
    shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("VANTARIS_JOBS", "6")))
    args = parser.parse_args()
    cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "vantaris-web"
    prefix = cache / f"libs-{cache_key()}"
    if not (prefix / ".done").exists():
        cache.mkdir(parents=True, exist_ok=True)
        with open(cache / "lock", "a") as lock:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                say(f"another build holds {cache / 'lock'}: waiting for it")
                fcntl.flock(lock, fcntl.LOCK_EX)
            # The build that held the lock may have made this very folder.
            if not (prefix / ".done").exists():
                start = time.monotonic()
                try:
                    fetch_sources(cache)
                    say(f"building into {prefix} (a few minutes, once)")
                    build(cache, prefix, args.jobs)
                except StepFailed as failure:
                    say(str(failure))
                    return 1
                say(f"built in {time.monotonic() - start:.0f} s")
    print(prefix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
