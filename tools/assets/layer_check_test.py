#!/usr/bin/python3
"""The layer check finds each kind of fault it is there for, planted in a copy of the resources.

    /usr/bin/python3 tools/assets/layer_check_test.py RESOURCES SOURCE_ROOT
"""
import os
import sys
import tempfile
import unittest

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layer_check as L  # noqa: E402

RESOURCES, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


class PlantedFaults(unittest.TestCase):
    """Each case spoils one or two images and runs the whole check on the result."""

    def run_check(self, spoil):
        with tempfile.TemporaryDirectory() as tmp:
            for name in os.listdir(RESOURCES):
                src = os.path.join(RESOURCES, name)
                if os.path.isfile(src):
                    os.symlink(src, os.path.join(tmp, name))
            spoil(tmp)
            res, pts = L.Res(tmp), L.Points(SOURCE)
            faults = L.check_spa(res, pts, None, [])
            for screen in (L.makeup_screen(res, pts), L.dress_screen(res, pts)):
                faults += L.check_screen(res, screen, None, [])
            return faults + L.check_lashes_on_shadows(res, pts, [])

    @staticmethod
    def replace(folder, name, img):
        os.remove(os.path.join(folder, name))
        img.save(os.path.join(folder, name))

    def test_two_equal_items_of_a_family(self):
        def spoil(folder):
            for kind in ("Use", "Penal"):
                name = "Braclate %%d_%s.png" % kind
                self.replace(folder, name % 5, Image.open(os.path.join(RESOURCES, name % 1)))

        faults = self.run_check(spoil)
        self.assertIn(
            "dress: Braclate %d_Use.png 1 and 5 look alike on the girl (difference 0.000 < 0.300)", faults
        )
        self.assertIn("Braclate %d_Penal.png 1 and 5 look alike (difference 0.000 < 0.300)", faults)

    def test_a_hair_over_the_eye_and_a_necklace_under_the_panel(self):
        pts = L.Points(SOURCE)
        (hx, hy), (ex, ey) = pts.makeup["makeupHair 4_Use.png"], pts.makeup["Eye-Ball.png"]

        def spoil(folder):
            hair = Image.open(os.path.join(RESOURCES, "makeupHair 2_Use.png")).convert("RGBA")
            cx, cy = hair.width / 2 + (ex - 93 - hx), hair.height / 2 - (
                ey - hy
            )  # the right eye of the image
            ImageDraw.Draw(hair).ellipse((cx - 30, cy - 30, cx + 30, cy + 30), fill=(40, 20, 20, 255))
            self.replace(folder, "makeupHair 2_Use.png", hair)
            neck = Image.open(os.path.join(RESOURCES, "Neckless 6_Use.png")).convert("RGBA")
            long = Image.new("RGBA", (neck.width, neck.height * 3), (0, 0, 0, 0))
            long.alpha_composite(neck, (0, neck.height))
            ImageDraw.Draw(long).rectangle(
                (0, neck.height * 2, neck.width, neck.height * 3 - 1), fill=(200, 0, 0, 255)
            )
            self.replace(folder, "Neckless 6_Use.png", long)

        faults = self.run_check(spoil)
        self.assertTrue(any(f.startswith("makeup: makeupHair 2_Use.png covers") for f in faults), faults)
        self.assertTrue(any("of Neckless 6_Use.png lies under the bottom panel" in f for f in faults), faults)

    def test_lashes_up_into_the_brows(self):
        def spoil(folder):
            lash = Image.open(os.path.join(RESOURCES, "Eye Lash 2_Use.png")).convert("RGBA")
            tall = Image.new("RGBA", (lash.width, lash.height + 240), (0, 0, 0, 0))
            tall.alpha_composite(lash, (0, 120))
            cx, cy = tall.width / 2, tall.height / 2
            # long strokes from the right lid up through the right brow (87 px above the lash point)
            ImageDraw.Draw(tall).line(
                (cx + 50, cy - 40, cx + 140, cy - 100), fill=(40, 20, 60, 255), width=12
            )
            self.replace(folder, "Eye Lash 2_Use.png", tall)

        faults = self.run_check(spoil)
        self.assertTrue(
            any(f.startswith("makeup: Eye Lash 2_Use.png crosses the brows") for f in faults), faults
        )

    def test_accessories_too_small_to_see(self):
        def spoil(folder):
            for name in ("Earing-3_Use.png", "Braclate 7_Use.png"):  # each drawn at half its size
                item = Image.open(os.path.join(RESOURCES, name)).convert("RGBA")
                half = item.resize((item.width // 2, item.height // 2), Image.LANCZOS)
                small = Image.new("RGBA", item.size, (0, 0, 0, 0))
                small.alpha_composite(half, (item.width // 4, item.height // 4))
                self.replace(folder, name, small)

        faults = self.run_check(spoil)
        self.assertTrue(any(f.startswith("dress: Earing-3_Use.png shows only") for f in faults), faults)
        self.assertTrue(any(f.startswith("dress: Braclate 7_Use.png shows only") for f in faults), faults)
        self.assertFalse(any("Earing-4_Use.png shows only" in f for f in faults), faults)

    def test_lashes_the_colour_of_a_shadow(self):
        def spoil(folder):
            lash = Image.open(os.path.join(RESOURCES, "Eye Lash 10_Use.png")).convert("RGBA")
            alpha = lash.getchannel("A")
            lash = Image.new("RGBA", lash.size, (0x8A, 0x3F, 0xE0, 255))  # eye shadow 1's purple
            lash.putalpha(alpha)
            self.replace(folder, "Eye Lash 10_Use.png", lash)

        faults = self.run_check(spoil)
        self.assertTrue(
            any(
                f.startswith("makeup: Eye Lash 10_Use.png hardly shows on Eye Shadow 1_Use.png")
                for f in faults
            ),
            faults,
        )

    def test_a_towel_cap_pulled_down_over_the_spots(self):
        def spoil(folder):
            towel = Image.open(os.path.join(RESOURCES, "Towel.png")).convert("RGBA")
            low = Image.new("RGBA", towel.size, (0, 0, 0, 0))
            low.alpha_composite(towel, (0, 40))  # the brim 40 px lower
            self.replace(folder, "Towel.png", low)

        faults = self.run_check(spoil)
        self.assertTrue(any("of Pimple.png 6 lies off the skin" in f for f in faults), faults)
        self.assertTrue(any("of Face Mask.png lies on the towel cap" in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
