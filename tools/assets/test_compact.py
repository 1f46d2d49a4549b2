#!/usr/bin/env python3
"""The measures compact.py keeps or refuses a quantised image by, on small made-up images whose faults
are known (a banded sky, an eye's lost light, a see-through background, a colour change where nothing
shows), and the compaction itself on a flat drawing and a soft one."""
import os
import shutil
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compact  # noqa: E402


def sky(h=256, w=96):
    """A sky's soft vertical gradient, opaque."""
    t = np.linspace(0, 1, h)[:, None, None]
    top, bottom = np.array([120, 170, 235.0]), np.array([225, 238, 252.0])
    rgb = np.broadcast_to(top + (bottom - top) * t, (h, w, 3))
    return np.concatenate([rgb, np.full((h, w, 1), 255.0)], axis=2).round()


def face(size=200):
    """A flat face on a transparent ground: a skin disc, two dark eyes with a small light in each."""
    y, x = np.mgrid[:size, :size]
    img = np.zeros((size, size, 4))
    disc = (x - 100) ** 2 + (y - 100) ** 2 < 80**2
    img[disc] = (250, 220, 200, 255)
    for cx in (70, 130):
        img[(x - cx) ** 2 + (y - 90) ** 2 < 14**2] = (60, 40, 30, 255)
        img[(x - cx + 4) ** 2 + (y - 86) ** 2 < 3**2] = (255, 255, 255, 255)
    return img


def banded(img, levels):
    return (np.round(img / 255 * (levels - 1)) / (levels - 1) * 255).round()


class Measures(unittest.TestCase):
    def test_faults_a_parent_would_see_are_refused(self):
        f = face()
        lost_lights = f.copy()
        lost_lights[np.all(f == (255, 255, 255, 255), axis=2)] = (60, 40, 30, 255)
        see_through = sky()
        see_through[0, 0, 3] = 254
        cases = [
            ("a sky in steps of 1/15", sky(), banded(sky(), 16)),
            ("an eye's light gone", f, lost_lights),
            ("an opaque image with a see-through pixel", sky(), see_through),
        ]
        for what, a, b in cases:
            with self.subTest(what):
                self.assertFalse(compact.passes(compact.measures(a, b)), compact.measures(a, b))

    def test_what_does_not_show_passes(self):
        f = face()
        hidden = f.copy()
        hidden[f[..., 3] == 0, :3] = (255, 0, 255)  # the colour of pixels nobody sees
        rng = np.random.default_rng(7)
        dithered = np.clip(
            sky()
            + np.concatenate(
                [rng.integers(-1, 2, sky().shape[:2] + (3,)), np.zeros(sky().shape[:2] + (1,))], axis=2
            ),
            0,
            255,
        )
        for what, a, b in [
            ("the same", f, f.copy()),
            ("colour under alpha 0", f, hidden),
            ("a sky with a dither of one step", sky(), dithered),
        ]:
            with self.subTest(what):
                m = compact.measures(a, b)
                self.assertTrue(compact.passes(m), m)

    def test_ssim_sees_structure_not_brightness_alone(self):
        a = sky()[..., 0]
        self.assertAlmostEqual(compact.ssim(a, a, np.ones_like(a)), 1.0)
        self.assertLess(compact.ssim(a, banded(sky(), 6)[..., 0], np.ones_like(a)), compact.SSIM_MIN)


@unittest.skipUnless(shutil.which("pngquant") and shutil.which("zopflipng"), "needs pngquant and zopflipng")
class Compaction(unittest.TestCase):
    def run_on(self, img):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "a.png")
            Image.fromarray(img.astype(np.uint8), "RGBA").save(path)
            first = compact.compact(path)
            got = compact.rgba(path)
            with open(path, "rb") as f:
                data = f.read()
            Image.fromarray(img.astype(np.uint8), "RGBA").save(path)
            compact.compact(path)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, "two runs give different bytes")
        return first, got

    def test_a_flat_drawing_becomes_a_palette_that_looks_the_same(self):
        r, got = self.run_on(face())
        self.assertEqual(r["form"], "palette")
        self.assertLess(r["after"], r["before"])
        self.assertTrue(compact.passes(compact.measures(face(), got)))

    def test_a_picture_no_palette_holds_stays_exact(self):
        rng = np.random.default_rng(3)
        noisy = np.concatenate([rng.integers(0, 256, (64, 64, 3)), np.full((64, 64, 1), 255)], axis=2)
        r, got = self.run_on(noisy.astype(float))
        self.assertEqual(r["form"], "exact")
        np.testing.assert_array_equal(got, noisy)


if __name__ == "__main__":
    unittest.main()
