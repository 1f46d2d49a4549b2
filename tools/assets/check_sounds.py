#!/usr/bin/env python3
"""Listens to the committed sounds the way a player meets them.

    python3 tools/assets/check_sounds.py [RESOURCES_DIR] [--report]

- every praise voice, decoded by pocketsphinx (US English model) against a
  grammar of the six praise phrases, must come out as its own phrase;
- every one-shot effect and voice must be within MAX_SPREAD_DB of the others
  in loudness (the measure is `loudness` below);
- every loop (the tool sounds and the music) must run on over its seam with
  neither a dip nor a click: `seam` below;
- the music must be at least MUSIC_MIN_SECONDS long and at most
  MUSIC_MAX_BYTES big (the browser build downloads it).

The mp3s are decoded by mpg123, the decoder the game's mixer uses, so the
gapless trimming of the encoder's delay is the game's.  Needs the Debian
packages mpg123, sox, pocketsphinx and pocketsphinx-en-us (scripts/deps.sh
--test installs them) and only Python's standard library.  --report prints
every figure.  Exit code 0 when all is well, 1 with one line per fault.
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sounds  # noqa: E402  (its tables only; it imports nothing outside the standard library)
from loudness import db, loudness  # noqa: E402

MAX_SPREAD_DB = 3.0
MUSIC_MIN_SECONDS = 90.0
MUSIC_MAX_BYTES = 1_000_000
# A seam passes when it dips no more than this much deeper than the loop
# dips by itself (see `seam`), and its step is no bigger than the loop's own.
SEAM_DIP_LIMIT_DB = 1.5
HMM = "/usr/share/pocketsphinx/model/en-us/en-us"
DICT = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"
TOOLS = {"mpg123": "mpg123", "sox": "sox", "pocketsphinx_continuous": "pocketsphinx"}


# ------------------------------------------------------------------ decoding

def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: only 16-bit WAV is measured" % path)
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    mono = [sum(data[i:i + channels]) / (channels * 32768.0) for i in range(0, len(data), channels)]
    return mono, rate


def decode(path, tmp):
    """Samples in -1..1 and the rate, as the game's decoder gives them."""
    if path.endswith(".wav"):
        return read_wav(path)
    out = os.path.join(tmp, "decoded.wav")
    subprocess.run(["mpg123", "-q", "-w", out, path], check=True, stderr=subprocess.PIPE)
    return read_wav(out)


# ------------------------------------------------------------------ seams

