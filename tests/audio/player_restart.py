"""The Player on a bundle of its own whose scene plays two looping clips while a script restarts
the audio output twice: through the DSP buffer size, then through the output rate (44100 Hz),
playing the sources again after each. One clip is an object of the scene's own file (480 Hz), one
an asset of sharedassets0.assets (1200 Hz), whose image the clip gives up once the kit holds its
samples and reads again from the file at the restart, and one a clip a script made with
AudioClip.Create and SetData (2400 Hz), which keeps its samples across the restarts. The null device's mix, written with
--audio-out and read back with the wave module, keeps the part before each restart, stays at the
file's 48000 Hz, and carries the three tones at their level and pitch in all three parts.

usage: player_restart.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import math
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_spatial as spatial  # noqa: E402
from player_tone import magnitude  # noqa: E402

RATE = spatial.RATE
SHARED_PERIOD = 40  # frames: 1200 Hz
SCRIPT_AMPLITUDE = 0.3  # the 2400 Hz tone ScriptToneMaker makes


def shared_clip_record(local_id):
    frames = spatial.CLIP_FRAMES
    samples = [int(round(spatial.CLIP_AMPLITUDE * 32767 * math.sin(2 * math.pi * i / SHARED_PERIOD)))
               for i in range(frames)]
    data = struct.pack("<%dh" % frames, *samples)
    wav = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    wav += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data
    lines = [", ".join(str(b) for b in wav[i:i + 32]) for i in range(0, len(wav), 32)]
    return """
AudioClip %d {
    m_Name = "shared tone"
    m_Type = 20
    m_3D = true
    m_Stream = 0
    m_AudioData = [%s]
}
""" % (local_id, ",\n        ".join(lines))


def restart_scene():
    scene = spatial.game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + spatial.listener(902, 900)
    # Both at the listener: full gain, centre pan.
    scene += spatial.game_object(910, "Speaker", [(82, 912), (114, 914)], (0, 0, 0))
    scene += spatial.source(912, 910, 913) + spatial.clip_record(913)
    scene += spatial.behaviour(914, 910, 915, "AudioRestarter")
    scene += spatial.game_object(920, "Shared", [(82, 922)], (0, 0, 0))
    scene += spatial.source(922, 920, 0).replace("m_audioClip = @0", "m_audioClip = @2:2")
    scene += spatial.game_object(930, "Scripted", [(82, 932), (114, 934)], (0, 0, 0))
    scene += spatial.source(932, 930, 0).replace("m_audioClip = @0", "m_audioClip = null")
    scene += spatial.behaviour(934, 930, 935, "ScriptToneMaker")
    return scene


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    log, left, right = spatial.run_scene(app, builder, content, work, dll, "restart", restart_scene(), 300,
                                         shared=shared_clip_record(2), restarts=2)
    assert "Trying to reload asset" not in log, log
    assert "could not be loaded" not in log, log
    # The script's lines, once (the output may carry them on both of its streams).
    clocks = [float(c) for c in re.findall(r"restart: clock ([0-9.eE+-]+)", log)][:3]
    assert len(clocks) == 3 and "at 44100" in log, log
    # The file holds every part: what was mixed before each restart, then what followed.
    bounds = [0]
    for clock in clocks:
        bounds.append(bounds[-1] + int(round(clock * RATE)))
    print("restart: parts end at %s frames, the mix holds %d" % (bounds[1:], len(left)))
    assert len(left) >= bounds[3] - 2, (bounds, len(left))

    for part in range(3):
        begin, end = bounds[part], bounds[part + 1]
        # Away from the start of the part and from its end.
        start = begin + (end - begin) // 5
        count = min(8000, (end - begin) * 3 // 5)
        assert count >= 2000, (part, begin, end)
        for side, samples in (("left", left), ("right", right)):
            window = samples[start:start + count]
            # The script's tone is quieter, so that the three together stay below full scale.
            tones = ((480.0, spatial.CLIP_AMPLITUDE), (1200.0, spatial.CLIP_AMPLITUDE), (2400.0, SCRIPT_AMPLITUDE))
            for tone, amplitude in tones:
                expected = amplitude * spatial.SOURCE_VOLUME
                level = magnitude(window, tone)
                print("restart: part %d %s %.0f Hz at %.4f (expected %.4f)" % (part, side, tone, level, expected))
                assert abs(20 * math.log10(max(level, 1e-9) / expected)) <= 1.0, (part, side, tone, level)
    # A passing run leaves no bundle copies behind.
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
