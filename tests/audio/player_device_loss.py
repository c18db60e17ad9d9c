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
import sys
import time

import player_audio
import player_tone


def main():
    app, builder, content, work = sys.argv[1:5]
    bundle = player_audio.build_bundle(app, builder, content, work, player_tone.scene_records())

    device = os.path.join(work, "device")
    os.symlink("/dev/full", device)
    env = player_tone.player_environment()
    env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": device, "SDL_DISKAUDIODELAY": "5"})
    player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--frames", "100000000", "--home",
                                        os.path.join(work, "home"), "--audio", "sdl", "--screen", "375x667@1"], env,
                                       stderr_only=True)
    wait_for = player.wait_for

    try:
        assert wait_for("audio: the output device went away"), player.text()
        keeps = "audio: the output device keeps going away as soon as it opens"
        assert wait_for(keeps), player.text()
        # Tried again at 1, 2 and 4 s: three more opens into /dev/full, all quiet.
        time.sleep(8.0)
        # The device comes back: the same name is now a file.
        written = os.path.join(work, "written.raw")
        os.symlink(written, device + ".new")
        os.replace(device + ".new", device)
        assert wait_for("audio: the output device is back"), player.text()
        # 0.25 s of 32-bit float stereo at 48 kHz.
        data = player_audio.read_device(written)
    finally:
        player.stop()
    text = player.text()
    audio = [line for line in player.log if line.startswith("audio:")]
    assert text.count("audio: the output device went away") == 1, text
    assert text.count(keeps) == 1, text
    assert len(audio) <= 4, text
    left = struct.unpack("<%df" % (len(data) // 4), data)[0::2]
    window = list(left[len(left) - 9600:])
    player_tone.check_tone(window, "after the device came back: ")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
