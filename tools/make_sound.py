#!/usr/bin/env python3
"""Synthesizes a sound effect from its readable source into a 16-bit mono
PCM WAV file (the form docs/formats.md describes under "Sound sources").

A source is text, one "Key: value" a line; lines starting with ";" are
comments. Keys (any case):
  Rate          samples per second (8000 to 48000; 22050 by default)
  Length        seconds (0.001 to 10)
  Wave          square, triangle, sine or noise
  Duty          share of a square wave's period that is high (0.05 to 0.95; 0.5)
  Frequency     Hz at the start (20 to 20000); noise changes its level this often
  EndFrequency  Hz at the end (the frequency slides linearly; the start by default)
  Volume        peak level (0 to 1)
  Attack        seconds rising to the peak (0 by default)
  Release       seconds falling to silence at the end (0 by default)
  Seed          the noise's start value (1 to 32767; 1 by default)

Usage: make_sound.py <source> <out.wav>"""
import math
import os
import struct
import sys

LIMITS = {
    "rate": (8000, 48000), "length": (0.001, 10.0), "duty": (0.05, 0.95),
    "frequency": (20.0, 20000.0), "endfrequency": (20.0, 20000.0), "volume": (0.0, 1.0),
    "attack": (0.0, 10.0), "release": (0.0, 10.0), "seed": (1, 32767),
}
WAVES = ("square", "triangle", "sine", "noise")


def fail(path, line, text):
    sys.exit("%s:%d: %s" % (path, line, text))


def read_source(path):
    values = {"rate": 22050, "duty": 0.5, "attack": 0.0, "release": 0.0, "seed": 1}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith(";"):
                continue
            if ":" not in line:
                fail(path, number, "expected 'Key: value'")
            key, value = (part.strip() for part in line.split(":", 1))
            key = key.lower()
            if key == "wave":
                if value.lower() not in WAVES:
                    fail(path, number, "Wave is one of " + ", ".join(WAVES))
                values[key] = value.lower()
                continue
            if key not in LIMITS:
                fail(path, number, "unknown key '%s'" % key)
            low, high = LIMITS[key]
            try:
                number_value = int(value) if isinstance(low, int) else float(value)
            except ValueError:
                fail(path, number, "'%s' is not a number" % value)
            if not low <= number_value <= high:
                fail(path, number, "%s lies outside %s to %s" % (key, low, high))
            values[key] = number_value
    for needed in ("length", "wave", "frequency", "volume"):
        if needed not in values:
            fail(path, 0, "'%s' is missing" % needed)
    values.setdefault("endfrequency", values["frequency"])
    return values


def synthesize(v):
    rate = v["rate"]
    count = max(1, int(round(v["length"] * rate)))
    phase = 0.0
    noise = v["seed"]
    level = 1.0
    samples = []
    for i in range(count):
        t = i / rate
        progress = i / max(count - 1, 1)
        frequency = v["frequency"] + (v["endfrequency"] - v["frequency"]) * progress
        previous = phase
        phase = (phase + frequency / rate) % 1.0
        wave = v["wave"]
        if wave == "square":
            s = 1.0 if phase < v["duty"] else -1.0
        elif wave == "triangle":
            s = 4.0 * abs(phase - 0.5) - 1.0
        elif wave == "sine":
            s = math.sin(2.0 * math.pi * phase)
        else:
            if phase < previous:  # a new period: the next noise level
                bit = (noise ^ (noise >> 1)) & 1
                noise = (noise >> 1) | (bit << 14)
                level = 1.0 if noise & 1 else -1.0
            s = level
        envelope = 1.0
        if v["attack"] > 0.0:
            envelope = min(envelope, t / v["attack"])
        if v["release"] > 0.0:
            envelope = min(envelope, (v["length"] - t) / v["release"])
        samples.append(max(-1.0, min(1.0, s * max(envelope, 0.0) * v["volume"])))
    return rate, samples


def write_wav(path, rate, samples):
    data = b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path + ".tmp", "wb") as f:
        f.write(header + data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rate, samples = synthesize(read_source(sys.argv[1]))
    write_wav(sys.argv[2], rate, samples)


if __name__ == "__main__":
    main()
