#!/usr/bin/env python3
"""Prints the AudioClip record of level 0's chime: 0.3 s of two decaying partials (880 Hz and
1320 Hz), 22050 Hz mono 8-bit PCM in a WAV file. mainData.records holds its output as is. It takes
no arguments but --help."""
import argparse
import math
import struct

RATE = 22050
FRAMES = RATE * 3 // 10


def samples():
    for i in range(FRAMES):
        t = i / RATE
        attack = min(1.0, i / 64.0)
        envelope = attack * math.exp(-t * 12.0)
        value = envelope * (0.45 * math.sin(2 * math.pi * 880 * t) + 0.2 * math.sin(2 * math.pi * 1320 * t))
        yield max(0, min(255, int(round(128 + 127 * value))))


def wav():
    data = bytes(samples())
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    return header + b"data" + struct.pack("<I", len(data)) + data


def main():
    argparse.ArgumentParser(description="Prints the AudioClip record of level 0's chime.").parse_args()
    data = wav()
    rows = [", ".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32)]
    print("AudioClip 323 {")
    print('    m_Name = "Chime"')
    print("    m_Type = 20")
    print("    m_3D = false")
    print("    m_Stream = 0")
    print("    m_AudioData = [\n        " + ",\n        ".join(rows) + "]")
    print("}")


if __name__ == "__main__":
    main()
