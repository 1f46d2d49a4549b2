"""Sound effects, voices and the background music.

Effects and music are synthesised here (plain Python, fixed random seeds),
voices are spoken by espeak-ng (a pinned voice and settings) and trimmed by
sox, and lame encodes the mp3s (mono; 64 kbps, the music 48 kbps).  Every
one-shot sound, the voices too, is scaled to the same loudness
(`loudness.loudness`); the loops are cross-faded into themselves with equal
power, so they run on over the seam.  Nothing is dithered, so the output is
reproducible.
"""
import array
import math
import os
import random
import subprocess
import tempfile
import wave

import loudness

RATE = 22050
TWO_PI = 2 * math.pi

# file: the word said, matched to the file name
VOICES = {
    "ohwow.mp3": "Oh wow!",
    "cool.mp3": "Cool!",
    "nice1.mp3": "Nice!",
    "pretty.mp3": "Pretty!",
    "Perfect.mp3": "Perfect!",
    "well_done.mp3": "Well done!",
}
# file: the phrase a listener (and the speech recogniser) must hear
VOICE_PHRASES = {name: words.lower().strip("!") for name, words in VOICES.items()}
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


def to_mp3(wav, mp3, kbps=64):
    run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(kbps), wav, mp3])


def read_wav(path):
    with wave.open(path, "rb") as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return [v / 32768.0 for v in data]


# Every one-shot is scaled to this loudness (dB below full scale, K-weighted,
# active part); a sound whose peaks would pass PEAK there is a design fault.
ONE_SHOT_LOUDNESS = -15.0
PEAK = 0.89  # where write_wav would start to limit


def even_loudness(s, name):
    gain = 10 ** ((ONE_SHOT_LOUDNESS - loudness.loudness(s, RATE)) / 20)
    peak = gain * max(abs(v) for v in s)
    if peak > PEAK:
        raise SystemExit("%s: too spiky to reach %.1f dB (its peaks would reach %.2f)" %
                         (name, ONE_SHOT_LOUDNESS, peak))
    return [v * gain for v in s]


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


def normalise(s, peak=0.8):
    m = max(1e-9, max(abs(x) for x in s))
    return [x * peak / m for x in s]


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


def finish_loop(s):
    # No fade at the ends: the cross-fade already joins them, a fade would dip.
    return normalise(seamless_loop(s, seconds(LOOP_OVERLAP)), 0.6)


# ------------------------------------------------------------- music

BPM = 84
BEAT = 60.0 / BPM
BAR = 4 * BEAT
NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11, "Bb": 10}


