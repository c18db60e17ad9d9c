#!/usr/bin/env python3
"""The Player renders level 0 of the default bundle: run it with --frames 3, --trace passes and a
screenshot at one API level, then check the sorted pass records it printed and that the PNG shows
the scene (the box's checker colours and the sun sprite's orange among many colours), not one flat
colour. Arguments: PLAYER GLES_LEVEL WORK_DIR."""
import os
import struct
import subprocess
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour == 6, 'RGBA8 expected'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, rows, prev, off = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[off], bytearray(raw[off + 1:off + 1 + stride])
        off += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], (prev[x - 4] if x >= 4 else 0)
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def near(pixel, colour, tolerance=12):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def player_environment():
    # Sanitizer builds: the engine's process-wide tables live until the Player ends.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def build_bundle(work, player, builder, resources, engine, scene, scripts=None):
    """A bundle of its own under WORK (emptied first): the Player, the engine module and, given one,
    the scene's scripts assembly, with Data built from SCENE and the built-in resources. Answers
    the bundle's Player."""
    import shutil
    shutil.rmtree(work, ignore_errors=True)
    bundle, content = os.path.join(work, 'bundle'), os.path.join(work, 'content')
    managed = os.path.join(bundle, 'Data', 'Managed')
    os.makedirs(managed)
    os.makedirs(content)
    # A hard link where the file system allows one: a sanitizer build's Player is hundreds of MB.
    try:
        os.link(player, os.path.join(bundle, 'Player'))
    except OSError:
        shutil.copy(player, os.path.join(bundle, 'Player'))
    shutil.copy(scene, os.path.join(content, 'mainData.records'))
    shutil.copy(resources, os.path.join(content, 'velto default resources.records'))
    shutil.copy(engine, os.path.join(managed, 'VeltoEngine.dll'))
    if scripts is not None:
        shutil.copy(scripts[0], os.path.join(managed, scripts[1]))
    fonts = os.path.join(os.path.dirname(player), 'System', 'Library', 'Fonts')
    built = subprocess.run([builder, content, os.path.join(bundle, 'Data'), fonts], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    assert built.returncode == 0, built.stdout.decode('utf-8', 'replace')
    return os.path.join(bundle, 'Player')


def main():
    player, level, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    shot = os.path.join(work, 'scene-es%s.png' % level)
    if os.path.exists(shot):
        os.remove(shot)
    run = subprocess.run([player, '--frames', '3', '--gles', level, '--trace', 'passes', '--screenshot', shot,
                          '--home', os.path.join(work, 'home')], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env=player_environment())
    out = run.stdout.decode('utf-8', 'replace')
    assert run.returncode == 0, 'exit %d\n%s' % (run.returncode, out[-3000:])
    assert 'passes camera="Main Camera" list=opaque count=2' in out, out[-3000:]
    # The box and the floor draw with the base pass of the directional light.
    opaque = out.split('list=opaque')[1].split('passes camera=')[0]
    for name in ('Box', 'Floor'):
        assert ('renderer="%s"' % name) in opaque and opaque.count('lightmode=FORWARDBASE') == 2, opaque
    assert 'passes camera="Main Camera" list=transparent count=4' in out, out[-3000:]
    # Within the transparent list the "Front" layer comes after "Default", and within a layer the
    # sorting order decides.
    transparent = out.split('list=transparent')[1]
    assert transparent.index('renderer="Sun"') < transparent.index('renderer="Falling Box"') < \
        transparent.index('renderer="Leaf 2"') < transparent.index('renderer="Leaf 1"'), transparent[:600]
    width, height, rows = read_png(shot)
    colours = set()
    checker_yellow = checker_blue = orange = False
    for row in rows:
        for x in range(0, width * 4, 4):
            pixel = tuple(row[x:x + 3])
            colours.add(pixel)
            checker_yellow = checker_yellow or near(pixel, (235, 190, 60))
            checker_blue = checker_blue or near(pixel, (60, 110, 200))
            orange = orange or near(pixel, (255, 158, 38), 20)
    assert len(colours) > 50, 'only %d colours' % len(colours)
    assert checker_yellow and checker_blue, 'the checkered box is missing'
    assert orange, 'the sun sprite is missing'
    print('ok: %dx%d, %d colours' % (width, height, len(colours)))


if __name__ == '__main__':
    main()
