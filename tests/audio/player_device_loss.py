"""The Player with --audio sdl on SDL's disk driver, whose file is first /dev/full: the device goes
away at its first write, and again at each open while the file stays /dev/full. The Player must say
so once, and once more that it keeps going away (not twice a second for as long as it does), and
once the file is a real one, open the device again, say it is back once it stays, and go on with
the scene's looping 440 Hz tone into it.

usage: player_device_loss.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR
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

    device = os.path.join(work, "device")
    os.symlink("/dev/full", device)
    env = player_tone.player_environment()
    env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": device, "SDL_DISKAUDIODELAY": "5"})
    player = subprocess.Popen([os.path.join(bundle, "Player"), "--frames", "100000000", "--home",
                               os.path.join(work, "home"), "--audio", "sdl", "--screen", "375x667@1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    log = []
    seen = threading.Condition()

    def read():
        for line in player.stderr:
            with seen:
                log.append(line)
                seen.notify_all()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()

    def wait_for(text, seconds=30):
        with seen:
            return seen.wait_for(lambda: any(text in line for line in log), timeout=seconds)

    try:
        assert wait_for("audio: the output device went away"), "".join(log)
        keeps = "audio: the output device keeps going away as soon as it opens"
        assert wait_for(keeps), "".join(log)
        # Tried again at 1, 2 and 4 s: three more opens into /dev/full, all quiet.
        time.sleep(8.0)
        # The device comes back: the same name is now a file.
        written = os.path.join(work, "written.raw")
        os.symlink(written, device + ".new")
        os.replace(device + ".new", device)
        assert wait_for("audio: the output device is back"), "".join(log)
        # 0.25 s of 32-bit float stereo at 48 kHz.
        deadline = time.time() + 30
        while time.time() < deadline and (not os.path.exists(written) or os.path.getsize(written) < 96000):
            time.sleep(0.05)
        with open(written, "rb") as f:
            data = f.read(96000)
        assert len(data) == 96000, len(data)
    finally:
        player.kill()
        player.wait()
    text = "".join(log)
    audio = [line for line in log if line.startswith("audio:")]
    assert text.count("audio: the output device went away") == 1, text
    assert text.count(keeps) == 1, text
    assert len(audio) <= 4, text
    left = struct.unpack("<%df" % (len(data) // 4), data)[0::2]
    window = list(left[len(left) - 9600:])
    coarse = max(range(100, 2000, 10), key=lambda f: player_tone.magnitude(window, f))
    peak = max(range(coarse - 10, coarse + 11), key=lambda f: player_tone.magnitude(window, f))
    amplitude = player_tone.magnitude(window, peak)
    print("after the device came back: peak %d Hz, amplitude %.3f" % (peak, amplitude))
    assert abs(peak - player_tone.TONE) <= 5, peak
    expected = player_tone.CLIP_AMPLITUDE * player_tone.SOURCE_VOLUME
    assert abs(amplitude - expected) <= 0.15 * expected, (amplitude, expected)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
