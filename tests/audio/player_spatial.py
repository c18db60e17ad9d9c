"""The Player on bundles of its own, each scene built here as records, with the null device's mix
written by --audio-out and read back with the wave module:

1. a listener at the origin and a looping 480 Hz source 10 units to its right under logarithmic
   rolloff: the right channel carries the source at 1/10 of its level (within 1 dB), the left
   next to nothing;
2. a source moving away under logarithmic rolloff with a low-pass filter, inside a reverb zone,
   heard by a listener whose script filter silences the right channel: the left channel decays,
   the right stays silent, and the script saw stereo blocks of at most 1024 frames (the null
   device mixes what the elapsed time asks for, so a short first frame gives a short block), threw
   once and was called again;
3. a source playing through a script filter that destroys itself: the source stops with it;
4. a source without a clip plays its script filter, which writes a tone;
5. with --fake-microphone "Mic", a script records into a looping one-second clip named "Microphone".

usage: player_spatial.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import wave

RATE = 48000
PERIOD = 100  # frames: 480 Hz
CLIP_FRAMES = 4800
CLIP_AMPLITUDE = 0.8
# Only the mix is read: a small screen keeps the rasteriser's share of each frame small.
SCREEN = "160x284@1"
SOURCE_VOLUME = 0.5
# Every frame steps the clocks, the null device's among them, by this much: the mix is as long as
# the frames make it, however fast the machine runs them.
FRAME_STEP = 0.01


def tone_wav():
    samples = [int(round(CLIP_AMPLITUDE * 32767 * math.sin(2 * math.pi * i / PERIOD))) for i in range(CLIP_FRAMES)]
    data = struct.pack("<%dh" % CLIP_FRAMES, *samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + b"data" + struct.pack("<I", len(data)) + data


def clip_record(local_id):
    wav = tone_wav()
    lines = [", ".join(str(b) for b in wav[i:i + 32]) for i in range(0, len(wav), 32)]
    return """
AudioClip %d {
    m_Name = "tone"
    m_Type = 20
    m_3D = true
    m_Stream = 0
    m_AudioData = [%s]
}
""" % (local_id, ",\n        ".join(lines))


def game_object(local_id, name, components, position):
    refs = ", ".join("{ first = %d, second = @%d }" % c for c in [(4, local_id + 1)] + components)
    return """
GameObject %d {
    m_Component = [%s]
    m_Name = "%s"
    m_IsActive = true
}

Transform %d {
    m_GameObject = @%d
    m_LocalPosition = { x = %s, y = %s, z = %s }
    m_Father = null
}
""" % (local_id, refs, name, local_id + 1, local_id, position[0], position[1], position[2])


def source(local_id, owner, clip):
    return """
AudioSource %d {
    m_GameObject = @%d
    m_Enabled = 1
    m_audioClip = @%d
    m_PlayOnAwake = true
    m_Volume = %s
    Loop = true
    MinDistance = 1
    MaxDistance = 500
    rolloffMode = 0
}
""" % (local_id, owner, clip, SOURCE_VOLUME)


def behaviour(local_id, owner, script, class_name):
    return """
MonoBehaviour %d {
    m_GameObject = @%d
    m_Enabled = 1
    m_Script = @%d
}

