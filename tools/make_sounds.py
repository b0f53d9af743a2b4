#!/usr/bin/env python3
"""Makes the game's two sound effects (16-bit mono PCM WAV, 22050 Hz).

  data/tundra_hit.wav   a snowball splatting on a player: a burst of muffled
                        noise that dies away fast, over a short low thump
  data/tundra_fall.wav  a player landing after falling off the field: a
                        heavier bump whose pitch drops, with a little crunch

The noise comes from a fixed seed, so the files are the same on every run.

Run:  python3 tools/make_sounds.py
"""
import math
import random
import struct
import sys
import wave

sys.dont_write_bytecode = True    # keep tools/ free of __pycache__
from make_sprites import data_path

RATE = 22050
PEAK = 10 ** (-3 / 20)      # -3 dBFS
FADE_IN = 0.002             # seconds, so the sound does not start with a click
FADE_OUT = 0.03             # seconds, so it ends at silence


def lowpass(samples, amount):
    """One-pole low-pass filter; a smaller amount gives a duller sound."""
    out, y = [], 0.0
    for x in samples:
        y += amount * (x - y)
        out.append(y)
    return out


def noise(rng, n, amount, passes=2):
    samples = [rng.uniform(-1.0, 1.0) for _ in range(n)]
    for _ in range(passes):
        samples = lowpass(samples, amount)
    return samples


def thump(n, f_start, f_end, sweep, decay):
    """A sine whose pitch falls from f_start towards f_end, dying away."""
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = f_end + (f_start - f_end) * math.exp(-t / sweep)
        phase += 2 * math.pi * freq / RATE
        out.append(math.sin(phase) * math.exp(-t / decay))
    return out


def finish(samples):
    """Fades both ends and scales the loudest sample to PEAK."""
    n = len(samples)
    fade_in, fade_out = int(FADE_IN * RATE), int(FADE_OUT * RATE)
    shaped = []
    for i, s in enumerate(samples):
        gain = min(1.0, i / fade_in, (n - 1 - i) / fade_out)
        shaped.append(s * gain)
    scale = PEAK / max(abs(s) for s in shaped)
    return [s * scale for s in shaped]


def write_wav(name, samples):
    frames = b''.join(struct.pack('<h', int(round(s * 32767))) for s in samples)
    with wave.open(data_path(name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def hit_sound(rng):
    n = int(0.22 * RATE)
    splat = noise(rng, n, 0.35)
    low = thump(n, 180.0, 70.0, 0.03, 0.05)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(3.0 * splat[i] * math.exp(-t / 0.035) + 0.7 * low[i])
    return finish(out)


def fall_sound(rng):
    n = int(0.34 * RATE)
    crunch = noise(rng, n, 0.12)
    low = thump(n, 110.0, 38.0, 0.07, 0.11)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(low[i] + 2.5 * crunch[i] * math.exp(-t / 0.05))
    return finish(out)


def main():
    rng = random.Random(2024)
    write_wav('tundra_hit.wav', hit_sound(rng))
    write_wav('tundra_fall.wav', fall_sound(rng))


if __name__ == '__main__':
    main()
