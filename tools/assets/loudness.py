"""The loudness measure the sounds are made to and checked against (standard
library only, so the checks run without the generator's packages)."""
import math


def biquad(x, b, a):
    b0, b1, b2 = (v / a[0] for v in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for v in x:
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y.append(out)
    return y


def k_weight(x, rate):
    """The two-stage loudness pre-filter of ITU-R BS.1770 (a +4 dB shelf above
    about 1.7 kHz, then a high pass near 38 Hz), designed for `rate`."""
    w0 = 2 * math.pi * 1681.974450955533 / rate
    gain_a = 10 ** (3.999843853973347 / 40)
    alpha = math.sin(w0) / (2 * 0.7071752369554196)
    c, sa = math.cos(w0), 2 * math.sqrt(gain_a) * alpha
    shelf_b = (gain_a * ((gain_a + 1) + (gain_a - 1) * c + sa), -2 * gain_a * ((gain_a - 1) + (gain_a + 1) * c),
               gain_a * ((gain_a + 1) + (gain_a - 1) * c - sa))
    shelf_a = ((gain_a + 1) - (gain_a - 1) * c + sa, 2 * ((gain_a - 1) - (gain_a + 1) * c),
               (gain_a + 1) - (gain_a - 1) * c - sa)
    w0 = 2 * math.pi * 38.13547087602444 / rate
    alpha, c = math.sin(w0) / (2 * 0.5003270373238773), math.cos(w0)
    hp_b = ((1 + c) / 2, -(1 + c), (1 + c) / 2)
    hp_a = (1 + alpha, -2 * c, 1 - alpha)
    return biquad(biquad(x, shelf_b, shelf_a), hp_b, hp_a)


def block_powers(x, n):
    return [sum(v * v for v in x[i:i + n]) / n for i in range(0, len(x) - n + 1, n)]


def db(power):
    return 10 * math.log10(max(power, 1e-12))


def loudness(x, rate):
    """K-weighted level of the active part, in dB below full scale: the mean
    power of the 10 ms blocks within 20 dB of the loudest block."""
    powers = block_powers(k_weight(x, rate), max(1, rate // 100))
    if not powers:
        return -120.0
    floor = max(powers) / 100
    active = [p for p in powers if p >= floor]
    return db(sum(active) / len(active))