MonoScript %d {
    m_Name = "%s"
    m_ClassName = "%s"
    m_Namespace = "AudioScripts"
    m_AssemblyName = "AudioScripts.dll"
}
""" % (local_id, owner, script, script, class_name, class_name)


def listener(local_id, owner):
    return "\nAudioListener %d {\n    m_GameObject = @%d\n    m_Enabled = 1\n}\n" % (local_id, owner)


def spatial_scene():
    return (game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + listener(902, 900) +
            game_object(910, "Speaker", [(82, 912)], (10, 0, 0)) + source(912, 910, 913) + clip_record(913))


def demo_scene():
    scene = game_object(900, "Ears", [(114, 903), (81, 902)], (0, 0, 0)) + listener(902, 900)
    scene += behaviour(903, 900, 904, "RightChannelSilencer")
    scene += game_object(910, "Speaker", [(82, 912), (169, 914), (114, 915)], (0, 0, 1))
    scene += source(912, 910, 913) + clip_record(913)
    scene += "\nAudioLowPassFilter 914 {\n    m_GameObject = @910\n    m_Enabled = 1\n}\n"
    scene += behaviour(915, 910, 916, "MoveAway")
    scene += game_object(920, "Hall", [(167, 922)], (0, 0, 0))
    scene += "\nAudioReverbZone 922 {\n    m_GameObject = @920\n    m_Enabled = 1\n    m_ReverbPreset = 1\n}\n"
    return scene


def destroy_scene():
    scene = game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + listener(902, 900)
    scene += game_object(910, "Speaker", [(82, 912), (114, 914)], (0, 0, 1))
    scene += source(912, 910, 913) + clip_record(913)
    scene += behaviour(914, 910, 915, "SelfDestroyingFilter")
    return scene


def generator_scene():
    scene = game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + listener(902, 900)
    scene += game_object(910, "Speaker", [(82, 912), (114, 914)], (0, 0, 0.5))
    scene += """
AudioSource 912 {
    m_GameObject = @910
    m_Enabled = 1
    m_PlayOnAwake = true
    m_Volume = 1
    Loop = true
}
"""
    scene += behaviour(914, 910, 915, "ToneGenerator")
    return scene


def microphone_scene():
    return game_object(900, "Ears", [(81, 902), (114, 903)], (0, 0, 0)) + listener(902, 900) + \
        behaviour(903, 900, 904, "MicrophoneProbe")


def player_environment():
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def build_scene_bundle(app, builder, content, folder, dll, scene, shared=""):
    """A bundle in FOLDER/bundle whose main scene has SCENE added and whose assemblies include the
    AudioScripts test assembly; shared: records appended to sharedassets0.assets, which the scene
    names as its file 2. Returns the bundle's folder."""
    shutil.rmtree(folder, ignore_errors=True)
    bundle = os.path.join(folder, "bundle")
    shutil.copytree(app, bundle)
    shutil.copy(dll, os.path.join(bundle, "Data", "Managed", "AudioScripts.dll"))
    records = os.path.join(folder, "content")
    os.makedirs(records)
    for entry in os.listdir(content):
        if entry.endswith(".records"):
            shutil.copy(os.path.join(content, entry), records)
    main = os.path.join(records, "mainData.records")
    with open(main) as f:
        text = f.read()
    text, count = re.subn(r'm_AssemblyNames = \[([^\]]*)\]', lambda m: 'm_AssemblyNames = [%s, "AudioScripts.dll"]' % m.group(1), text)
    assert count == 1, "the MonoManager record lists no assemblies"
    if shared:
        text, count = re.subn(r'^(external .*)$', r'\1\nexternal "sharedassets0.assets"', text, count=1, flags=re.M)
        assert count == 1, "mainData names no external file"
        with open(os.path.join(records, "sharedassets0.assets.records"), "a") as f:
            f.write(shared)
    with open(main, "w") as f:
        f.write(text + scene)
    fonts = os.path.join(app, "System", "Library", "Fonts")
    built = subprocess.run([builder, records, os.path.join(bundle, "Data"), fonts], capture_output=True, text=True)
    assert built.returncode == 0, built.stdout + built.stderr
    return bundle


