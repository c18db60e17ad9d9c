#!/usr/bin/env python3
"""The shipped first level, frame-exact at 160x240: frame 30 at one API level equals its golden PNG
per pixel (VELTO_UPDATE_GOLDEN=1 in the environment rewrites it), frame 1 differs from it where
the crate falls and the box turns, the crate has landed by frame 30 (its lowest row stays there at
frame 45), the box throws the one shadow-map caster, and the --audio-out mix holds the chime at
the start and silence after it.
Arguments: PLAYER GLES_LEVEL GOLDEN_PNG WORK_DIR."""
import math
import os
import shutil
import struct
import subprocess
import sys
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_scene import player_environment, read_png  # noqa: E402

WIDTH, HEIGHT = 160, 240
TOLERANCE = 3  # per channel
CHIME = 880.0
CRATE_FRAME = (70, 42, 18)  # the crate sprite's dark frame, drawn untinted and unlit


def write_png(path, width, rows):
    raw = b''.join(b'\x00' + bytes(row) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, len(rows), 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def run(player, level, work, frames, extra=()):
    shot = os.path.join(work, 'frame%d.png' % frames)
    wav = os.path.join(work, 'frame%d.wav' % frames)
    args = [player, '--frames', str(frames), '--fixed-dt', '0.0333333333', '--gles', level, '--screen',
            '%dx%d@1' % (WIDTH, HEIGHT), '--screenshot', shot, '--audio-out', wav, '--home',
            os.path.join(work, 'home')] + list(extra)
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=player_environment(),
                          timeout=120)
    out = done.stdout.decode('utf-8', 'replace')
    assert done.returncode == 0, 'exit %d\n%s' % (done.returncode, out[-3000:])
    width, height, rows = read_png(shot)
    assert (width, height) == (WIDTH, HEIGHT), (width, height)
    return out, rows, wav


def differing_pixels(a, b):
    count = 0
    for row_a, row_b in zip(a, b):
        for x in range(0, WIDTH * 4, 4):
            if any(abs(row_a[x + c] - row_b[x + c]) > TOLERANCE for c in range(4)):
                count += 1
    return count


def crate_bottom(rows):
    """The lowest screen row (top first) showing the crate's frame colour, or None."""
    bottom = None
    for y, row in enumerate(rows):
        for x in range(0, WIDTH * 4, 4):
            if all(abs(row[x + c] - CRATE_FRAME[c]) <= 3 for c in range(3)):
                bottom = y
                break
    return bottom


def magnitude(samples, rate, frequency):
    n = len(samples)
    re = im = 0.0
    step = 2 * math.pi * frequency / rate
    for i, s in enumerate(samples):
        w = 0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))
        re += w * s * math.cos(step * i)
        im -= w * s * math.sin(step * i)
    return 2.0 * math.hypot(re, im) / (0.5 * n)


def check_chime(path):
    w = wave.open(path)
    rate, count = w.getframerate(), w.getnframes()
    frames = w.readframes(count)
    left = [v / 32768.0 for v in struct.unpack('<%dh' % (len(frames) // 2), frames)[0::2]]
    # 30 frames of 1/30 s advance the null device's clock by one second.
    assert abs(len(left) - rate) <= rate // 100, 'the mix holds %d frames at %d Hz' % (len(left), rate)
    start = left[:rate // 10]
    peak = max(range(600, 1500, 10), key=lambda f: magnitude(start, rate, f))
    assert abs(peak - CHIME) <= 10, 'the first 0.1 s peaks at %d Hz' % peak
    assert magnitude(start, rate, peak) > 0.1, 'the chime is too quiet'
    tail = left[rate // 2:]
    assert max(abs(v) for v in tail) < 0.01, 'the chime has not ended after 0.5 s'


def main():
    player, level, golden, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    out, last, wav = run(player, level, work, 30, ['--trace', 'shadows'])
    # The box throws the shadow; the floor only receives it.
    assert 'shadows light="Directional Light" type=directional' in out, out[-3000:]
    assert ' casters=1 ' in out, out[-3000:]
    check_chime(wav)
    _, first, _ = run(player, level, work, 1)
    moved = differing_pixels(first, last)
    assert moved > WIDTH * HEIGHT // 50, 'frames 1 and 30 differ in only %d pixels' % moved
    _, later, _ = run(player, level, work, 45)
    fallen, landed, start = crate_bottom(last), crate_bottom(later), crate_bottom(first)
    assert None not in (fallen, landed, start), 'the crate is not on screen: %s' % [start, fallen, landed]
    assert fallen - start > HEIGHT // 6, 'the crate fell from row %d only to row %d' % (start, fallen)
    assert fallen == landed, 'the crate is still moving: row %d at frame 30, %d at frame 45' % (fallen, landed)

    if os.environ.get('VELTO_UPDATE_GOLDEN') == '1':
        write_png(golden, WIDTH, last)
        print('wrote', golden)
    else:
        assert os.path.exists(golden), '%s is missing (VELTO_UPDATE_GOLDEN=1 writes it)' % golden
        width, height, expected = read_png(golden)
        assert (width, height) == (WIDTH, HEIGHT), (width, height)
        off = differing_pixels(last, expected)
        assert off == 0, '%d pixels differ by more than %d from %s' % (off, TOLERANCE, golden)
    shutil.rmtree(work, ignore_errors=True)
    print('ok: frame 30 matches, %d pixels moved since frame 1' % moved)


if __name__ == '__main__':
    main()
