#!/usr/bin/env python3
"""The shipped first level on a 240x160 landscape screen, frame-exact: the portrait-only bundle turns
it upright, so the system framebuffer is made again rotated before the first frame, and frame 30
at one API level equals the portrait run's golden PNG of that frame per pixel (the turn spends no
frame), with no GL error on the way.
Arguments: PLAYER GLES_LEVEL PORTRAIT_GOLDEN_PNG WORK_DIR."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_scene import player_environment, read_png  # noqa: E402
from player_level import TOLERANCE, differing_pixels  # noqa: E402

WIDTH, HEIGHT = 160, 240  # the frame, upright


def main():
    player, level, golden, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shot = os.path.join(work, 'frame30.png')
    args = [player, '--frames', '30', '--fixed-dt', '0.0333333333', '--gles', level, '--screen',
            '%dx%d@1' % (HEIGHT, WIDTH), '--screenshot', shot, '--audio', 'null', '--home',
            os.path.join(work, 'home')]
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=player_environment(),
                          timeout=120)
    out = done.stdout.decode('utf-8', 'replace')
    assert done.returncode == 0, 'exit %d\n%s' % (done.returncode, out[-3000:])
    assert 'OpenGLES error' not in out, out[-3000:]
    width, height, rows = read_png(shot)
    assert (width, height) == (WIDTH, HEIGHT), (width, height)
    colours = {bytes(row[x:x + 3]) for row in rows for x in range(0, WIDTH * 4, 4)}
    assert len(colours) > 20, 'the frame is flat: %s' % sorted(colours)[:4]

    # The portrait golden is written by the portrait test (player_level.py).
    assert os.path.exists(golden), '%s is missing' % golden
    width, height, expected = read_png(golden)
    assert (width, height) == (WIDTH, HEIGHT), (width, height)
    off = differing_pixels(rows, expected)
    assert off == 0, '%d pixels differ by more than %d from %s' % (off, TOLERANCE, golden)
    shutil.rmtree(work, ignore_errors=True)
    print('ok: the landscape frame matches the portrait one')


if __name__ == '__main__':
    main()
