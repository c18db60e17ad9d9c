"""The Player with --audio sdl and no output device at its start: SDL's disk driver writing into a
folder that is not there yet. The Player must say once that it plays silently, load every clip (no
"could not be loaded" line, no failed set-up), and once the folder is there open the device and play
the scene's looping 440 Hz tone into it.

usage: player_device_at_start.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

import player_tone


def main():
    app, builder, content, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    bundle = os.path.join(work, "bundle")
    shutil.copytree(app, bundle)
    records = os.path.join(work, "content")
    os.makedirs(records)
    for name in os.listdir(content):
        if name.endswith(".records"):
            shutil.copy(os.path.join(content, name), records)
    with open(os.path.join(records, "mainData.records"), "a") as f:
        f.write(player_tone.scene_records())
    fonts = os.path.join(app, "System", "Library", "Fonts")
    built = subprocess.run([builder, records, os.path.join(bundle, "Data"), fonts], capture_output=True, text=True)
    assert built.returncode == 0, built.stdout + built.stderr

    later = os.path.join(work, "later")
    device = os.path.join(later, "device.raw")
    env = player_tone.player_environment()
    env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": device, "SDL_DISKAUDIODELAY": "5"})
    player = subprocess.Popen([os.path.join(bundle, "Player"), "--frames", "100000000", "--home",
                               os.path.join(work, "home"), "--audio", "sdl", "--screen", "375x667@1"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    log = []
    seen = threading.Condition()

    def read():
        for line in player.stdout:
            with seen:
                log.append(line)
                seen.notify_all()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()

    def wait_for(text, seconds=30):
        with seen:
            return seen.wait_for(lambda: any(text in line for line in log), timeout=seconds)

    silent = "audio: no output device could be opened; playing silently, and opening one as soon as it is there"
    try:
        assert wait_for(silent), "".join(log)
        # The scene is up (its clip loaded or refused by now) before the device appears.
        assert wait_for("Audio: 48000 Hz"), "".join(log)
        time.sleep(1.0)
        os.makedirs(later)
        assert wait_for("audio: the output device is open"), "".join(log)
        # 0.25 s of 32-bit float stereo at 48 kHz.
        deadline = time.time() + 30
        while time.time() < deadline and (not os.path.exists(device) or os.path.getsize(device) < 96000):
            time.sleep(0.05)
        with open(device, "rb") as f:
            data = f.read(96000)
        assert len(data) == 96000, len(data)
    finally:
        player.kill()
        player.wait()
    text = "".join(log)
    assert text.count(silent) == 1, text
    assert "could not be loaded" not in text, text
    assert "FMOD failed" not in text, text
    left = struct.unpack("<%df" % (len(data) // 4), data)[0::2]
    window = list(left[len(left) - 9600:])
    coarse = max(range(100, 2000, 10), key=lambda f: player_tone.magnitude(window, f))
    peak = max(range(coarse - 10, coarse + 11), key=lambda f: player_tone.magnitude(window, f))
    amplitude = player_tone.magnitude(window, peak)
    print("after the device appeared: peak %d Hz, amplitude %.3f" % (peak, amplitude))
    assert abs(peak - player_tone.TONE) <= 5, peak
    expected = player_tone.CLIP_AMPLITUDE * player_tone.SOURCE_VOLUME
    assert abs(amplitude - expected) <= 0.15 * expected, (amplitude, expected)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
