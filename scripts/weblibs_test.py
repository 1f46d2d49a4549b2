#!/usr/bin/env python3
"""scripts/weblibs.py against stand-ins of its tools (apt-get, emscripten's wrappers, cmake, make), which
write what they were asked into the cache as a real build would, in a fraction of a second: two builds at
once on one empty cache, the cache key, a failing step."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent / "weblibs.py"
_spec = importlib.util.spec_from_file_location("weblibs", SCRIPT)
weblibs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(weblibs)
# An options header as FreeType's configure step writes it: each option the build takes out, and one
# it keeps.
FTOPTION = "\n".join(
    [f"#define {option}" for option in weblibs.FREETYPE_OFF]
    + ["#define TT_CONFIG_OPTION_BYTECODE_INTERPRETER"]
)

# Each stand-in notes its call in $FAKE_CALLS. cmake --build fails for the library named in $FAKE_FAIL.
TOOLS = {
    "apt-get": """
        shift 2  # source -qq
        for pin in "$@"; do
          name=${pin%%=*} version=${pin#*=}; version=${version#*:}
          mkdir -p "$name-${version%-*}"
          printf '#!/bin/sh\\necho "$2" >prefix.txt\\n' >"$name-${version%-*}/configure"
          chmod +x "$name-${version%-*}/configure"
        done""",
    "emcc": 'echo "emcc ${FAKE_EMCC:-3.1.6}"',
    "dpkg-query": 'echo "${FAKE_EMCC:-3.1.6}~dfsg-5"',
    "emconfigure": 'exec "$@"',
    "emmake": 'exec "$@"',
    "emcmake": 'exec "$@"',
    "make": """
        if [ "$1" = install ]; then p=$(sed 's/--prefix=//' prefix.txt); mkdir -p "$p/lib"; touch "$p/lib/libz.a"; fi""",
    "cmake": """
        case "$1" in
          --version) echo "cmake version 3.25.1" ;;
          --build) sleep "${FAKE_SLEEP:-0}"; [ "$(basename "$2")" != "${FAKE_FAIL:-}" ] || { echo "error: $2 broke"; exit 1; } ;;
          --install) p=$(cat "$2/prefix"); mkdir -p "$p/lib"; touch "$p/lib/$(basename "$2").a" ;;
          *) for a in "$@"; do case "$a" in -DCMAKE_INSTALL_PREFIX=*) prefix=${a#*=} ;; esac; done
             while [ "$1" != -B ]; do shift; done; mkdir -p "$2"; echo "$prefix" >"$2/prefix"
             # FreeType's configure step writes its options header (the options weblibs.py takes out).
             if [ "$(basename "$2")" = freetype ] && [ -z "${FAKE_NO_FTOPTION:-}" ]; then
               mkdir -p "$2/include/freetype/config"; printf '%s\n' "$FAKE_FTOPTION" >"$2/include/freetype/config/ftoption.h"
             fi ;;
        esac""",
}


class WebLibraries(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        bin_dir = self.root / "bin"
        bin_dir.mkdir()
        for name, body in TOOLS.items():
            tool = bin_dir / name
            script = 'echo "$(basename "$0") $*" >>"$FAKE_CALLS"\n' + textwrap.dedent(body).strip()
            tool.write_text("#!/bin/bash\n" + script + "\n")
            tool.chmod(0o755)
        self.calls = self.root / "calls"
        self.env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", XDG_CACHE_HOME=str(self.root / "cache"))
        self.env["FAKE_CALLS"] = str(self.calls)
        self.env["FAKE_FTOPTION"] = FTOPTION

    def tearDown(self):
        self.tmp.cleanup()

    def start(self, script=SCRIPT, **env):
        return subprocess.Popen(
            [sys.executable, str(script), "--jobs", "2"],
            env=dict(self.env, **env),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )

    def run_build(self, script=SCRIPT, **env):
        out, err = self.start(script, **env).communicate(timeout=60)
        return out.strip(), err

    def builds(self, library):
        return sum(
            line.startswith(f"cmake --build {self.root}") and line.split()[2].endswith(library)
            for line in self.calls.read_text().splitlines()
        )

    def test_two_builds_at_once_on_an_empty_cache_build_once_and_both_succeed(self):
        first, second = self.start(FAKE_SLEEP="0.2"), self.start(FAKE_SLEEP="0.2")
        results = [p.communicate(timeout=60) + (p.returncode,) for p in (first, second)]
        self.assertEqual([r[2] for r in results], [0, 0], [r[1] for r in results])
        prefix = results[0][0].strip()
        self.assertEqual(results[1][0].strip(), prefix)
        self.assertTrue(any("waiting" in r[1] for r in results))
        self.assertEqual(self.builds("libsdl2-ttf"), 1)
        libs = sorted(p.name for p in (Path(prefix) / "lib").iterdir())
        self.assertEqual(
            libs,
            sorted(
                [
                    "libz.a",
                    "libsdl2.a",
                    "freetype.a",
                    "pugixml.a",
                    "libsdl2-ttf.a",
                ]
            ),
        )
        self.assertEqual(
            sorted(p.name for p in Path(prefix).parent.iterdir()), sorted([Path(prefix).name, "lock", "src"])
        )  # no work folder left
        # Built once: a third build finds it and runs no tool but the version queries.
        before = self.calls.read_text()
        self.assertEqual(self.run_build()[0], prefix)
        self.assertNotIn("cmake --build", self.calls.read_text()[len(before) :])

    def test_the_key_follows_the_emscripten_version_and_the_recipe(self):
        prefix, _ = self.run_build()
        self.assertNotEqual(self.run_build(FAKE_EMCC="3.1.7")[0], prefix)
        changed = self.root / "weblibs.py"
        self.assertIn('CFLAGS = "-Oz"', SCRIPT.read_text())
        changed.write_text(SCRIPT.read_text().replace('CFLAGS = "-Oz"', 'CFLAGS = "-O3"'))
        self.assertNotEqual(self.run_build(changed)[0], prefix)
        self.assertEqual(self.run_build()[0], prefix)

    def test_a_failing_step_shows_its_log_and_the_next_build_starts_over(self):
        process = self.start(FAKE_FAIL="pugixml")
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 1)
        self.assertEqual(out, "")
        self.assertIn("broke", err)
        self.assertIn("pugixml.log", err)
        prefix, err = self.run_build()
        self.assertTrue((Path(prefix) / "lib" / "libsdl2-ttf.a").exists(), err)
        self.assertEqual(self.builds("libsdl2"), 2)

    def test_freetype_is_built_with_our_module_list_and_without_the_options_taken_out(self):
        tree = self.root / "freetype"
        weblibs.freetype_modules(tree)
        modules = (tree / "include/freetype/config/ftmodule.h").read_text()
        self.assertEqual(modules.count("FT_USE_MODULE("), 3)
        self.assertIn("tt_driver_class", modules)
        trimmed = weblibs.trimmed_freetype_options(FTOPTION + "\n#define FT_CONFIG_OPTION_USE_LZWX")
        self.assertEqual(
            [line for line in trimmed.splitlines() if line.startswith("#define")],
            ["#define TT_CONFIG_OPTION_BYTECODE_INTERPRETER", "#define FT_CONFIG_OPTION_USE_LZWX"],
        )
        # An option FreeType no longer has (renamed in a later version) stops the build: it would stay in.
        with self.assertRaisesRegex(weblibs.StepFailed, "TT_CONFIG_OPTION_BDF"):
            weblibs.trimmed_freetype_options(
                FTOPTION.replace("TT_CONFIG_OPTION_BDF", "TT_CONFIG_OPTION_BDF2")
            )
        # A configure step that wrote no options header: the build fails and says so.
        process = self.start(FAKE_NO_FTOPTION="1")
        _, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 1)
        self.assertIn("wrote no", err)


if __name__ == "__main__":
    unittest.main()
