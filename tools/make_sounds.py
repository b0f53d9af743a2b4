#!/usr/bin/env python3
"""Makes the game's two sound effects (16-bit mono PCM WAV, 22050 Hz).

  data/tundra_hit.wav   a snowball hitting a player: a soft, crunchy thud
  data/tundra_fall.wav  a player landing in the drop after falling off the
                        field: a heavy whump with a crunch of snow

Both must carry on laptop and phone speakers, which play next to nothing
below 250 Hz. So the weight of each sound comes from the overtones of a low
bump (the ear fills in the missing low note) and from noise in the middle
band, and most of the energy lies between 250 Hz and 5 kHz. After writing
the files the script prints, for each, its length, its peak and how its
energy is shared between the bands below 250 Hz, 250 Hz to 5 kHz and above.

The noise comes from a fixed seed, so the files are the same on every run.

Run:  python3 tools/make_sounds.py
"""
import cmath
import math
import random
import struct
import sys
import wave

sys.dont_write_bytecode = True    # keep tools/ free of __pycache__
from make_sprites import data_path

RATE = 22050
PEAK = 10 ** (-1.5 / 20)    # -1.5 dBFS: clear of -1 dBFS after rounding to 16 bits
FADE_IN = 0.002             # seconds, so the sound does not start with a click
FADE_OUT = 0.03             # seconds, so it ends at silence
BANDS = (250.0, 5000.0)     # the band small speakers play well, in Hz
LIMIT = 1.5                 # drive of the soft limiter: more is louder but rougher


# ---- Building blocks ----

