#!/usr/bin/env python3
"""Writes fmd_beep.wav, the phase-change sound of the FMD screens: mono 16-bit
PCM at 44100 Hz, 4.5 s long, one 680 Hz tone from 0.1 s to 2.8 s with 5 ms
ramps so that it starts and stops without a click."""
import math
import struct
import sys
import wave

RATE = 44100
out = sys.argv[1] if len(sys.argv) > 1 else "fmd_beep.wav"
frames = bytearray()
for k in range(int(4.5 * RATE)):
    t = k / RATE
    v = 0.0
    if 0.1 <= t < 2.8:
        env = min(1.0, (t - 0.1) / 0.005, (2.8 - t) / 0.005)
        v = 0.6 * env * math.sin(2 * math.pi * 680 * (t - 0.1))
    frames += struct.pack("<h", int(round(v * 32767)))
with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(bytes(frames))
