#!/usr/bin/env python3
"""Synthesizes the intro's stinger, "vtl3.wav": 22050 Hz, 16-bit mono,
1.6 s. Three bell notes rise (C5, E5, G5, 0.09 s apart) into a C major
chord an octave up that rings out; each note is a sine with a softer
octave and fifth above it, a 5 ms attack and an exponential decay.

Usage: make_stinger.py <output folder>"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_files import write_wav  # noqa: E402

RATE = 22050
LENGTH = 1.6
# (start in seconds, frequency in Hz, level, decay per second)
NOTES = [
    (0.00, 523.25, 0.30, 6.0),
    (0.09, 659.25, 0.30, 6.0),
    (0.18, 783.99, 0.30, 6.0),
    (0.27, 1046.50, 0.26, 2.2),
    (0.27, 1318.51, 0.20, 2.4),
    (0.27, 1567.98, 0.18, 2.6),
]


def sample(t):
    total = 0.0
    for start, freq, level, decay in NOTES:
        dt = t - start
        if dt < 0:
            continue
        envelope = min(1.0, dt / 0.005) * math.exp(-decay * dt)
        phase = 2.0 * math.pi * freq * dt
        total += level * envelope * (math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase))
    # A short fade at the very end so the file ends on silence.
    tail = max(0.0, min(1.0, (LENGTH - t) / 0.05))
    return total * tail


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    samples = [sample(i / RATE) for i in range(int(RATE * LENGTH))]
    write_wav(os.path.join(out, "vtl3.wav"), RATE, samples)


if __name__ == "__main__":
    main()
