#!/usr/bin/env python3
"""The measures check_sounds.py judges the sounds by, on small made-up sounds
whose faults are known: a faded seam, a click, a level change, a quiet part
the gate must drop, a stretch of music played twice."""
import math
import os
import random
import sys
import unittest

import numpy as np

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


def sine(freq, seconds, amplitude=1.0, rate=RATE):
    return amplitude * np.sin(2 * np.pi * freq * np.arange(int(seconds * rate)) / rate)


class Seam(unittest.TestCase):
    def test_faults_at_the_seam_are_found_and_a_clean_seam_passes(self):
        tremolo = [
            v * (0.2 + 0.8 * abs(math.sin(math.pi * 3 * i / RATE))) for i, v in enumerate(noise_loop())
        ]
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
    def test_the_standards_tone_at_its_level_at_any_rate(self):
        # BS.1770: a full-scale 997 Hz sine in one channel is -3.01 LUFS.
        for rate in (48000, 44100, 22050, 16000):
            self.assertAlmostEqual(
                loudness.loudness(sine(997, 2.0, rate=rate), rate), -3.01, delta=0.05, msg="at %d Hz" % rate
            )
        (shelf_b, shelf_a), (hp_b, hp_a) = loudness.k_filters(48000)
        # the standard's own coefficients at 48 kHz
        np.testing.assert_allclose(
            [v / shelf_a[0] for v in shelf_b + shelf_a],
            [1.53512485958697, -2.69169618940638, 1.19839281085285, 1.0, -1.69065929318241, 0.73248077421585],
            atol=1e-9,
        )
        np.testing.assert_allclose(hp_a, [1.0, -1.99004745483398, 0.99007225036621], atol=1e-9)

    def test_gates_drop_silence_and_parts_far_under_the_rest(self):
        loud = sine(997, 10.0, 0.5)
        alone = loudness.loudness(loud, RATE)
        self.assertAlmostEqual(alone, -3.01 - 6.02, delta=0.05)
        cases = [  # what follows the loud part, the loudness expected
            ("ten seconds of silence", np.zeros(10 * RATE), alone),
            # the relative gate lies 10 LU under the mean of both parts
            ("as long a part 20 dB down", sine(997, 10.0, 0.05), alone),
            (
                "as long a part 6 dB down, kept",
                sine(997, 10.0, 0.25),
                alone + 10 * math.log10((1 + 0.25) / 2),
            ),
        ]
        for name, tail, expected in cases:
            got = loudness.loudness(np.concatenate([loud, tail]), RATE)
            self.assertAlmostEqual(got, expected, delta=0.15, msg=name)

    def test_a_sound_shorter_than_a_block_is_measured_over_itself(self):
        click = sine(997, 0.05, 0.5)
        self.assertAlmostEqual(loudness.loudness(click, RATE), -3.01 - 6.02, delta=0.2)
        self.assertAlmostEqual(
            loudness.loudness(2 * click, RATE) - loudness.loudness(click, RATE), 6.02, places=2
        )

    def test_high_tones_weigh_more_than_low_ones(self):
        self.assertGreater(
            loudness.loudness(sine(4000, 0.5, 0.5), RATE) - loudness.loudness(sine(500, 0.5, 0.5), RATE), 3.0
        )
        self.assertLess(
            loudness.loudness(sine(25, 0.5, 0.5), RATE) - loudness.loudness(sine(500, 0.5, 0.5), RATE), -3.0
        )


def tune(seconds, seed, rate=11025):
    """A made-up piece: a random note (with a few partials) every quarter
    second over a chord that changes every two seconds."""
    rnd = random.Random(seed)
    out = np.zeros(int(seconds * rate))
    t = np.arange(int(0.5 * rate)) / rate
    for k in range(int(seconds * 4)):
        f = 220 * 2 ** (rnd.randrange(24) / 12)
        note = sum(a * np.sin(2 * np.pi * f * h * t) for h, a in ((1, 1.0), (2, 0.4), (3, 0.2))) * np.exp(
            -t / 0.15
        )
        at = int(k * 0.25 * rate)
        out[at : at + len(t)] += note[: len(out) - at]
        if k % 8 == 0:
            low = 110 * 2 ** (rnd.randrange(12) / 12)
            span = np.arange(int(2 * rate)) / rate
            seg = 0.3 * np.sin(2 * np.pi * low * span)
            out[at : at + len(seg)] += seg[: len(out) - at]
    return out, rate


class SelfSimilarity(unittest.TestCase):
    def test_a_stretch_played_twice_is_found_and_a_new_piece_passes(self):
        fresh, rate = tune(60, 1)
        again = fresh.copy()
        again[35 * rate : 47 * rate] = fresh[5 * rate : 17 * rate]  # 12 s from 5 s again at 35 s
        halves = np.concatenate([fresh[: 30 * rate], fresh[: 30 * rate]])
        limit = check_sounds.MAX_STRETCH_SIMILARITY
        fresh_whole, _, stretch, _ = check_sounds.self_similarity(fresh, rate)
        self.assertLess(stretch, limit)
        whole, lag, stretch, (start, stretch_lag) = check_sounds.self_similarity(again, rate)
        self.assertGreater(stretch, limit)
        self.assertAlmostEqual(stretch_lag, 30.0, delta=0.2)  # 35 s less 5 s, or round the loop
        self.assertTrue(4.5 <= start % 30 <= 9.5, start)
        whole, lag, stretch, _ = check_sounds.self_similarity(halves, rate)
        self.assertGreater(whole, 0.9)
        self.assertGreater(whole, fresh_whole + 0.3)
        self.assertAlmostEqual(lag, 30.0, delta=0.2)


if __name__ == "__main__":
    unittest.main()
