"""The loudness measure the sounds are made to and checked against: ITU-R
BS.1770-4 (K-weighted, gated), for one channel, in LUFS.

- K-weighting: a +4 dB shelf above about 1.7 kHz, then a high pass near 38 Hz,
  both designed for the sound's own rate;
- the mean square over 400 ms blocks that start every 100 ms (75 % overlap);
- the blocks quieter than -70 LUFS are dropped (the absolute gate), then
  those more than 10 LU below the mean of the rest (the relative gate);
- the loudness is -0.691 + 10 log10 of the mean square of the blocks left.

The standard has no block for a sound shorter than 400 ms (a click, a tap);
such a sound is measured as one block of its own length, the mean square over
the sound itself, as it is heard.  The filters run
in the frequency domain over the sound followed by half a second of silence
(the filters' ring has died away by then), which is the recursive filters'
result to well within 0.01 dB and quick on a three-minute piece.
"""
import math

import numpy as np

BLOCK = 0.4
STEP = 0.1
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def biquad_response(b, a, z):
    return (b[0] + b[1] / z + b[2] / z**2) / (a[0] + a[1] / z + a[2] / z**2)


def k_filters(rate):
    """The two biquads (b, a) of the K-weighting at `rate`: the shelf and the
    high pass of BS.1770, by the bilinear transform from their analogue
    prototypes (at 48 kHz they are the standard's own coefficients)."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh**0.4996667741545416
    shelf_b = (vh + vb * k / q + k * k, 2 * (k * k - vh), vh - vb * k / q + k * k)
    shelf_a = (1 + k / q + k * k, 2 * (k * k - 1), 1 - k / q + k * k)
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    hp_b = (1.0, -2.0, 1.0)
    hp_a = ((1 + k / q + k * k), 2 * (k * k - 1), 1 - k / q + k * k)
    hp_a = tuple(v / hp_a[0] for v in hp_a)
    return (shelf_b, shelf_a), (hp_b, hp_a)


def k_weight(x, rate, circular=False):
    """`x` K-weighted; `circular` reads it as a loop played round and round
    (the end rings on into the start), otherwise it is followed by silence."""
    x = np.asarray(x, dtype=np.float64)
    n = len(x)
    size = n if circular else n + int(rate // 2)
    spectrum = np.fft.rfft(x, size)
    z = np.exp(2j * np.pi * np.arange(len(spectrum)) / size)
    for b, a in k_filters(rate):
        spectrum *= biquad_response(b, a, z)
    return np.fft.irfft(spectrum, size)[:n]


def block_powers(y, rate):
    """Mean squares of the 400 ms blocks, one every 100 ms."""
    block, step = int(round(BLOCK * rate)), int(round(STEP * rate))
    if len(y) < block:
        return np.array([np.mean(y * y)]) if len(y) else np.zeros(1)
    sums = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, len(y) - block + 1, step)
    return (sums[starts + block] - sums[starts]) / block


def lufs(power):
    return -0.691 + 10 * math.log10(max(float(power), 1e-20))


def gated(powers):
    levels = -0.691 + 10 * np.log10(np.maximum(powers, 1e-20))
    kept = powers[levels > ABSOLUTE_GATE]
    if len(kept) == 0:
        return -120.0
    relative = lufs(kept.mean()) + RELATIVE_GATE
    kept = kept[-0.691 + 10 * np.log10(kept) > relative]
    return lufs(kept.mean())


def loudness(x, rate, circular=False):
    """Integrated loudness of `x` in LUFS (BS.1770-4, one channel)."""
    return gated(block_powers(k_weight(x, rate, circular), rate))


def db(power):
    return 10 * math.log10(max(power, 1e-12))
