"""The Player with --audio sdl and no output device at its start: SDL's disk driver writing into a
folder that is not there yet. The Player must say once that it plays silently, load every clip (no
"could not be loaded" line, no failed set-up), and once the folder is there open the device and play
the scene's looping 440 Hz tone into it.

usage: player_device_at_start.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR
"""
import os
import shutil
import struct
import sys
import time

import player_audio
import player_tone


def main():
    app, builder, content, work = sys.argv[1:5]
    bundle = player_audio.build_bundle(app, builder, content, work, player_tone.scene_records())

    later = os.path.join(work, "later")
    device = os.path.join(later, "device.raw")
    env = player_tone.player_environment()
    env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": device, "SDL_DISKAUDIODELAY": "5"})
    player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--frames", "100000000", "--home",
                                        os.path.join(work, "home"), "--audio", "sdl", "--screen", "375x667@1"], env)
    wait_for = player.wait_for

    silent = "audio: no output device could be opened; playing silently, and opening one as soon as it is there"
    try:
        assert wait_for(silent), player.text()
        # The scene is up (its clip loaded or refused by now) before the device appears.
        assert wait_for("Audio: 48000 Hz"), player.text()
        time.sleep(1.0)
        os.makedirs(later)
        assert wait_for("audio: the output device is open"), player.text()
        # 0.25 s of 32-bit float stereo at 48 kHz.
        data = player_audio.read_device(device)
    finally:
        player.stop()
    text = player.text()
    assert text.count(silent) == 1, text
    assert "could not be loaded" not in text, text
    assert "FMOD failed" not in text, text
    left = struct.unpack("<%df" % (len(data) // 4), data)[0::2]
    window = list(left[len(left) - 9600:])
    player_tone.check_tone(window, "after the device appeared: ")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
