"""Sound effects, voices and the background music.

Effects are synthesised here (Python and numpy, fixed random seeds), the
music by music.py, voices are spoken by festival (a pinned voice and
settings) and trimmed by sox, and lame encodes the mp3s (mono, 40 kbps on
average: `to_mp3`).  Every sound is scaled to its loudness (BS.1770,
`loudness.loudness`): the one-shots, the voices too, to one, the loops a
little under them, the music under both; the loops are cross-faded into
themselves with equal power, so they run on over the seam.  Nothing is
dithered, so the output is reproducible.
"""
import array
import math
import os
import random
import subprocess
import tempfile
import wave

import numpy as np

import loudness
import music

RATE = 22050
TWO_PI = 2 * math.pi

# file: the word said, matched to the file name
VOICES = {
    "ohwow.mp3": "Oh! Wow!",
    "cool.mp3": "Cool!",
    "nice1.mp3": "Nice!",
    "pretty.mp3": "Pretty!",
    "Perfect.mp3": "Perfect!",
    "well_done.mp3": "Well done!",
}
# file: the phrase a listener (and the speech recogniser) must hear
VOICE_PHRASES = {name: words.lower().replace("!", "") for name, words in VOICES.items()}
MUSIC = "Duskfair.mp3"


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def write_wav(path, samples, rate=RATE, limit=True):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.89 / peak if limit and peak > 0.89 else 1.0
    data = array.array("h", (int(max(-1.0, min(1.0, s * gain)) * 32767) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


# Every mp3 at an average of 40 kbps (lame's ABR: each frame gets the bits its
# sound needs). At 22.05 kHz that keeps the whole band up to 10.4 kHz, where
# lame's low pass starts; the band levels of every sound stay within 1 dB of
# the 56 - 64 kbps files before (32 kbps would cut everything over 8.3 kHz:
# the sparkles' shimmer, the shaker, a voice's "s"). Averaged, not constant:
# a constant rate under 56 kbps leaves the first frame too small for the tag
# that tells the decoder the encoder's delay and padding, so a loop would
# gain a gap of 1152 samples; lame writes that frame large in ABR.
KBPS = 40


def to_mp3(wav, mp3, kbps=KBPS):
    run(["lame", "--quiet", "--noreplaygain", "-m", "m", "--abr", str(kbps), wav, mp3])


def read_wav(path):
    with wave.open(path, "rb") as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return [v / 32768.0 for v in data]


# Every sound is scaled to a loudness (BS.1770, `loudness.loudness`, LUFS): the
# one-shots, the voices too, to ONE_SHOT_LOUDNESS, the tool loops a little
# under them (they run on while the finger moves), the music as loud as the
# one-shots in its file: the game plays it at half volume (6 dB down), so the
# player hears it 6 LU under the one-shots and 4 under the loops.
# A sound whose peaks would pass PEAK there is a design fault.
ONE_SHOT_LOUDNESS = -18.0
LOOP_LOUDNESS = -20.0
MUSIC_LOUDNESS = -18.0
PEAK = 0.89  # where write_wav would start to limit


def to_loudness(s, target, name, circular=False):
    gain = 10 ** ((target - loudness.loudness(s, RATE, circular)) / 20)
    peak = gain * max(abs(v) for v in s)
    if peak > PEAK:
        raise SystemExit(
            "%s: too spiky to reach %.1f LUFS (its peaks would reach %.2f)" % (name, target, peak)
        )
    return [v * gain for v in s]


def even_loudness(s, name):
    return to_loudness(s, ONE_SHOT_LOUDNESS, name)


def limit_peaks(s, ceiling=PEAK * 0.95, hold=0.002, release=0.04):
    """`s` with the peaks above `ceiling` turned down: the gain falls to what
    the loudest sample within `hold` (before and after) allows, and comes
    back over `release`; the rest of the sound is left as it was."""
    x = np.asarray(s, dtype=np.float64)
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(x), 1e-12))
    h = max(1, seconds(hold))
    padded = np.concatenate([np.ones(h), need, np.ones(h)])
    windows = np.lib.stride_tricks.sliding_window_view(padded, 2 * h + 1)
    need = windows.min(axis=1)
    gain, g, back = np.empty_like(need), 1.0, 1 - math.exp(-1 / (release * RATE))
    for i, v in enumerate(need):
        g = v if v < g else g + (v - g) * back
        gain[i] = g
    return list(x * gain)


