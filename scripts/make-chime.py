#!/usr/bin/env python3
"""Writes the hourly chime resources/TK_ALARM.WAV: two soft bell strokes, high then low.

Only the standard library is used, and the output is the same on every run, so the committed
file can be checked against this script: `scripts/make-chime.py && git diff --exit-code`.
"""
import math
import pathlib
import struct
import sys
import wave

RATE = 16000  # samples per second, 16-bit mono
# (start in seconds, fundamental in Hz); a bell's partials lie off the harmonic series.
STROKES = [(0.0, 659.25), (0.55, 523.25)]
PARTIALS = [(1.0, 1.0, 2.2), (2.0, 0.35, 3.5), (2.76, 0.22, 5.0), (5.40, 0.08, 8.0)]  # ratio, level, decay
LENGTH = 1.6
PEAK = 0.6  # of full scale


def sample(t: float) -> float:
    value = 0.0
    for start, f0 in STROKES:
        s = t - start
        if s < 0:
            continue
        attack = min(1.0, s / 0.004)
        for ratio, level, decay in PARTIALS:
            value += attack * level * math.exp(-decay * s) * math.sin(2 * math.pi * f0 * ratio * s)
    # Fade the last 50 ms so that the sound ends without a click.
    tail = LENGTH - t
    if tail < 0.05:
        value *= max(0.0, tail / 0.05)
    return value


def main() -> int:
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "resources" / "TK_ALARM.WAV"
    values = [sample(i / RATE) for i in range(int(LENGTH * RATE))]
    scale = PEAK * 32767 / max(abs(v) for v in values)
    frames = b"".join(struct.pack("<h", int(round(v * scale))) for v in values)
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())
