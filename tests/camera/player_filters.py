#!/usr/bin/env python3
"""The Player runs a camera with two OnRenderImage scripts (invert, then tint) at one API level:
the bundle is built from tests/camera/content/FilterScene with the FilterScripts assembly, and the
screenshot must show the background inverted and then tinted. The scripts' Start also tries the
blits with a null material, which the log must refuse. Arguments: PLAYER CONTENTBUILDER
DEFAULT_RESOURCES ENGINE_DLL SCRIPTS_DLL SCENE_RECORDS GLES_LEVEL WORK_DIR."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_scene import build_bundle, near, player_environment, read_png  # noqa: E402


def main():
    player, builder, resources, engine, scripts, scene, level, work = sys.argv[1:9]
    bundle_player = build_bundle(work, player, builder, resources, engine, scene, (scripts, 'FilterScripts.dll'))
    shot = os.path.join(work, 'filters-es%s.png' % level)
    run = subprocess.run([bundle_player, '--frames', '3', '--gles', level, '--screenshot', shot,
                          '--home', os.path.join(work, 'home')], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env=player_environment())
    out = run.stdout.decode('utf-8', 'replace')
    assert run.returncode == 0, 'exit %d\n%s' % (run.returncode, out[-3000:])
    assert 'filter: invert True True' in out, out[-3000:]
    assert 'filter: tint True False' in out, out[-3000:]
    assert 'Graphics.Blit: material is null' in out, out[-3000:]
    assert 'Graphics.BlitMultiTap: material is null' in out, out[-3000:]
    width, height, rows = read_png(shot)
    # Background (0.2, 0.4, 0.6) inverted to (0.8, 0.6, 0.4), then green halved.
    for x, y in ((width // 2, height // 2), (3, 3), (width - 4, height - 4)):
        pixel = tuple(rows[y][x * 4:x * 4 + 3])
        assert near(pixel, (204, 77, 102), 4), 'pixel (%d, %d) is %s' % (x, y, pixel)
    print('ok: %dx%d' % (width, height))


if __name__ == '__main__':
    main()
