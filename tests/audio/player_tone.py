"""The Player on a bundle of its own whose scene holds an AudioSource that plays a generated 440 Hz
clip on awake; the null device's mix, written with --audio-out, must peak at 440 Hz at the
source's volume. The WAV is read here with the wave module, apart from the mixer.

usage: player_tone.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import wave

import player_audio

RATE = 48000
TONE = 440.0
CLIP_FRAMES = 4800  # 0.1 s: 44 whole periods, so the loop is seamless
CLIP_AMPLITUDE = 0.8
SOURCE_VOLUME = 0.5


def tone_wav():
    samples = [int(round(CLIP_AMPLITUDE * 32767 * math.sin(2 * math.pi * TONE * i / RATE)))
               for i in range(CLIP_FRAMES)]
    data = struct.pack("<%dh" % CLIP_FRAMES, *samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + b"data" + struct.pack("<I", len(data)) + data


def scene_records():
    wav = tone_wav()
    lines = [", ".join(str(b) for b in wav[i:i + 32]) for i in range(0, len(wav), 32)]
    return """
# The tone check: an AudioSource playing a looping 440 Hz clip on awake.
GameObject 900 {
    m_Component = [{ first = 4, second = @901 }, { first = 82, second = @902 }]
    m_Name = "Tone"
    m_IsActive = true
}

Transform 901 {
    m_GameObject = @900
    m_Father = null
}

AudioSource 902 {
    m_GameObject = @900
    m_Enabled = 1
    m_audioClip = @903
    m_PlayOnAwake = true
    m_Volume = %s
    Loop = true
}

AudioClip 903 {
    m_Name = "tone"
    m_Type = 20
    m_3D = false
    m_Stream = 0
    m_AudioData = [%s]
}
""" % (SOURCE_VOLUME, ",\n        ".join(lines))


def magnitude(samples, frequency):
    """Amplitude of one frequency through a Hann window."""
    n = len(samples)
    re = im = 0.0
    step = 2 * math.pi * frequency / RATE
    for i, s in enumerate(samples):
        w = 0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))
        re += w * s * math.cos(step * i)
        im -= w * s * math.sin(step * i)
    return 2.0 * math.hypot(re, im) / (0.5 * n)


def player_environment():
    # Sanitizer builds: the engine's process-wide tables live until the process ends.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def check_tone(window, what):
    """Asserts WINDOW (left samples) peaks at the tone at the source's level; prints what it found."""
    coarse = max(range(100, 2000, 10), key=lambda f: magnitude(window, f))
    peak = max(range(coarse - 10, coarse + 11), key=lambda f: magnitude(window, f))
    amplitude = magnitude(window, peak)
    print("%speak %d Hz, amplitude %.3f" % (what, peak, amplitude))
    assert abs(peak - TONE) <= 5, peak
    # Centre pan in a stereo mix gives each side the source's level.
    expected = CLIP_AMPLITUDE * SOURCE_VOLUME
    assert abs(amplitude - expected) <= 0.15 * expected, (amplitude, expected)


def main():
    app, builder, content, work = sys.argv[1:5]
    bundle = player_audio.build_bundle(app, builder, content, work, scene_records())
    out = os.path.join(work, "out.wav")
    run = subprocess.run([os.path.join(bundle, "Player"), "--frames", "600", "--home", os.path.join(work, "home"),
                          "--fixed-dt", "0.01", "--audio-out", out, "--screen", "160x284@1"],  # only the mix is read
                         capture_output=True, text=True, timeout=120, env=player_environment())
    log = run.stdout + run.stderr
    assert run.returncode == 0, log
    assert "Audio: 48000 Hz" in log, log

    w = wave.open(out)
    assert w.getnchannels() == 2 and w.getframerate() == RATE and w.getsampwidth() == 2
    frames = w.readframes(w.getnframes())
    left = [v / 32768.0 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)[0::2]]
    # 600 frames of 10 ms step the null device's clock by 6 s; the second half has the source well
    # under way.
    assert abs(len(left) - 6 * RATE) <= RATE // 100, "the mix holds %d frames" % len(left)
    window = left[len(left) // 2:][:9600]
    check_tone(window, "over %d frames: " % len(left))
    # A passing run leaves no bundle copies behind.
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
