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
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Versions of the bookworm archive itself: the sources of the security updates (zlib +deb12u1, libpng
# +deb12u6) cannot be fetched from the security archive here.
SOURCES = {
    "zlib": "1:1.2.13.dfsg-1",
    "libpng1.6": "1.6.39-2+deb12u5",
    "libsdl2": "2.26.5+dfsg-1",
    "freetype": "2.12.1+dfsg-5+deb12u4",
    "pugixml": "1.13-0.2",
    "libsdl2-ttf": "2.20.1+dfsg-2",
    "libsdl2-mixer": "2.6.2+dfsg-2",
}
CFLAGS = "-O2"

# Every CMake library's configure line: these, then its own options, in build order. "{prefix}" stands for
# the install folder, where later libraries find earlier ones.
CMAKE_COMMON = ["-S", "{source}", "-B", "{tree}", "-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=Release"]
CMAKE_COMMON += [f"-DCMAKE_C_FLAGS={CFLAGS}", f"-DCMAKE_CXX_FLAGS={CFLAGS}"]
CMAKE_COMMON += ["-DCMAKE_INSTALL_PREFIX={prefix}", "-DCMAKE_PREFIX_PATH={prefix}"]
CMAKE_COMMON += ["-DCMAKE_FIND_ROOT_PATH={prefix}", "-DBUILD_SHARED_LIBS=OFF"]
ZLIB = ["-DZLIB_LIBRARY={prefix}/lib/libz.a", "-DZLIB_INCLUDE_DIR={prefix}/include"]
SDL = ["-DSDL2_DIR={prefix}/lib/cmake/SDL2"]
CMAKE_LIBRARIES = [
    ("libpng1.6", ZLIB + ["-DPNG_SHARED=OFF", "-DPNG_STATIC=ON", "-DPNG_TESTS=OFF", "-DPNG_EXECUTABLES=OFF"]),
    (
        "libsdl2",
        ["-DSDL_SHARED=OFF", "-DSDL_STATIC=ON", "-DSDL_TEST=OFF", "-DSDL_PTHREADS=OFF", "-DSDL_THREADS=OFF"],
    ),
    (
        "freetype",
        ZLIB
        + ["-DFT_REQUIRE_ZLIB=ON", "-DFT_DISABLE_BZIP2=ON", "-DFT_DISABLE_PNG=ON"]
        + ["-DFT_DISABLE_HARFBUZZ=ON", "-DFT_DISABLE_BROTLI=ON"],
    ),
    ("pugixml", ["-DPUGIXML_BUILD_TESTS=OFF"]),
    (
        "libsdl2-ttf",
        SDL
        + ["-DSDL2TTF_SAMPLES=OFF", "-DSDL2TTF_VENDORED=OFF", "-DSDL2TTF_HARFBUZZ=OFF"]
        + ["-Dfreetype_DIR={prefix}/lib/cmake/freetype"],
    ),
    (
        "libsdl2-mixer",
        SDL
        + ["-DSDL2MIXER_SAMPLES=OFF", "-DSDL2MIXER_VENDORED=OFF", "-DSDL2MIXER_DEPS_SHARED=OFF"]
        + ["-DSDL2MIXER_MP3=ON", "-DSDL2MIXER_MP3_DRMP3=ON", "-DSDL2MIXER_MP3_MPG123=OFF"]
        + ["-DSDL2MIXER_FLAC=OFF", "-DSDL2MIXER_MOD=OFF", "-DSDL2MIXER_MIDI=OFF", "-DSDL2MIXER_OPUS=OFF"]
        + ["-DSDL2MIXER_VORBIS=OFF", "-DSDL2MIXER_WAVE=ON"],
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
        run_logged(configure, log)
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
