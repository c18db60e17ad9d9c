#!/usr/bin/env python3
"""The Player runs scripts that destroy, from a camera's own callbacks, the lamp lighting a visible
box, the box and the camera itself (OnPreRender) and a second camera (its OnRenderImage), with an
OnRenderObject counter beside them: the run must end normally after every step, and OnRenderObject
must be called. Arguments: PLAYER CONTENTBUILDER DEFAULT_RESOURCES ENGINE_DLL
SCRIPTS_DLL SCENE_RECORDS GLES_LEVEL WORK_DIR."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_scene import build_bundle, player_environment  # noqa: E402


def main():
    player, builder, resources, engine, scripts, scene, level, work = sys.argv[1:9]
    bundle_player = build_bundle(work, player, builder, resources, engine, scene, (scripts, 'CallbackScripts.dll'))
    run = subprocess.run([bundle_player, '--frames', '8', '--gles', level,
                          '--home', os.path.join(work, 'home')], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env=player_environment())
    out = run.stdout.decode('utf-8', 'replace')
    assert run.returncode == 0, 'exit %d\n%s' % (run.returncode, out[-3000:])
    assert 'pure virtual' not in out, out[-3000:]
    # Each step is followed by the rest of its render and by the next frame.
    expected = ['renderobject: 1 camera=Main Camera', 'prerender: destroying the lamp', 'postrender: 2',
                'prerender: destroying the box', 'postrender: 3', 'filter: destroying the camera',
                'postrender: 4', 'prerender: destroying the camera']
    at = 0
    for line in expected:
        found = out.find(line, at)
        assert found >= 0, 'missing or out of order: %r\n%s' % (line, out[-3000:])
        at = found + len(line)
    assert 'renderobject: 3' in out, out[-3000:]
    print('ok')


if __name__ == '__main__':
    main()
