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
from player_scene import player_environment, read_png  # noqa: E402


def main():
    player, builder, resources, engine, scene, level, work = sys.argv[1:8]
    shutil.rmtree(work, ignore_errors=True)
    bundle, content = os.path.join(work, 'bundle'), os.path.join(work, 'content')
    managed = os.path.join(bundle, 'Data', 'Managed')
    os.makedirs(managed)
    os.makedirs(content)
    shutil.copy(player, os.path.join(bundle, 'Player'))
    shutil.copy(scene, os.path.join(content, 'mainData.records'))
    shutil.copy(resources, os.path.join(content, 'velto default resources.records'))
    shutil.copy(engine, os.path.join(managed, 'VeltoEngine.dll'))
    fonts = os.path.join(os.path.dirname(player), 'System', 'Library', 'Fonts')
    built = subprocess.run([builder, content, os.path.join(bundle, 'Data'), fonts], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    assert built.returncode == 0, built.stdout.decode('utf-8', 'replace')
    shot = os.path.join(work, 'deferred-es%s.png' % level)
    run = subprocess.run([os.path.join(bundle, 'Player'), '--frames', '3', '--gles', level, '--screen', '64x64@1',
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
    shutil.rmtree(bundle, ignore_errors=True)
    print('ok: %dx%d lit %d shadowed %d' % (width, height, lit, shadowed))


if __name__ == '__main__':
    main()
