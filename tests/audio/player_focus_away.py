"""The Player on the tone bundle (a looping 440 Hz clip played on awake) loses the focus for 300 paced
display frames and gets it back: the null device's clock stands while the application is away, so
the --audio-out mix holds no more than the time the Player was there, before and after, and plays
the tone again once back. The first update after the return once mixed the whole time away.

The display frames are paced (no --frames), so the time away is real time; the run is ended by
SIGTERM, which ends it through the engine's quit path.

usage: player_focus_away.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR
"""
import os
import shutil
import signal
import struct
import sys
import time
import wave

import player_audio
import player_tone

AWAY_FRAMES = 300


def main():
    app, builder, content, work = sys.argv[1:5]
    bundle = player_audio.build_bundle(app, builder, content, work, player_tone.scene_records())
    script = os.path.join(work, "focus.txt")
    with open(script, "w") as f:
        f.write("30 focus lost\n%d focus gained\n" % (30 + AWAY_FRAMES))
    out = os.path.join(work, "out.wav")
    started = time.monotonic()
    player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--home", os.path.join(work, "home"),
                                        "--input", script, "--audio-out", out, "--screen", "160x284@1",
                                        "--no-screen-pixels"], player_tone.player_environment())
    try:
        assert player.wait_for("applicationWillResignActive", 120), player.text()
        left = time.monotonic()
        # The first becoming active is the start's: the return's is the second.
        deadline = time.monotonic() + 120
        while player.text().count("applicationDidBecomeActive") < 2 and time.monotonic() < deadline:
            time.sleep(0.01)
        assert player.text().count("applicationDidBecomeActive") >= 2, player.text()
        back = time.monotonic()
        time.sleep(1.5)
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(120) == 0, player.text()
    finally:
        if player.process.poll() is None:
            player.stop()
    ended = time.monotonic()
    away = back - left
    there = (ended - started) - away
    w = wave.open(out)
    frames = w.readframes(w.getnframes())
    seconds = w.getnframes() / float(w.getframerate())
    print("away %.2f s, there %.2f s, mixed %.2f s" % (away, there, seconds))
    # Paced at no more than 60 a second, the display frames away last at least 5 s.
    assert away >= AWAY_FRAMES / 60.0 - 0.2, away
    # Up to a second's slack for when the lines were read; the time away would be ten.
    assert seconds <= there + 1.0, "the mix holds %.2f s of a run there for %.2f s (away %.2f s)" % (seconds, there, away)
    left_samples = [v / 32768.0 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)[0::2]]
    # The tone plays on after the return, in the mix's last second.
    window = left_samples[-int(0.9 * player_tone.RATE):][:9600]
    player_tone.check_tone(window, "after the return: ")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
