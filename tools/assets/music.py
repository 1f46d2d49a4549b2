"""The background music: "Duskfair", a gentle tune in eight sections.

Each section has its own chords, tune, rhythm and instruments (SECTIONS); the
tunes of the later sections grow out of the earlier ones (the same opening
turned, its rhythm moved, another octave, another key) but none is played
twice, so a child hears a piece, not a loop.  The notes are drawn from fixed
seeds, so every run writes the same samples; a note that rings past the end
wraps round to the start, and the last section ends on the chord that leads
back into the first, so the loop has no seam.  Every section is brought to
one loudness (BS.1770), the gain turned over a beat at each border.
"""
import math
import random

import numpy as np

import loudness

RATE = 22050
BPM = 84
BEAT = 60.0 / BPM
BAR = 4 * BEAT

NOTE = {"C": 0, "Db": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "G": 7, "Ab": 8, "A": 9, "Bb": 10, "B": 11}
# The scale the tunes move in, as semitones above the key's tonic.
MAJOR = (0, 2, 4, 5, 7, 9, 11)


def midi_freq(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def chord_notes(name, shift=0):
    """The triad (middle octave) of a name like 'F', 'Dm' or 'Bb', `shift`
    semitones up."""
    minor = name.endswith("m")
    root = NOTE[name[:-1] if minor else name] + 60 + shift
    if root > 66:
        root -= 12
    return [root, root + (3 if minor else 4), root + 7]


# ------------------------------------------------------------- instruments
# An instrument is its partials (ratio to the note, level, how fast it dies
# away: seconds, None for held), its attack and its release in seconds, and a
# vibrato (depth as a ratio, rate in Hz).
INSTRUMENTS = {
    "pad": dict(
        partials=((1, 1.0, None), (2, 0.3, None), (3, 0.12, None), (4, 0.05, None)),
        attack=0.5,
        release=0.6,
        detune=0.004,
    ),
    "bell": dict(
        partials=((1, 1.0, 1.2), (2.0, 0.3, 0.5), (3.0, 0.1, 0.25), (5.4, 0.05, 0.12)),
        attack=0.004,
        release=0.5,
    ),
    "flute": dict(
        partials=((1, 1.0, None), (2, 0.22, None), (3, 0.07, None)),
        attack=0.06,
        release=0.18,
        vibrato=(0.005, 5.2),
        breath=0.04,
    ),
    "marimba": dict(
        partials=((1, 1.0, 0.45), (3.93, 0.25, 0.06), (10.0, 0.05, 0.02)), attack=0.002, release=0.1
    ),
    "musicbox": dict(partials=((1, 1.0, 0.9), (3.0, 0.25, 0.3), (6.1, 0.1, 0.1)), attack=0.002, release=0.3),
    "kalimba": dict(partials=((1, 1.0, 0.7), (5.4, 0.22, 0.08), (2.0, 0.1, 0.2)), attack=0.003, release=0.25),
    "pluck": dict(
        partials=((1, 1.0, 0.35), (2, 0.45, 0.18), (3, 0.2, 0.1), (4, 0.1, 0.06)), attack=0.003, release=0.15
    ),
    "bass": dict(partials=((1, 1.0, 1.5), (2, 0.35, 0.6), (3, 0.1, 0.3)), attack=0.015, release=0.12),
}


def render_note(inst, freq, dur, rnd):
    """One note of `inst` held for `dur` seconds, with its release after."""
    timbre = INSTRUMENTS[inst]
    release = timbre["release"]
    n = int((dur + release * 4) * RATE)
    t = np.arange(n) / RATE
    env = np.minimum(1.0, t / timbre["attack"])
    env = np.where(t < dur, env, env * np.exp(-(t - dur) / release))
    depth, rate = timbre.get("vibrato", (0.0, 0.0))
    # vibrato fades in over the first quarter second, as a player's does
    phase_mod = depth * np.minimum(1.0, t / 0.25) * np.sin(2 * math.pi * rate * t) / max(rate, 1e-9) * freq
    out = np.zeros(n)
    for detune in (
        ((1 - timbre.get("detune", 0)), (1 + timbre.get("detune", 0))) if timbre.get("detune") else (1.0,)
    ):
        for ratio, level, decay in timbre["partials"]:
            f = freq * ratio * detune
            if f > RATE * 0.45:
                continue
            p = level * np.sin(2 * math.pi * f * t + ratio * phase_mod + rnd.uniform(0, 2 * math.pi))
            if decay:
                p *= np.exp(-t / decay)
            out += p
    if timbre.get("breath"):
        noise = np.random.RandomState(rnd.randrange(1 << 30)).uniform(-1, 1, n)
        noise = np.convolve(noise, np.ones(6) / 6, mode="same")
        out += timbre["breath"] * noise * np.exp(-t / 0.08) * 6
    return out * env


# ------------------------------------------------------------- drums


def drum(kind, seed):
    n = int(0.25 * RATE)
    t = np.arange(n) / RATE
    noise = np.random.RandomState(seed).uniform(-1, 1, n)
    if kind == "kick":  # a soft, round thump
        f = 55 + 70 * np.exp(-t / 0.03)
        return 0.9 * np.sin(2 * math.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.12)
    if kind == "snap":  # a finger snap: a band of noise, quickly gone
        band = noise - np.convolve(noise, np.ones(4) / 4, mode="same")
        return 0.5 * band * np.exp(-t / 0.03)
    if kind == "shaker":
        hiss = noise - np.convolve(noise, np.ones(2) / 2, mode="same")
        return 0.22 * hiss * np.exp(-t / 0.012) * np.minimum(1.0, t / 0.004)
    if kind == "tick":  # a wood block
        return 0.35 * np.sin(2 * math.pi * 1900 * t) * np.exp(-t / 0.015)
    raise ValueError(kind)


# where each drum plays in a bar, in beats
DRUM_PATTERNS = {
    None: (),
    "shaker": (("shaker", (0.5, 1.5, 2.5, 3.5)),),
    "brush": (("shaker", (0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5)), ("tick", (1.5, 3.5))),
    "kit": (("kick", (0, 2)), ("snap", (1, 3)), ("shaker", (0.5, 1.5, 2.5, 3.5))),
    "soft kit": (("kick", (0, 2.5)), ("tick", (1, 3))),
}


# ------------------------------------------------------------- parts

# accompaniment figures: eighths (or triplets) as indices into the chord
# voiced upwards (root, third, fifth, root, third, fifth, ...)
ARPS = {
    None: (0.5, ()),
    "rising": (0.5, (0, 1, 2, 3, 2, 1, 3, 2)),
    "broken": (0.5, (0, 2, 1, 2, 0, 2, 1, 2)),
    "triplets": (1 / 3, (0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3)),
    "offbeat": (0.5, (None, (0, 1, 2), None, (0, 1, 2), None, (0, 1, 2), None, (0, 1, 2))),
    "quarters": (1.0, (0, 2, 3, 2)),
}
# bass: (beat, beats held, step in the chord: 0 root, 1 third, 2 fifth, -1 the fifth below)
BASSES = {
    "halves": ((0, 1.8, 0), (2, 1.8, 0)),
    "walk": ((0, 0.9, 0), (1, 0.9, 1), (2, 0.9, 2), (3, 0.9, -1)),
    "pulse": ((0, 1.4, 0), (1.5, 0.4, 0), (2, 1.8, 2)),
    "long": ((0, 3.8, 0),),
}
# the rhythms a tune's bars are drawn from (beats, adding up to 4)
RHYTHMS = {
    "even": ((1, 1, 1, 1), (2, 1, 1), (1, 1, 2), (2, 2)),
    "dotted": ((1.5, 0.5, 1, 1), (1.5, 0.5, 2), (3, 1), (1, 0.5, 0.5, 2)),
    "lilting": ((0.5, 1, 0.5, 2), (1, 0.5, 1, 1.5), (0.5, 0.5, 1, 2), (1.5, 1.5, 1)),
    "sparse": ((4,), (2, 2), (3, 1), (1, 3)),
    "busy": ((0.5,) * 8, (1, 0.5, 0.5, 1, 1), (0.5, 0.5, 1, 0.5, 0.5, 1)),
}

# Each section: its name, its chords (a bar each), its key (semitones above F
# major), its tune (drawn from a seed and a rhythm, or an earlier section's
# tune turned: "answer" inverts it, "lift" moves its rhythm, "high" takes it up
# an octave and fills its long notes), the tune's instrument and level, the
# accompaniment, its instrument, the bass and the drums.
SECTIONS = [
    dict(
        name="morning",
        chords=("F", "C", "Dm", "Bb", "F", "C", "Bb", "C"),
        key=0,
        tune=("new", 11, "even"),
        lead="bell",
        arp="rising",
        arp_inst="pluck",
        bass="halves",
        drums=None,
    ),
    dict(
        name="stroll",
        chords=("Dm", "Am", "Bb", "F", "Gm", "Am", "Bb", "C"),
        key=0,
        tune=("new", 23, "dotted"),
        lead="flute",
        arp="broken",
        arp_inst="marimba",
        bass="pulse",
        drums="shaker",
    ),
    dict(
        name="fair",
        chords=("Bb", "F", "C", "Dm", "Bb", "F", "Gm", "C"),
        key=0,
        tune=("new", 37, "lilting"),
        lead="marimba",
        arp="offbeat",
        arp_inst="pluck",
        bass="walk",
        drums="kit",
    ),
    dict(
        name="morning again",
        chords=("F", "Am", "Dm", "Bb", "Gm", "C", "F", "C"),
        key=0,
        tune=("lift", "morning"),
        lead="musicbox",
        arp="triplets",
        arp_inst="kalimba",
        bass="halves",
        drums="brush",
    ),
    dict(
        name="dusk",
        chords=("Dm", "Bb", "Gm", "A", "Dm", "Bb", "Gm", "C"),
        key=0,
        tune=("new", 53, "sparse"),
        lead="flute",
        arp="quarters",
        arp_inst="kalimba",
        bass="long",
        drums=None,
    ),
    dict(
        name="stroll answered",
        chords=("Bb", "C", "Am", "Dm", "Gm", "C", "F", "C"),
        key=0,
        tune=("answer", "stroll"),
        lead="bell",
        arp="rising",
        arp_inst="marimba",
        bass="pulse",
        drums="soft kit",
    ),
    # a tone up, in G; its last chord sounds as C, which leads back home to F
    dict(
        name="fair up high",
        chords=("Bb", "F", "C", "Dm", "Bb", "F", "Gm", "Bb"),
        key=2,
        tune=("high", "fair"),
        lead="kalimba",
        arp="broken",
        arp_inst="pluck",
        bass="walk",
        drums="kit",
    ),
    dict(
        name="home",
        chords=("Bb", "C", "Am", "Dm", "Gm", "Bb", "F", "C"),
        key=0,
        tune=("new", 71, "busy"),
        lead="musicbox",
        arp="rising",
        arp_inst="marimba",
        bass="halves",
        drums="shaker",
    ),
]
# (name, bars) of every section, in order: what the sound check measures
MUSIC_SECTIONS = [(s["name"], len(s["chords"])) for s in SECTIONS]
LEVELS = {"lead": 0.16, "arp": 0.06, "pad": 0.035, "bass": 0.17, "drums": 0.12}


def scale_notes(key):
    """Every note of the major scale `key` semitones above F, A3 to C7."""
    return [m for m in range(57, 97) if (m - 65 - key) % 12 in MAJOR]


def new_tune(chords, key, seed, rhythm):
    """(bar, beat, midi, beats) of a tune over `chords`: chord notes on the
    strong beats, steps between them, a long note closing each phrase of four
    bars."""
    rnd = random.Random(seed)
    scale = scale_notes(key)
    at = scale.index(min(scale, key=lambda m: abs(m - 77 - key)))
    tune = []
    for bar, name in enumerate(chords):
        tones = {m % 12 for m in chord_notes(name, key)}
        pattern = (3, 1) if bar % 4 == 3 else rnd.choice(RHYTHMS[rhythm])
        beat = 0.0
        for beats in pattern:
            strong = beat in (0.0, 2.0)
            step = rnd.choice((-2, -1, -1, 1, 1, 2)) if beat else rnd.choice((-3, -2, 2, 3))
            cand = max(4, min(len(scale) - 5, at + step))
            if strong or bar % 4 == 3:  # land on the chord: the nearest chord note
                near = sorted(range(len(scale)), key=lambda i: (abs(i - cand), i))
                cand = next(i for i in near if scale[i] % 12 in tones and 69 <= scale[i] <= 86)
            at = cand
            tune.append((bar, beat, scale[at], beats))
            beat += beats
    return tune


def turn_tune(tune, how, chords, key):
    """An earlier section's tune turned into a new one (see SECTIONS)."""
    scale = scale_notes(key)
    out = []
    if how == "answer":  # the contour mirrored round its first note, kept to the new chords
        pivot = scale.index(min(scale, key=lambda m: abs(m - tune[0][2])))
        for bar, beat, m, beats in tune:
            i = scale.index(min(scale, key=lambda s: abs(s - m)))
            j = max(0, min(len(scale) - 1, 2 * pivot - i))
            if beat in (0.0, 2.0):
                tones = {n % 12 for n in chord_notes(chords[bar], key)}
                j = min(
                    (k for k in range(len(scale)) if scale[k] % 12 in tones), key=lambda k: (abs(k - j), k)
                )
            out.append((bar, beat, scale[j], beats))
    elif how == "lift":  # every note after the first of a bar comes half a beat early: the tune skips
        for bar, beat, m, beats in tune:
            if beat > 0 and beats >= 1:
                out[-1] = out[-1][:3] + (out[-1][3] - 0.5,)
                out.append((bar, beat - 0.5, m, beats + 0.5))
            else:
                out.append((bar, beat, m, beats))
    elif how == "high":  # an octave up and in the new key, each long note broken into a turn
        for bar, beat, m, beats in tune:
            m = m + 12 + key
            m = min(scale, key=lambda s: abs(s - (m if m <= 91 else m - 12)))  # no higher than G6
            if beats >= 2:
                i = scale.index(m)
                above = scale[min(i + 1, len(scale) - 1)]
                out += [(bar, beat, m, 1), (bar, beat + 1, above, 0.5), (bar, beat + 1.5, m, beats - 1.5)]
            else:
                out.append((bar, beat, m, beats))
    else:
        raise ValueError(how)
    return out


def music():
    """The whole loop, samples in -1..1 at RATE, brought to MUSIC_LOUDNESS
    by the caller."""
    bars = sum(len(s["chords"]) for s in SECTIONS)
    loop_n = int(round(bars * BAR * RATE))
    buf = np.zeros(loop_n)
    rnd = random.Random(7)

    def put(start_seconds, samples, gain):
        at = int(round(start_seconds * RATE)) % loop_n
        while len(samples):  # the part past the end wraps to the start
            part = samples[: loop_n - at]
            buf[at : at + len(part)] += part * gain
            samples, at = samples[len(part) :], 0

    drums = {kind: drum(kind, seed) for seed, kind in enumerate(("kick", "snap", "shaker", "tick"))}

    tunes, first_bar, borders = {}, 0, []
    for sec in SECTIONS:
        chords, key = sec["chords"], sec["key"]
        t0 = first_bar * BAR
        borders.append(t0)
        kind = sec["tune"][0]
        if kind == "new":
            tune = new_tune(chords, key, sec["tune"][1], sec["tune"][2])
        else:
            tune = turn_tune(tunes[sec["tune"][1]], kind, chords, key)
        tunes[sec["name"]] = tune
        for bar, beat, m, beats in tune:
            put(
                t0 + bar * BAR + beat * BEAT,
                render_note(sec["lead"], midi_freq(m), beats * BEAT * 0.7, rnd),
                LEVELS["lead"],
            )
        step, figure = ARPS[sec["arp"]]
        for bar, name in enumerate(chords):
            notes = chord_notes(name, key)
            tb = t0 + bar * BAR
            for m in notes:  # the pad holds the chord all bar
                put(tb, render_note("pad", midi_freq(m), BAR, rnd), LEVELS["pad"])
            voiced = [notes[i % 3] + 12 * (i // 3) + 12 for i in range(6)]
            for k, which in enumerate(figure):
                for i in which if isinstance(which, tuple) else (which,) if which is not None else ():
                    put(
                        tb + k * step * BEAT,
                        render_note(sec["arp_inst"], midi_freq(voiced[i]), 0.05, rnd),
                        LEVELS["arp"],
                    )
            root = notes[0] - 24 + (12 if notes[0] < 64 else 0)  # E2 to D#3
            for beat, held, degree in BASSES[sec["bass"]]:
                m = root - 5 if degree == -1 else root + notes[degree] - notes[0]
                put(tb + beat * BEAT, render_note("bass", midi_freq(m), held * BEAT, rnd), LEVELS["bass"])
            for kind_, beats in DRUM_PATTERNS[sec["drums"]]:
                for beat in beats:
                    put(tb + beat * BEAT, drums[kind_], LEVELS["drums"])
        first_bar += len(chords)
    return even_sections(buf, borders)


def even_sections(buf, borders):
    """Every section brought to the loudness of the loudest, the gain turned
    over the beat before each border (round the loop too)."""
    n = len(buf)
    starts = [int(round(b * RATE)) for b in borders] + [n]
    weighted = loudness.k_weight(buf, RATE, circular=True)
    levels = [loudness.gated(loudness.block_powers(weighted[a:b], RATE)) for a, b in zip(starts, starts[1:])]
    gains = [10 ** ((max(levels) - v) / 20) for v in levels]
    curve = np.zeros(n)
    ramp = int(BEAT * RATE)
    for i, (a, b) in enumerate(zip(starts, starts[1:])):
        curve[a:b] = gains[i]
    for i, a in enumerate(starts[:-1]):
        before = gains[i - 1]
        idx = np.arange(a - ramp, a) % n
        curve[idx] = before + (gains[i] - before) * (np.arange(ramp) + 0.5) / ramp
    return buf * curve