def voice_loudness(s, name):
    """A voice at the one-shots' loudness: the same gain, and where her
    loudest vowels would then pass full scale, those few milliseconds turned
    down (the recogniser, like a child, hears the words unchanged; an all-pass
    or a compressor over the whole word made "cool" into "you know")."""
    for _ in range(3):
        gain = 10 ** ((ONE_SHOT_LOUDNESS - loudness.loudness(s, RATE)) / 20)
        s = limit_peaks([v * gain for v in s])
    return even_loudness(s, name)


def seconds(t):
    return int(round(t * RATE))


def env_ad(i, n, attack, rel):
    """Linear attack, exponential-ish release envelope over n samples."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * math.exp(-t / rel)


def fade_edges(s, ms=3.0):
    n = max(1, seconds(ms / 1000))
    for i in range(min(n, len(s))):
        g = i / n
        s[i] *= g
        s[-1 - i] *= g
    return s


# ------------------------------------------------------------- noise tools


def noise(n, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(n)]


def lowpass(s, cutoff):
    a = 1 - math.exp(-TWO_PI * cutoff / RATE)
    y, out = 0.0, []
    for x in s:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(s, cutoff):
    lp = lowpass(s, cutoff)
    return [x - l for x, l in zip(s, lp)]


def seamless_loop(s, overlap):
    """Cross-fade the tail into the head so the sound loops without a seam.
    The fade keeps the power (sine and cosine gains), so noise, whose two
    halves are unrelated, keeps its level through the fade."""
    n = len(s) - overlap
    out = s[:n]
    for i in range(overlap):
        g = (i + 0.5) / overlap * math.pi / 2
        out[i] = s[n + i] * math.cos(g) + s[i] * math.sin(g)
    return out


# ------------------------------------------------------------- effects


def tone(freq, dur, attack=0.003, rel=0.08, harmonics=((1, 1.0),), glide=0.0):
    n = seconds(dur)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + glide * t / dur)
        ph += TWO_PI * f / RATE
        v = sum(a * math.sin(ph * k) for k, a in harmonics)
        out.append(v * env_ad(i, n, attack, rel))
    return out


def mix_into(dst, src, at, gain=1.0):
    start = seconds(at)
    need = start + len(src)
    if len(dst) < need:
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def fx_click():
    s = tone(1900, 0.05, 0.001, 0.008, ((1, 1.0), (2, 0.3)))
    n = noise(len(s), 11)
    s = [a + 0.25 * b * math.exp(-i / 60) for i, (a, b) in enumerate(zip(s, n))]
    return fade_edges(s, 1)


def fx_tap():
    s = tone(620, 0.09, 0.001, 0.025, ((1, 1.0), (2, 0.2)), glide=0.6)
    return fade_edges(s, 1)


def fx_play():
    s = []
    mix_into(s, tone(660, 0.25, 0.002, 0.08, ((1, 1), (2, 0.3), (3, 0.1))), 0.0)
    mix_into(s, tone(990, 0.35, 0.002, 0.12, ((1, 1), (2, 0.3), (3, 0.1))), 0.08)
    mix_into(s, tone(1320, 0.4, 0.002, 0.15, ((1, 0.8), (2, 0.2))), 0.16)
    return fade_edges(s)


def fx_chime():
    s = []
    for k, f in enumerate((784, 988, 1175, 1568)):
        mix_into(s, tone(f, 0.6, 0.002, 0.2, ((1, 1), (2.76, 0.15))), k * 0.07, 0.7)
    return fade_edges(s)


def fx_swish():
    n = seconds(0.45)
    w = noise(n, 23)
    out = []
    lp = 0.0
    for i, x in enumerate(w):
        t = i / n
        cutoff = 600 + 5000 * math.sin(math.pi * t)
        a = 1 - math.exp(-TWO_PI * cutoff / RATE)
        lp += a * (x - lp)
        out.append(lp * math.sin(math.pi * t) ** 2)
    for k, f in enumerate((1760, 2217, 2637)):
        mix_into(out, tone(f, 0.25, 0.002, 0.06), 0.15 + k * 0.05, 0.25)
    return fade_edges(out)


def fx_sparkle():
    s = []
    rnd = random.Random(5)
    for k in range(9):
        f = rnd.choice((1568, 1760, 2093, 2349, 2637, 3136))
        mix_into(s, tone(f, 0.3, 0.001, 0.07, ((1, 1), (3, 0.1))), k * 0.055, 0.45)
    return fade_edges(s)


def shutter_click(n, seed, bright):
    """One blade snap: a short burst of noise on a small wooden knock."""
    w = lowpass(noise(n, seed), bright)
    out = []
    for i, x in enumerate(w):
        t = i / RATE
        out.append(x * math.exp(-t / 0.02) + 0.5 * math.sin(TWO_PI * 210 * t) * math.exp(-t / 0.04))
    return out


def fx_camera():
    """A shutter as a child knows it: snap, the winder's purr, snap."""
    out = []
    mix_into(out, shutter_click(seconds(0.09), 77, 5000), 0.0)
    n = seconds(0.2)
    purr = highpass(lowpass(noise(n, 78), 2600), 500)
    for i in range(n):
        t = i / RATE
        ratchet = 0.5 + 0.5 * math.sin(TWO_PI * 55 * t) ** 2
        purr[i] *= 0.8 * ratchet * math.sin(math.pi * t / 0.2)
    mix_into(out, purr, 0.05)
    mix_into(out, shutter_click(seconds(0.09), 79, 6500), 0.25, 0.85)
    return fade_edges(highpass(out, 90), 1)