def local_dip(x, pos, win, reach):
    """How far the quietest `win`-long window touching `pos` falls below the
    mean level within `reach` of `pos`, in dB; `x` is read as a circle."""
    n = len(x)

    def power(a, b):
        return sum(x[i % n] ** 2 for i in range(a, b)) / (b - a)

    around = power(pos - reach, pos + reach)
    quietest = min(power(pos + k - win, pos + k) for k in range(1, win, max(1, win // 8)))
    return db(quietest) - db(around)


def seam(x, rate):
    """(dip_db, step_ratio) of a loop played round and round.

    dip_db: how much deeper the level dips at the seam than it dips anywhere
    else: the local dip of 2 ms windows at the seam (see `local_dip`, against
    the 50 ms around it) less the 1st percentile of the same dip at 400 places
    spread over the loop (negative: the seam dips more than the loop ever
    does by itself).
    step_ratio: the jump from the last sample to the first, over the loop's
    99.9th-percentile step between neighbours (above 1 is a click)."""
    win, reach = max(2, rate // 500), rate // 20
    at_seam = local_dip(x, 0, win, reach)
    others = sorted(local_dip(x, len(x) * (2 * k + 1) // 800, win, reach) for k in range(400))
    steps = sorted(abs(b - a) for a, b in zip(x[::7], x[1::7]))
    typical = steps[int(len(steps) * 0.999)] if steps else 0.0
    return at_seam - others[4], abs(x[0] - x[-1]) / max(typical, 1e-9)


# ------------------------------------------------------------------ voices

def grammar(path):
    phrases = sorted(set(sounds.VOICE_PHRASES.values()))
    with open(path, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar praise;\npublic <praise> = %s;\n" % " | ".join(phrases))


def recognise(path, tmp, gram):
    x, rate = decode(path, tmp)
    plain = os.path.join(tmp, "voice16k.wav")
    src = os.path.join(tmp, "voice.wav")
    sounds.write_wav(src, x, rate, limit=False)
    subprocess.run(["sox", src, "-r", "16000", "-c", "1", "-b", "16", plain], check=True, stderr=subprocess.PIPE)
    r = subprocess.run(["pocketsphinx_continuous", "-infile", plain, "-jsgf", gram, "-dict", DICT, "-hmm", HMM,
                        "-logfn", os.devnull], check=True, capture_output=True, text=True)
    return " ".join(r.stdout.split())


# ------------------------------------------------------------------ the check

def check(folder, report):
    missing = [pkg for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    if missing or not os.path.isdir(HMM):
        return ["install the Debian packages %s (scripts/deps.sh --test)" %
                " ".join(sorted(set(missing + ["pocketsphinx-en-us"])))]
    faults = []
    say = print if report else (lambda *a: None)
    with tempfile.TemporaryDirectory() as tmp:
        gram = os.path.join(tmp, "praise.gram")
        grammar(gram)
        for name, phrase in sounds.VOICE_PHRASES.items():
            heard = recognise(os.path.join(folder, name), tmp, gram)
            say("voice %-16s heard %r" % (name, heard))
            if heard != phrase:
                faults.append("%s: recognised as %r, not %r" % (name, heard, phrase))

        levels = {}
        for name in sounds.ONE_SHOTS:
            x, rate = decode(os.path.join(folder, name), tmp)
            levels[name] = loudness(x, rate)
            say("one-shot %-20s %6.2f dB (K-weighted, active part)" % (name, levels[name]))
        loudest, quietest = max(levels, key=levels.get), min(levels, key=levels.get)
        spread = levels[loudest] - levels[quietest]
        say("loudness spread %.2f dB (%s loudest, %s quietest)" % (spread, loudest, quietest))
        if spread > MAX_SPREAD_DB:
            faults.append("one-shot loudness spreads over %.2f dB (%s %.2f dB, %s %.2f dB); at most %.1f dB" %
                          (spread, loudest, levels[loudest], quietest, levels[quietest], MAX_SPREAD_DB))

        for name in sounds.LOOPS + [sounds.MUSIC]:
            path = os.path.join(folder, name)
            x, rate = decode(path, tmp)
            dip, step = seam(x, rate)
            say("loop %-20s %6.2f s, seam dip %+.2f dB, seam step %.2f of the loop's largest steps" %
                (name, len(x) / rate, dip, step))
            if dip < -SEAM_DIP_LIMIT_DB:
                faults.append("%s: the seam dips %.2f dB deeper than the loop dips anywhere else" % (name, -dip))
            if step > 1.0:
                faults.append("%s: the seam jumps %.2f times the loop's largest steps (a click)" % (name, step))
            if name == sounds.MUSIC:
                size = os.path.getsize(path)
                say("music %s: %.1f s, %d bytes" % (name, len(x) / rate, size))
                if len(x) / rate < MUSIC_MIN_SECONDS:
                    faults.append("%s: %.1f s long; at least %.0f s" % (name, len(x) / rate, MUSIC_MIN_SECONDS))
                if size > MUSIC_MAX_BYTES:
                    faults.append("%s: %d bytes; at most %d" % (name, size, MUSIC_MAX_BYTES))
    return faults


def main():
    args = [a for a in sys.argv[1:] if a != "--report"]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
    faults = check(folder, "--report" in sys.argv)
    for line in faults:
        print(line)
    if faults:
        print("%d sound faults" % len(faults))
        return 1
    print("every voice understood, one-shots within %.1f dB, every seam clean" % MAX_SPREAD_DB)
    return 0


if __name__ == "__main__":
    sys.exit(main())