def biquad(samples, kind, freq, q=0.707):
    """A second-order 'lowpass', 'highpass' or 'bandpass' filter at freq Hz."""
    w = 2 * math.pi * freq / RATE
    cos_w, alpha = math.cos(w), math.sin(w) / (2 * q)
    b = {
        'lowpass': ((1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2),
        'highpass': ((1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2),
        'bandpass': (alpha, 0.0, -alpha),
    }[kind]
    a0, a1, a2 = 1 + alpha, -2 * cos_w, 1 - alpha
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in samples:
        y = (b[0] * x + b[1] * x1 + b[2] * x2 - a1 * y1 - a2 * y2) / a0
        x1, x2, y1, y2 = x, x1, y, y1
        out.append(y)
    return out


def white(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def envelope(n, attack, decay):
    """Rises over attack seconds, then dies away with decay."""
    return [min(1.0, i / RATE / attack) * math.exp(-i / RATE / decay) for i in range(n)]


def overtoned_bump(n, f_start, f_end, sweep, drive):
    """A sine whose pitch falls from f_start towards f_end, driven into soft
    clipping so that it gains the odd overtones small speakers can play."""
    out, phase = [], 0.0
    for i in range(n):
        freq = f_end + (f_start - f_end) * math.exp(-i / RATE / sweep)
        phase += 2 * math.pi * freq / RATE
        out.append(math.tanh(drive * math.sin(phase)))
    return out


def crackles(rng, n, per_second, start, stop, grain):
    """Tiny clicks of packed snow giving way: random in time and loudness,
    each dying away within a few milliseconds."""
    out = [0.0] * n
    t = start
    while True:
        t += rng.expovariate(per_second)
        if t >= stop:
            return out
        first, loudness = int(t * RATE), rng.uniform(0.3, 1.0)
        for i in range(first, min(n, first + int(6 * grain * RATE))):
            out[i] += loudness * rng.uniform(-1.0, 1.0) * math.exp(-(i - first) / RATE / grain)


def mix(*layers):
    """Sums (gain, samples, envelope) layers; envelope may be None."""
    n = len(layers[0][1])
    out = [0.0] * n
    for gain, samples, shape in layers:
        for i in range(n):
            out[i] += gain * samples[i] * (shape[i] if shape else 1.0)
    return out


def finish(samples):
    """Rounds off the loudest moments with a soft limiter, so that the sound
    as a whole plays about 3 dB louder; fades both ends and scales the
    loudest sample to PEAK."""
    n = len(samples)
    fade_in, fade_out = int(FADE_IN * RATE), int(FADE_OUT * RATE)
    top = max(abs(s) for s in samples)
    shaped = []
    for i, s in enumerate(samples):
        gain = min(1.0, i / fade_in, (n - 1 - i) / fade_out)
        shaped.append(math.tanh(LIMIT * s / top) * gain)
    scale = PEAK / max(abs(s) for s in shaped)
    return [s * scale for s in shaped]


# ---- The sounds ----

def hit_sound(rng):
    """A snowball bursting on a player: a short muffled knock whose overtones
    carry its low note, a puff of snow, and a few crackles."""
    n = int(0.22 * RATE)
    knock = biquad(overtoned_bump(n, 340.0, 190.0, 0.025, 2.5), 'highpass', 200.0)
    puff = biquad(biquad(white(rng, n), 'lowpass', 1800.0), 'highpass', 350.0)
    crunch = biquad(crackles(rng, n, 260.0, 0.004, 0.08, 0.0012), 'bandpass', 2200.0, 0.8)
    return finish(mix(
        (0.8, knock, envelope(n, 0.002, 0.035)),
        (1.0, puff, envelope(n, 0.001, 0.025)),
        (1.4, crunch, None),
    ))


def fall_sound(rng):
    """A player dropping into deep snow: a heavy whump, a low bump heard
    through its overtones with a push of air, then snow crunching as it packs."""
    n = int(0.36 * RATE)
    bump = biquad(biquad(overtoned_bump(n, 95.0, 55.0, 0.06, 5.0), 'highpass', 230.0), 'highpass', 230.0)
    air = biquad(biquad(white(rng, n), 'lowpass', 900.0), 'highpass', 280.0)
    crunch = biquad(crackles(rng, n, 180.0, 0.02, 0.26, 0.0018), 'bandpass', 1700.0, 0.7)
    return finish(mix(
        (1.0, bump, envelope(n, 0.004, 0.09)),
        (1.2, air, envelope(n, 0.003, 0.05)),
        (1.2, crunch, envelope(n, 0.001, 0.12)),
    ))


# ---- Files and the measurement of what was written ----

def write_wav(name, samples):
    frames = b''.join(struct.pack('<h', int(round(s * 32767))) for s in samples)
    with wave.open(data_path(name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def read_wav(path):
    """A 16-bit mono file's samples, scaled to -1..1, and its rate."""
    with wave.open(path, 'rb') as w:
        frames = w.readframes(w.getnframes())
        return [s / 32768 for (s,) in struct.iter_unpack('<h', frames)], w.getframerate()


def fft(values):
    """Radix-2 transform; len(values) is a power of two."""
    if len(values) == 1:
        return values
    even, odd = fft(values[0::2]), fft(values[1::2])
    n = len(values)
    turned = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + turned[k] for k in range(n // 2)] + [even[k] - turned[k] for k in range(n // 2)]


def band_shares(samples, rate):
    """Shares of the energy below, inside and above BANDS."""
    size = 1 << (len(samples) - 1).bit_length()
    spectrum = fft([complex(s) for s in samples] + [0j] * (size - len(samples)))
    energy = [0.0, 0.0, 0.0]
    for k, value in enumerate(spectrum):
        freq = min(k, size - k) * rate / size
        band = 0 if freq < BANDS[0] else 1 if freq <= BANDS[1] else 2
        energy[band] += abs(value) ** 2
    return [e / sum(energy) for e in energy]


def measure(path):
    """A file's length, peak and shares of energy, in a line."""
    samples, rate = read_wav(path)
    peak = 20 * math.log10(max(abs(s) for s in samples))
    low, middle, high = band_shares(samples, rate)
    return (f'{1000 * len(samples) / rate:.0f} ms, peak {peak:.2f} dBFS, energy below 250 Hz '
            f'{low:.1%}, 250 Hz-5 kHz {middle:.1%}, above 5 kHz {high:.1%}')


def main():
    rng = random.Random(2024)
    sounds = {'tundra_hit.wav': hit_sound(rng), 'tundra_fall.wav': fall_sound(rng)}
    for name, samples in sounds.items():
        write_wav(name, samples)
        print(f'data/{name}: {measure(data_path(name))}')


if __name__ == '__main__':
    main()