# ------------------------------------------------------------- tool loops

LOOP_LEN = 3.0
LOOP_OVERLAP = 0.4


def loop_cream():
    n = seconds(LOOP_LEN + LOOP_OVERLAP)
    w = lowpass(noise(n, 31), 900)
    out = []
    for i, x in enumerate(w):
        t = i / RATE
        squish = 0.55 + 0.45 * math.sin(TWO_PI * 2.0 * t) ** 2
        out.append(x * squish)
    return out


def loop_shower():
    n = seconds(LOOP_LEN + LOOP_OVERLAP)
    w = noise(n, 41)
    hiss = highpass(lowpass(w, 6000), 400)
    rnd = random.Random(42)
    out = list(hiss)
    for _ in range(60):  # single drops splashing
        at = rnd.uniform(0, LOOP_LEN + LOOP_OVERLAP - 0.05)
        mix_into(out, tone(rnd.uniform(900, 2200), 0.04, 0.001, 0.01), at, 0.15)
    return out[:n]


def loop_towel():
    n = seconds(LOOP_LEN + LOOP_OVERLAP)
    w = highpass(lowpass(noise(n, 53), 2500), 300)
    out = []
    for i, x in enumerate(w):
        t = i / RATE
        rub = abs(math.sin(TWO_PI * 1.5 * t)) ** 1.5  # three strokes a second
        out.append(x * (0.15 + 0.85 * rub))
    return out


def loop_steam():
    n = seconds(LOOP_LEN + LOOP_OVERLAP)
    w = highpass(noise(n, 61), 2500)
    out = []
    for i, x in enumerate(w):
        t = i / RATE
        out.append(x * (0.8 + 0.2 * math.sin(TWO_PI * (1 / LOOP_LEN) * t)))
    return out


def finish_loop(s, name):
    # No fade at the ends: the cross-fade already joins them, a fade would dip.
    return to_loudness(seamless_loop(s, seconds(LOOP_OVERLAP)), LOOP_LOUDNESS, name, circular=True)


# ------------------------------------------------------------- music

