#!/usr/bin/env python3
"""The Player renders a camera on the deferred path at one API level: the bundle is built from
tests/camera/content/DeferredScene with the shipped built-in resources, so the pre-pass finds its
hidden lighting, shadow collection and blur shaders through the scene's script mapper and its
light volumes among the built-in meshes. A box on a floor under a sun with soft shadows and a lamp
with hard (cube map) shadows: the log has no error, and the screenshot shows the lamp-lit floor
brighter than the floor in the box's shadow from the lamp. Arguments: PLAYER CONTENTBUILDER
DEFAULT_RESOURCES ENGINE_DLL SCENE_RECORDS GLES_LEVEL WORK_DIR."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_scene import build_bundle, player_environment, read_png  # noqa: E402


def main():
    player, builder, resources, engine, scene, level, work = sys.argv[1:8]
    bundle_player = build_bundle(work, player, builder, resources, engine, scene)
    shot = os.path.join(work, 'deferred-es%s.png' % level)
    run = subprocess.run([bundle_player, '--frames', '3', '--gles', level, '--screen', '64x64@1',
                          '--screenshot', shot, '--trace', 'shadows', '--home', os.path.join(work, 'home')],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=player_environment())
    out = run.stdout.decode('utf-8', 'replace')
    assert run.returncode == 0, 'exit %d\n%s' % (run.returncode, out[-3000:])
    errors = [line for line in out.splitlines() if 'Error' in line or 'error:' in line.lower()]
    assert not errors, '\n'.join(errors)
    width, height, rows = read_png(shot)

    def red(x, y):
        return rows[y][x * 4]

    # The screenshot's rows run from the top. Left of the middle near the bottom the floor is lit
    # by the lamp; right of the middle below the box it lies in the box's shadow from the lamp.
    lit, shadowed = red(width // 4, height * 3 // 4), red(width * 5 // 8, height * 5 // 8)
    assert lit > shadowed + 15, 'lit floor %d, shadowed floor %d\n%s' % (lit, shadowed, out[-2000:])
    # The bundle holds a copy of the Player; only the screenshot stays behind.
    shutil.rmtree(os.path.dirname(bundle_player), ignore_errors=True)
    print('ok: %dx%d lit %d shadowed %d' % (width, height, lit, shadowed))


if __name__ == '__main__':
    main()
