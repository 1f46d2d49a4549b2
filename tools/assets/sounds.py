"""Sound effects, voices and the background music.

Effects and music are synthesised here (plain Python, fixed random seeds),
voices are spoken by espeak-ng and shaped by sox, and lame encodes the mp3s
(mono, 64 kbps).  Nothing is dithered, so the output is reproducible.
"""
import array
import math
import os
import random
import subprocess
import tempfile
import wave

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


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def write_wav(path, samples, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.89 / peak if peak > 0.89 else 1.0
    data = array.array("h", (int(max(-1.0, min(1.0, s * gain)) * 32767) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def to_mp3(wav, mp3):
    run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "64", wav, mp3])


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
    """Cross-fade the tail into the head so the sound loops without a seam."""
    n = len(s) - overlap
    out = s[:n]
    for i in range(overlap):
        g = i / overlap
        out[i] = s[n + i] * (1 - g) + s[i] * g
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


def fx_camera():
    n = seconds(0.32)
    w = noise(n, 77)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        click1 = math.exp(-t / 0.006)
        click2 = math.exp(-max(0.0, t - 0.11) / 0.01) if t >= 0.11 else 0.0
        whirr = 0.25 * math.exp(-max(0.0, t - 0.02) / 0.05) if t >= 0.02 else 0.0
        out[i] = w[i] * (click1 + 0.8 * click2 + whirr)
    out = highpass(out, 700)
    mix_into(out, tone(2400, 0.04, 0.0005, 0.006), 0.0, 0.5)
    mix_into(out, tone(1800, 0.04, 0.0005, 0.006), 0.11, 0.4)
    return fade_edges(out, 1)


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
    s = seamless_loop(s, seconds(LOOP_OVERLAP))
    return fade_edges(normalise(s, 0.6), 2)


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


PROGRESSION = ["F", "C", "Dm", "Bb", "F", "C", "Bb", "C", "Dm", "Am", "Bb", "C"]
# melody: (bar, beat, midi note, beats long)
MELODY = [
    (0, 0, 77, 1.5), (0, 1.5, 76, 0.5), (0, 2, 74, 2), (1, 0, 72, 3), (1, 3, 74, 1),
    (2, 0, 77, 2), (2, 2, 81, 2), (3, 0, 79, 3), (3, 3, 77, 1),
    (4, 0, 81, 1.5), (4, 1.5, 79, 0.5), (4, 2, 77, 2), (5, 0, 76, 2), (5, 2, 72, 2),
    (6, 0, 74, 2), (6, 2, 77, 2), (7, 0, 79, 4),
    (8, 0, 81, 2), (8, 2, 77, 2), (9, 0, 76, 3), (9, 3, 72, 1),
    (10, 0, 74, 2), (10, 2, 70, 2), (11, 0, 72, 2), (11, 2, 76, 2),
]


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
    return normalise(buf, 0.7)


# ------------------------------------------------------------- voices

def voice(text, wav_out, tmp):
    raw = os.path.join(tmp, "raw.wav")
    run(["espeak-ng", "-v", "en-us+f4", "-s", "135", "-p", "72", "-a", "180", "-w", raw, text])
    run(["sox", "-D", raw, "-r", str(RATE), "-c", "1", "-b", "16", wav_out,
         "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
         "pitch", "250", "highpass", "120", "treble", "3", "reverb", "12", "50", "30",
         "pad", "0", "0.15", "norm", "-1", "fade", "0.005", "reverse", "fade", "0.05", "reverse"])


def build_all(out):
    effects = {
        "click.mp3": fx_click,
        "tap_sound.mp3": fx_tap,
        "play_btn.mp3": fx_play,
        "level_viewtap.mp3": fx_chime,
        "texture_change.mp3": fx_swish,
        "Particle_sound.mp3": fx_sparkle,
        "Cream_playing.mp3": lambda: finish_loop(loop_cream()),
        "shower.mp3": lambda: finish_loop(loop_shower()),
        "towel_playing.mp3": lambda: finish_loop(loop_towel()),
        "steam_playing.mp3": lambda: finish_loop(loop_steam()),
        "Duskfair.mp3": music,
    }
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "s.wav")
        for name, fn in effects.items():
            write_wav(wav, fn())
            to_mp3(wav, os.path.join(out, name))
        for name, words in VOICES.items():
            voice(words, wav, tmp)
            to_mp3(wav, os.path.join(out, name))
    write_wav(os.path.join(out, "camera_Click.wav"), fx_camera())


if __name__ == "__main__":
    import sys
    build_all(sys.argv[1])
