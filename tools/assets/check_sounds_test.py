#!/usr/bin/env python3
"""Plants faults in a copy of the sounds and expects check_sounds.py to name
each one: a praise that says another word, a one-shot far quieter than the
rest, and a music file that is its own piece played twice.

    python3 tools/assets/check_sounds_test.py RESOURCES_DIR
"""
import os
import shutil
import sys
import tempfile
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_sounds  # noqa: E402
import sounds  # noqa: E402

RESOURCES = (
    sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
)


class PlantedFaults(unittest.TestCase):
    def test_each_planted_fault_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name in sounds.ONE_SHOTS + sounds.LOOPS + [sounds.MUSIC]:
                shutil.copy(os.path.join(RESOURCES, name), tmp)
            shutil.copy(os.path.join(RESOURCES, "pretty.mp3"), os.path.join(tmp, "cool.mp3"))
            camera = os.path.join(tmp, "camera_Click.wav")
            x, rate = check_sounds.read_wav(camera)
            with wave.open(camera, "wb") as w:  # 12 dB down
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(rate)
                w.writeframes((x / 4 * 32767).astype("<i2").tobytes())
            with open(os.path.join(RESOURCES, sounds.MUSIC), "rb") as f:
                piece = f.read()
            with open(os.path.join(tmp, sounds.MUSIC), "wb") as f:  # the mp3 frames twice over
                f.write(piece + piece)
            faults = check_sounds.check(tmp, False)
        expected = [
            "cool.mp3: recognised as 'pretty'",
            "the sounds' loudness spreads over",
            "camera_Click.wav",
            "%s: %d bytes; at most" % (sounds.MUSIC, 2 * len(piece)),
            "come again",
        ]
        for part in expected:
            self.assertTrue(any(part in line for line in faults), "%r not in %s" % (part, faults))
        self.assertFalse(any(line.startswith("nice1.mp3") for line in faults), faults)


if __name__ == "__main__":
    unittest.main()
