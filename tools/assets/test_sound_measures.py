#!/usr/bin/env python3
"""The measures check_sounds.py judges the sounds by, on small made-up loops
whose faults are known: a faded seam, a click, a level change."""
import math
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_sounds  # noqa: E402
import loudness  # noqa: E402

RATE = 22050


def noise_loop(seconds=1.0, seed=3):
    rnd = random.Random(seed)
    return [0.3 * rnd.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def faded(x, ms):
    n = int(RATE * ms / 1000)
    y = list(x)
    for i in range(n):
        y[i] *= i / n
        y[-1 - i] *= i / n
    return y


def stepped(x):
    y = list(x)
    y[0], y[-1] = 0.9, -0.9
    return y


class Seam(unittest.TestCase):
    def test_faults_at_the_seam_are_found_and_a_clean_seam_passes(self):
        tremolo = [v * (0.2 + 0.8 * abs(math.sin(math.pi * 3 * i / RATE))) for i, v in enumerate(noise_loop())]
        cases = [  # name, loop, dips, clicks
            ("steady noise", noise_loop(), False, False),
            ("noise that swells and fades by itself", tremolo, False, False),
            ("2 ms fades at both ends", faded(noise_loop(), 2), True, False),
            ("fades on a swelling sound", faded(tremolo, 2), True, False),
            ("a jump from the last sample to the first", stepped(noise_loop()), False, True),
        ]
        for name, x, dips, clicks in cases:
            dip, step = check_sounds.seam(x, RATE)
            self.assertEqual(dip < -check_sounds.SEAM_DIP_LIMIT_DB, dips, "%s: dip %.2f dB" % (name, dip))
            self.assertEqual(step > 1.0, clicks, "%s: step %.2f" % (name, step))


class Loudness(unittest.TestCase):
    def test_gain_and_silence_around_the_sound(self):
        burst = noise_loop(0.3)
        base = loudness.loudness(burst, RATE)
        self.assertAlmostEqual(loudness.loudness([2 * v for v in burst], RATE) - base, 6.02, places=1)
        padded = [0.0] * RATE + burst + [0.0] * RATE
        self.assertAlmostEqual(loudness.loudness(padded, RATE), base, delta=0.3)

    def test_high_tones_weigh_more_than_low_ones(self):
        def tone(f):
            return [0.5 * math.sin(2 * math.pi * f * i / RATE) for i in range(RATE // 2)]

        self.assertGreater(loudness.loudness(tone(4000), RATE) - loudness.loudness(tone(500), RATE), 3.0)
        self.assertLess(loudness.loudness(tone(25), RATE) - loudness.loudness(tone(500), RATE), -3.0)


if __name__ == "__main__":
    unittest.main()
