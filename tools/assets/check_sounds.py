#!/usr/bin/env python3
"""Listens to the committed sounds the way a player meets them.

    python3 tools/assets/check_sounds.py [RESOURCES_DIR] [--report]

- every praise voice, decoded by pocketsphinx (US English model) against a
  grammar of the six praises and twelve near misses (PHRASES), must come out
  as its own phrase;
- every sound but the music, the loops too, must be within MAX_SPREAD_LU of
  the others in loudness (BS.1770, `loudness.py`), and the music at least
  MUSIC_UNDER_LU under the quietest of them as the game plays it (at
  MUSIC_VOLUME);
- every loop (the tool sounds and the music) must run on over its seam with
  neither a dip nor a click: `seam` below;
- the music must be at least MUSIC_MIN_SECONDS long and at most
  MUSIC_MAX_BYTES big (the browser build downloads it), repeat no stretch of
  itself (`self_similarity`), and its sections must be within
  MAX_SECTION_SPREAD_LU of each other in loudness.

The mp3s are decoded by mpg123, the decoder the game's mixer uses, so the
gapless trimming of the encoder's delay is the game's.  Needs the Debian
packages mpg123, sox, pocketsphinx, pocketsphinx-en-us and python3-numpy
(scripts/deps.sh --test installs them).  --report prints every figure.  Exit
code 0 when all is well, 1 with one line per fault.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sounds  # noqa: E402  (its tables only)
from loudness import db, loudness  # noqa: E402

MAX_SPREAD_LU = 4.0
MUSIC_UNDER_LU = 2.0
# The volume the game plays the music at (app/application.cpp, on launch).
MUSIC_VOLUME = 0.5
MUSIC_MIN_SECONDS = 180.0
MUSIC_MAX_BYTES = 1_300_000
MAX_SECTION_SPREAD_LU = 3.0
# The music repeats itself where some stretch of SIMILAR_SECONDS sounds like
# another one (see `self_similarity`) more than this; a literal repeat scores
# about 1, a tune played again over other chords and instruments about 0.5.
MAX_STRETCH_SIMILARITY = 0.8
SIMILAR_SECONDS = 8.0
# A seam passes when it dips no more than this much deeper than the loop
# dips by itself (see `seam`), and its step is no bigger than the loop's own.
SEAM_DIP_LIMIT_DB = 1.5
# What the recogniser chooses from: the praises and the words a listener
# could take them for (a near miss shared, a part of one, a word that rhymes).
NEAR_MISSES = [
    "oh no",
    "good",
    "you know",
    "yes",
    "no",
    "wow",
    "nice one",
    "very pretty",
    "perfectly",
    "well",
    "done",
    "super",
]
PHRASES = sorted(set(sounds.VOICE_PHRASES.values()) | set(NEAR_MISSES))
# Each voice is heard with this much silence before and after it, at the
# recogniser's rate.
VOICE_PAD_SECONDS = 0.3
HMM = "/usr/share/pocketsphinx/model/en-us/en-us"
DICT = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"
TOOLS = {"mpg123": "mpg123", "sox": "sox", "pocketsphinx_continuous": "pocketsphinx"}


# ------------------------------------------------------------------ decoding


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: only 16-bit WAV is measured" % path)
        channels, rate = w.getnchannels(), w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return data.reshape(-1, channels).mean(axis=1) / 32768.0, rate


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
    sq = np.take(x, np.arange(pos - reach, pos + reach), mode="wrap") ** 2
    around = sq.mean()
    sums = np.concatenate([[0.0], np.cumsum(sq)])
    ends = reach + np.arange(1, win, max(1, win // 8))  # windows ending just after pos
    quietest = ((sums[ends] - sums[ends - win]) / win).min()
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
    x = np.asarray(x, dtype=np.float64)
    win, reach = max(2, rate // 500), rate // 20
    at_seam = local_dip(x, 0, win, reach)
    others = sorted(local_dip(x, len(x) * (2 * k + 1) // 800, win, reach) for k in range(400))
    steps = np.sort(np.abs(x[1::7] - x[:-1:7])) if len(x) > 7 else np.zeros(0)
    typical = steps[int(len(steps) * 0.999)] if len(steps) else 0.0
    return at_seam - others[4], abs(x[0] - x[-1]) / max(typical, 1e-9)


# ------------------------------------------------------------------ music


def band_features(x, rate, hop_seconds=0.1, bands=36):
    """One vector a frame: the log energy in `bands` bands spaced evenly in
    pitch from 80 Hz to 8 kHz over 200 ms, every `hop_seconds`; each band
    less its mean over the piece (what is always there says nothing about
    where one is), each frame scaled to length 1."""
    hop, size = int(rate * hop_seconds), int(rate * hop_seconds) * 2
    n = len(x) // hop
    frames = np.take(x, np.arange(n)[:, None] * hop + np.arange(size)[None, :], mode="wrap") * np.hanning(
        size
    )
    power = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    freqs = np.fft.rfftfreq(size, 1 / rate)
    edges = np.geomspace(80, min(8000, rate / 2), bands + 1)
    which = np.digitize(freqs, edges) - 1
    energy = np.stack([power[:, which == b].sum(axis=1) for b in range(bands)], axis=1)
    f = np.log(energy + 1e-10)
    f -= f.mean(axis=0)
    return f / np.maximum(np.linalg.norm(f, axis=1, keepdims=True), 1e-12), hop_seconds


def self_similarity(x, rate, min_lag=SIMILAR_SECONDS, stretch=SIMILAR_SECONDS):
    """(whole, lag, stretch_best, at) of a loop played round and round.

    The similarity of two moments is the cosine of their band features; at a
    lag (from `min_lag` to the loop's length less `min_lag`) the piece is
    compared with itself shifted by that lag.  whole: the best mean over the
    whole loop (a piece whose two halves repeat scores high at half its
    length), at `lag` seconds.  stretch_best: the best mean over any
    `stretch`-long run of moments, at `at` (start, lag) in seconds: a section
    played twice scores about 1 there however long the rest is."""
    f, hop = band_features(x, rate)
    n = len(f)
    sim = f @ f.T
    lags = np.arange(int(min_lag / hop), n - int(min_lag / hop) + 1)
    t = np.arange(n)
    diag = sim[t[None, :], (t[None, :] + lags[:, None]) % n]  # diag[i, t]: moment t against t + lags[i]
    whole = diag.mean(axis=1)
    w = int(stretch / hop)
    wrapped = np.concatenate([diag, diag[:, :w]], axis=1)
    sums = np.concatenate([np.zeros((len(lags), 1)), np.cumsum(wrapped, axis=1)], axis=1)
    runs = (sums[:, w : w + n] - sums[:, :n]) / w
    i, start = np.unravel_index(np.argmax(runs), runs.shape)
    best = int(np.argmax(whole))
    return float(whole[best]), lags[best] * hop, float(runs[i, start]), (start * hop, lags[i] * hop)


def section_loudness(x, rate):
    """(name, LUFS) of every section of the music (sounds.MUSIC_SECTIONS)."""
    out, at = [], 0.0
    for name, bars in sounds.MUSIC_SECTIONS:
        a, b = int(round(at * rate)), int(round((at + bars * sounds.BAR) * rate))
        out.append((name, loudness(x[a:b], rate)))
        at += bars * sounds.BAR
    return out


# ------------------------------------------------------------------ voices


def grammar(path):
    with open(path, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar praise;\npublic <praise> = %s;\n" % " | ".join(PHRASES))


def recognise(path, tmp, gram):
    x, rate = decode(path, tmp)
    src = os.path.join(tmp, "voice.wav")
    plain = os.path.join(tmp, "voice16k.wav")
    sounds.write_wav(src, x, rate, limit=False)
    # -D: no dither, so the recogniser hears the same samples on every run.
    subprocess.run(
        [
            "sox",
            "-D",
            src,
            "-r",
            "16000",
            "-c",
            "1",
            "-b",
            "16",
            plain,
            "pad",
            str(VOICE_PAD_SECONDS),
            str(VOICE_PAD_SECONDS),
        ],
        check=True,
        stderr=subprocess.PIPE,
    )
    r = subprocess.run(
        [
            "pocketsphinx_continuous",
            "-infile",
            plain,
            "-jsgf",
            gram,
            "-dict",
            DICT,
            "-hmm",
            HMM,
            "-logfn",
            os.devnull,
        ],
        check=True,
        capture_output=True,
        text=True,
    )
    return " ".join(r.stdout.split())


# ------------------------------------------------------------------ the check


def check(folder, report):
    missing = [pkg for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    if missing or not os.path.isdir(HMM):
        return [
            "install the Debian packages %s (scripts/deps.sh --test)"
            % " ".join(sorted(set(missing + ["pocketsphinx-en-us"])))
        ]
    faults = []
    say = print if report else (lambda *a: None)
    with tempfile.TemporaryDirectory() as tmp:
        gram = os.path.join(tmp, "praise.gram")
        grammar(gram)
        for name, phrase in sounds.VOICE_PHRASES.items():
            heard = recognise(os.path.join(folder, name), tmp, gram)
            say("voice %-16s heard %r" % (name, heard))
            if heard != phrase:
                faults.append(
                    "%s: recognised as %r, not %r among %d phrases" % (name, heard, phrase, len(PHRASES))
                )

        levels = {}
        for name in sounds.ONE_SHOTS + sounds.LOOPS:
            x, rate = decode(os.path.join(folder, name), tmp)
            levels[name] = loudness(x, rate, circular=name in sounds.LOOPS)
            say(
                "%-8s %-20s %6.2f LUFS" % ("loop" if name in sounds.LOOPS else "one-shot", name, levels[name])
            )
        loudest, quietest = max(levels, key=levels.get), min(levels, key=levels.get)
        spread = levels[loudest] - levels[quietest]
        say("loudness spread %.2f LU (%s loudest, %s quietest)" % (spread, loudest, quietest))
        if spread > MAX_SPREAD_LU:
            faults.append(
                "the sounds' loudness spreads over %.2f LU (%s %.2f LUFS, %s %.2f LUFS); at most %.1f LU"
                % (spread, loudest, levels[loudest], quietest, levels[quietest], MAX_SPREAD_LU)
            )

        for name in sounds.LOOPS + [sounds.MUSIC]:
            x, rate = decode(os.path.join(folder, name), tmp)
            dip, step = seam(x, rate)
            say(
                "loop %-20s %6.2f s, seam dip %+.2f dB, seam step %.2f of the loop's largest steps"
                % (name, len(x) / rate, dip, step)
            )
            if dip < -SEAM_DIP_LIMIT_DB:
                faults.append(
                    "%s: the seam dips %.2f dB deeper than the loop dips anywhere else" % (name, -dip)
                )
            if step > 1.0:
                faults.append(
                    "%s: the seam jumps %.2f times the loop's largest steps (a click)" % (name, step)
                )
        x, rate = decode(os.path.join(folder, sounds.MUSIC), tmp)
        faults += check_music(os.path.join(folder, sounds.MUSIC), x, rate, levels[quietest], say)
    return faults


def check_music(path, x, rate, quietest, say):
    faults = []
    name, size, seconds = os.path.basename(path), os.path.getsize(path), len(x) / rate
    say("music %s: %.1f s, %d bytes" % (name, seconds, size))
    if seconds < MUSIC_MIN_SECONDS:
        faults.append("%s: %.1f s long; at least %.0f s" % (name, seconds, MUSIC_MIN_SECONDS))
    if size > MUSIC_MAX_BYTES:
        faults.append("%s: %d bytes; at most %d" % (name, size, MUSIC_MAX_BYTES))
    level = loudness(x, rate, circular=True)
    heard = level + db(MUSIC_VOLUME**2)
    say(
        "music loudness %.2f LUFS, played at %.2f LUFS: %.2f LU under the quietest sound"
        % (level, heard, quietest - heard)
    )
    if heard > quietest - MUSIC_UNDER_LU:
        faults.append(
            "%s: played at %.2f LUFS, not %.1f LU under the quietest sound (%.2f LUFS)"
            % (name, heard, MUSIC_UNDER_LU, quietest)
        )
    whole, lag, stretch, (start, stretch_lag) = self_similarity(x, rate)
    say(
        "music self-similarity: %.2f over the whole loop at a %.1f s lag; %.2f over %.0f s from %.1f s at a %.1f s "
        "lag" % (whole, lag, stretch, SIMILAR_SECONDS, start, stretch_lag)
    )
    if stretch > MAX_STRETCH_SIMILARITY:
        faults.append(
            "%s: the %.0f s from %.1f s come again %.1f s later (similarity %.2f; at most %.2f)"
            % (name, SIMILAR_SECONDS, start, stretch_lag, stretch, MAX_STRETCH_SIMILARITY)
        )
    sections = section_loudness(x, rate)
    say("music sections (LUFS): " + ", ".join("%s %.2f" % s for s in sections))
    values = [v for _, v in sections]
    if max(values) - min(values) > MAX_SECTION_SPREAD_LU:
        faults.append(
            "%s: the sections' loudness spreads over %.2f LU; at most %.1f LU"
            % (name, max(values) - min(values), MAX_SECTION_SPREAD_LU)
        )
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
    print(
        "every voice understood among %d phrases, the sounds within %.1f LU, every seam clean, "
        "the music without a repeat" % (len(PHRASES), MAX_SPREAD_LU)
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