def midi_freq(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def chord_notes(name):
    """Triad in the middle octave for names like 'F', 'Dm', 'Bb'."""
    minor = name.endswith("m")
    root = NOTE[name[:-1] if minor else name] + 60
    return [root, root + (3 if minor else 4), root + 7]


# 32 bars (91 s): a tune, its answer played twice, the tune again, and a
# bridge that ends on C so the loop falls back onto the first F.
A = ["F", "C", "Dm", "Bb", "F", "C", "Bb", "C"]
B = ["Dm", "Am", "Bb", "C"]
BRIDGE = ["Bb", "C", "Am", "Dm", "Bb", "C", "F", "C"]
PROGRESSION = A + B + B + A + BRIDGE
# melody: (bar, beat, midi note, beats long); each phrase is written once and
# placed at the bars where it is played.
TUNE = [
    (0, 0, 77, 1.5), (0, 1.5, 76, 0.5), (0, 2, 74, 2), (1, 0, 72, 3), (1, 3, 74, 1),
    (2, 0, 77, 2), (2, 2, 81, 2), (3, 0, 79, 3), (3, 3, 77, 1),
    (4, 0, 81, 1.5), (4, 1.5, 79, 0.5), (4, 2, 77, 2), (5, 0, 76, 2), (5, 2, 72, 2),
    (6, 0, 74, 2), (6, 2, 77, 2), (7, 0, 79, 4),
]
ANSWER = [
    (0, 0, 81, 2), (0, 2, 77, 2), (1, 0, 76, 3), (1, 3, 72, 1),
    (2, 0, 74, 2), (2, 2, 70, 2), (3, 0, 72, 2), (3, 2, 76, 2),
]
ANSWER_END = [(0, 0, 81, 1), (0, 1, 79, 1), (0, 2, 77, 2), (1, 0, 76, 1), (1, 1, 77, 1), (1, 2, 79, 2),
              (2, 0, 77, 1), (2, 1, 74, 1), (2, 2, 70, 2), (3, 0, 72, 4)]
BRIDGE_TUNE = [
    (0, 0, 74, 1), (0, 1, 77, 1), (0, 2, 82, 2), (1, 0, 81, 1.5), (1, 1.5, 79, 0.5), (1, 2, 76, 2),
    (2, 0, 76, 1), (2, 1, 72, 1), (2, 2, 76, 1), (2, 3, 81, 1), (3, 0, 77, 3), (3, 3, 74, 1),
    (4, 0, 77, 1.5), (4, 1.5, 74, 0.5), (4, 2, 70, 2), (5, 0, 72, 1), (5, 1, 76, 1), (5, 2, 79, 2),
    (6, 0, 77, 2), (6, 2, 81, 2), (7, 0, 79, 3), (7, 3, 76, 1),
]
MELODY = [(bar + at, beat, m, beats)
          for phrase, at in ((TUNE, 0), (ANSWER, 8), (ANSWER_END, 12), (TUNE, 16), (BRIDGE_TUNE, 24))
          for bar, beat, m, beats in phrase]
# bars with a soft shaker on the off-beats (the answer and the bridge)
SHAKER_BARS = list(range(8, 16)) + list(range(24, 32))
# 56 kbps: at 48 the first frame is too small for the tag that tells the
# decoder the encoder's delay, and the loop would gain a gap of 1152 samples.
MUSIC_KBPS = 56


def add_voice(buf, start, dur, freq, gain, attack, release, partials, loop_n):
    """Add one note; the part that runs past the end wraps to the start."""
    n = seconds(dur + release * 3)
    s0 = seconds(start)
    w = [TWO_PI * freq * k / RATE for k, _ in partials]
    hold = seconds(dur)
    for i in range(n):
        t = i / RATE
        if i < hold:
            e = min(1.0, t / attack)
        else:
            e = math.exp(-(i - hold) / RATE / release)
        if e < 1e-4 and i > hold:
            break
        v = 0.0
        for (k, a), wk in zip(partials, w):
            v += a * math.sin(wk * i)
        buf[(s0 + i) % loop_n] += v * e * gain


def music():
    loop_n = seconds(len(PROGRESSION) * BAR)
    buf = [0.0] * loop_n
    for bar, name in enumerate(PROGRESSION):
        notes = chord_notes(name)
        t0 = bar * BAR
        # soft pad
        for m in notes:
            for detune in (0.997, 1.003):
                add_voice(buf, t0, BAR, midi_freq(m) * detune, 0.045, 0.6, 0.5,
                          ((1, 1.0), (2, 0.25)), loop_n)
        # bass on beats 1 and 3
        for beat in (0, 2):
            add_voice(buf, t0 + beat * BEAT, BEAT * 1.8, midi_freq(notes[0] - 24), 0.16,
                      0.02, 0.25, ((1, 1.0), (2, 0.3)), loop_n)
        # plucked arpeggio in eighths
        arp = [notes[0], notes[1], notes[2], notes[1] + 12, notes[2], notes[1], notes[0] + 12, notes[2]]
        for k, m in enumerate(arp):
            add_voice(buf, t0 + k * BEAT / 2, 0.05, midi_freq(m + 12), 0.07, 0.004, 0.22,
                      ((1, 1.0), (2, 0.35), (3, 0.12)), loop_n)
    # bell melody
    for bar, beat, m, beats in MELODY:
        add_voice(buf, bar * BAR + beat * BEAT, beats * BEAT * 0.6, midi_freq(m), 0.12, 0.005, 0.45,
                  ((1, 1.0), (2.0, 0.2), (3.0, 0.06)), loop_n)
    # shaker: a short tick of high noise on every off-beat eighth
    tick = highpass(noise(seconds(0.06), 91), 5000)
    tick = [x * math.exp(-i / RATE / 0.012) * 0.05 for i, x in enumerate(tick)]
    for bar in SHAKER_BARS:
        for k in range(4):
            start = seconds(bar * BAR + (k + 0.5) * BEAT)
            for i, x in enumerate(tick):
                buf[(start + i) % loop_n] += x
    return normalise(buf, 0.7)


# ------------------------------------------------------------- voices

# The praise voice: espeak-ng's US English with its second female variant, a
# bright pitch, a lively pace and a wide, sing-song intonation, nothing else on
# it (a recogniser and a child both understand it; the neighbouring settings,
# pitch 80-90 and pace 140-150, are understood as well).  sox trims the
# silence around the word and leaves 50 ms before it (the recogniser needs a
# moment of quiet to start on).
VOICE_ARGS = ["-v", "en-us+f2", "-s", "145", "-p", "85", "-m"]
VOICE_SSML = '<speak><prosody range="x-high">%s</prosody></speak>'


def voice(text, tmp):
    raw = os.path.join(tmp, "raw.wav")
    trimmed = os.path.join(tmp, "trimmed.wav")
    run(["espeak-ng"] + VOICE_ARGS + ["-w", raw, VOICE_SSML % text])
    run(["sox", "-D", raw, "-r", str(RATE), "-c", "1", "-b", "16", trimmed,
         "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
         "highpass", "100", "pad", "0.05", "0.12", "fade", "0.005", "reverse", "fade", "0.04", "reverse"])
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

        def save(name, samples, kbps=64):
            if name.endswith(".wav"):
                write_wav(os.path.join(out, name), samples)
            else:
                write_wav(wav, samples)
                to_mp3(wav, os.path.join(out, name), kbps)

        for name, fn in EFFECTS.items():
            save(name, even_loudness(fn(), name))
        for name, words in VOICES.items():
            save(name, even_loudness(voice(words, tmp), name))
        for name, fn in LOOP_SOUNDS.items():
            save(name, finish_loop(fn()))
        save(MUSIC, music(), MUSIC_KBPS)


if __name__ == "__main__":
    import sys
    build_all(sys.argv[1])