# music.py writes the piece; its sections and bar are what the check measures.
MUSIC_SECTIONS = music.MUSIC_SECTIONS
BAR = music.BAR
MUSIC_KBPS = KBPS


# ------------------------------------------------------------- voices

# The praise voice: festival's US English HTS voice (cmu_us_slt_arctic_hts), a
# young woman's natural, warm voice (espeak-ng's formant voices and flite's
# are buzzy and flat beside it), spoken 15 % slower than its own pace (the
# "-r" of its engine): clear for a child and lively still.  A higher pitch
# (sox's pitch or speed) made her sound younger, but "cool" then came out as
# "you know" to the recogniser; "cool" is the word that decides the pace, it
# is understood at a pace of 0.84 - 0.86 only (the other five at 0.75 - 1.0).
# "Oh wow" is said as two calls: said as one, the engine clips its "oh".  sox
# takes the voice to the game's rate without dither, trims the silence around
# the word and shortens the pause inside it to 0.12 s, takes away the rumble
# under 200 Hz that a phone speaker turns into buzz, and leaves 50 ms before
# the word (the recogniser needs a moment of quiet to start on).
VOICE = "cmu_us_slt_arctic_hts"
VOICE_PACE = 0.85
VOICE_HIGHPASS = 200
VOICE_TRIM = "0.5%"


def voice(text, tmp):
    raw = os.path.join(tmp, "raw.wav")
    trimmed = os.path.join(tmp, "trimmed.wav")
    words = os.path.join(tmp, "words.txt")
    with open(words, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    pace = '(set! hts_engine_params (append %s::hts_engine_params (list \'("-r" %s))))' % (VOICE, VOICE_PACE)
    run(["text2wave", "-eval", "(voice_%s)" % VOICE, "-eval", pace, words, "-o", raw])
    run(
        [
            "sox",
            "-D",
            raw,
            "-r",
            str(RATE),
            "-c",
            "1",
            "-b",
            "16",
            trimmed,
            "silence",
            "-l",
            "1",
            "0.01",
            VOICE_TRIM,
            "-1",
            "0.12",
            VOICE_TRIM,
            "reverse",
            "silence",
            "1",
            "0.01",
            VOICE_TRIM,
            "reverse",
            "highpass",
            str(VOICE_HIGHPASS),
            "pad",
            "0.05",
            "0.12",
            "fade",
            "0.005",
            "reverse",
            "fade",
            "0.04",
            "reverse",
        ]
    )
    return read_wav(trimmed)


EFFECTS = {
    "click.mp3": fx_click,
    "tap_sound.mp3": fx_tap,
    "play_btn.mp3": fx_play,
    "level_viewtap.mp3": fx_chime,
    "texture_change.mp3": fx_swish,
    "Particle_sound.mp3": fx_sparkle,
    "camera_Click.wav": fx_camera,
}
LOOP_SOUNDS = {
    "Cream_playing.mp3": loop_cream,
    "shower.mp3": loop_shower,
    "towel_playing.mp3": loop_towel,
    "steam_playing.mp3": loop_steam,
}
# Everything played once, the voices too: these share one loudness.
ONE_SHOTS = list(EFFECTS) + list(VOICES)
LOOPS = list(LOOP_SOUNDS)


def build_all(out):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "s.wav")

        def save(name, samples, kbps=KBPS):
            if name.endswith(".wav"):
                write_wav(os.path.join(out, name), samples)
            else:
                write_wav(wav, samples)
                to_mp3(wav, os.path.join(out, name), kbps)

        for name, fn in EFFECTS.items():
            save(name, even_loudness(fn(), name))
        for name, words in VOICES.items():
            save(name, voice_loudness(voice(words, tmp), name))
        for name, fn in LOOP_SOUNDS.items():
            save(name, finish_loop(fn(), name))
        save(MUSIC, to_loudness(music.music(), MUSIC_LOUDNESS, MUSIC, circular=True), MUSIC_KBPS)


if __name__ == "__main__":
    import sys

    build_all(sys.argv[1])