def run_scene(app, builder, content, work, dll, name, scene, frames, options=(), shared="", restarts=0):
    """shared: records appended to sharedassets0.assets, which the scene names as its file 2;
    restarts: how many times the scene's scripts restart the audio device."""
    folder = os.path.join(work, name)
    bundle = build_scene_bundle(app, builder, content, folder, dll, scene, shared)
    out = os.path.join(folder, "out.wav")
    run = subprocess.run([os.path.join(bundle, "Player"), "--frames", str(frames), "--home", os.path.join(folder, "home"),
                          "--fixed-dt", str(FRAME_STEP), "--audio-out", out, "--screen", SCREEN] + list(options), capture_output=True, text=True, timeout=180, env=player_environment())
    log = run.stdout + run.stderr
    assert run.returncode == 0, log
    w = wave.open(out)
    assert w.getnchannels() == 2 and w.getframerate() == RATE and w.getsampwidth() == 2
    raw = w.readframes(w.getnframes())
    values = struct.unpack("<%dh" % (len(raw) // 2), raw)
    left = [v / 32768.0 for v in values[0::2]]
    right = [v / 32768.0 for v in values[1::2]]
    # A frame's mix each frame; a restart of the device loses the one of its frame.
    step = int(round(FRAME_STEP * RATE))
    expected = frames * step
    assert expected - restarts * (step + 1) - 1 <= len(left) <= expected + 1, \
        "%s: the mix holds %d frames of %d\n%s" % (name, len(left), expected, log)
    return log, left, right


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))


def whole_periods(samples, start, periods):
    return samples[start:start + periods * PERIOD]


def main():
    app, builder, content, work, dll = sys.argv[1:6]

    # 1. Right of the listener: the right channel at the rolloff's level, the left silent.
    log, left, right = run_scene(app, builder, content, work, dll, "spatial", spatial_scene(), 300)
    start = (len(left) // 2) // PERIOD * PERIOD
    r = rms(whole_periods(right, start, 50))
    l = rms(whole_periods(left, start, 50))
    expected = CLIP_AMPLITUDE * SOURCE_VOLUME * (1.0 / 10.0) / math.sqrt(2.0)
    print("spatial: right %.5f, left %.5f, expected right %.5f" % (r, l, expected))
    assert r > 10 * l, (r, l)
    assert abs(20 * math.log10(r / expected)) <= 1.0, (r, expected)

    # 2. The demo scene: a decaying left channel, a silent right one, the script's report.
    log, left, right = run_scene(app, builder, content, work, dll, "demo", demo_scene(), 900)
    first = re.search(r"filter: first block of (\d+) floats, 2 channels", log)
    assert first and 0 < int(first.group(1)) <= 2048 and int(first.group(1)) % 2 == 0, log
    assert "filter: the second block throws" in log, log
    assert "filter: called again after the exception" in log, log
    tenth = len(left) // 10
    early, late = rms(left[:tenth]), rms(left[-tenth:])
    quiet = max(abs(s) for s in right[len(right) // 2:])
    print("demo: left early %.5f, late %.5f; right peak in the second half %.6f" % (early, late, quiet))
    assert early > 3 * late > 0, (early, late)
    assert quiet < 1e-4, quiet

    # 3. A script filter that destroys itself stops the source that plays through it.
    log, left, right = run_scene(app, builder, content, work, dll, "destroy", destroy_scene(), 900)
    assert "filter: destroyed" in log, log
    tail = left[-len(left) // 5:] + right[-len(right) // 5:]
    head = rms(left[:len(left) // 10])
    print("destroy: level at the start %.5f, peak in the last fifth %.6f" % (head, max(abs(s) for s in tail)))
    assert head > 0.05, head
    assert max(abs(s) for s in tail) < 1e-4

    # 4. No clip: the script filter is the source's signal.
    log, left, right = run_scene(app, builder, content, work, dll, "generator", generator_scene(), 300)
    assert "Only custom filters can be played" not in log, log
    start = (len(left) // 2) // PERIOD * PERIOD
    level = rms(whole_periods(left, start, 50))
    print("generator: left level %.5f (a tone of 0.25 peak is %.5f)" % (level, 0.25 / math.sqrt(2.0)))
    assert abs(20 * math.log10(level / (0.25 / math.sqrt(2.0)))) <= 1.0, level

    # 5. The synthetic microphone through the script API.
    log, left, right = run_scene(app, builder, content, work, dll, "microphone", microphone_scene(), 60,
                                 ["--fake-microphone", "Mic"])
    assert "microphone: devices Mic" in log, log
    assert "microphone: clip Microphone" in log, log
    assert "microphone: recording True at a moving position" in log, log
    # A passing run leaves no bundle copies behind.
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
