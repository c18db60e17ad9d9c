"""The Player with a synthetic microphone (--fake-microphone Mic) recording into a minute's clip loses
the focus for 300 paced display frames and gets it back: the microphone's clock stands while the
application is away, as the null device's does, so the recording holds no more than the time the
Player was there. It once recorded the time away as a tone too.

usage: player_microphone_away.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import os
import re
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_audio  # noqa: E402
import player_spatial as spatial  # noqa: E402

AWAY_FRAMES = 300
RATE = 44100


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    shutil.rmtree(work, ignore_errors=True)
    scene = spatial.game_object(900, "Ears", [(81, 902), (114, 903)], (0, 0, 0)) + spatial.listener(902, 900) + \
        spatial.behaviour(903, 900, 904, "MicrophoneClockProbe")
    bundle = spatial.build_scene_bundle(app, builder, content, os.path.join(work, "microphone"), dll, scene)
    script = os.path.join(work, "focus.txt")
    with open(script, "w") as f:
        f.write("30 focus lost\n%d focus gained\n" % (30 + AWAY_FRAMES))
    player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--home", os.path.join(work, "home"),
                                        "--input", script, "--fake-microphone", "Mic", "--screen", "160x284@1",
                                        "--no-screen-pixels"], spatial.player_environment())
    try:
        assert player.wait_for("applicationWillResignActive", 120), player.text()
        left = time.monotonic()
        deadline = time.monotonic() + 120
        while player.text().count("applicationDidBecomeActive") < 2 and time.monotonic() < deadline:
            time.sleep(0.01)
        assert player.text().count("applicationDidBecomeActive") >= 2, player.text()
        away = time.monotonic() - left
        # A second and a half of reports after the return.
        seen = len(re.findall(r"microphone: position", player.text()))
        deadline = time.monotonic() + 60
        while len(re.findall(r"microphone: position", player.text())) < seen + 6 and time.monotonic() < deadline:
            time.sleep(0.05)
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(120) == 0, player.text()
    finally:
        if player.process.poll() is None:
            player.stop()
    reports = [(int(m.group(1)), float(m.group(2)))
               for m in re.finditer(r"microphone: position (\d+) real ([0-9.eE+-]+)", player.text())]
    assert reports, player.text()
    position, real = reports[-1]
    recorded = position / float(RATE)
    there = real - away
    print("away %.2f s, there %.2f s, recorded %.2f s" % (away, there, recorded))
    # Paced at no more than 60 a second, the display frames away last at least 5 s.
    assert away >= AWAY_FRAMES / 60.0 - 0.2, away
    # Up to a second's slack for when the lines were read; the time away would be five or more.
    assert 0.0 < recorded <= there + 1.0, "recorded %.2f s of a run there for %.2f s (away %.2f s)" % (
        recorded, there, away)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
