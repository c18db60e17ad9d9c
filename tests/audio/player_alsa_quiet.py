"""The Player with --audio sdl on SDL's ALSA driver where there is no sound server and no ALSA
default device (an empty ALSA configuration): over 40 s of a held clock it tries the device a dozen
times and says once that it plays silently. libasound's own error line for each failed open
("ALSA lib pcm.c:...: Unknown PCM default") is kept off stderr: it once came with every try.

usage: player_alsa_quiet.py PLAYER WORK_DIR
"""
import os
import shutil
import subprocess
import sys


def main():
    player, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    config = os.path.join(work, "empty-alsa.conf")
    open(config, "w").close()
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    env.update({"SDL_AUDIODRIVER": "alsa", "ALSA_CONFIG_PATH": config,
                "PULSE_SERVER": "unix:" + os.path.join(work, "no-server")})
    # 400 frames of 0.1 s: tries at 0.5, 1.5 and 3.5 s, then every 4 s.
    run = subprocess.run([player, "--frames", "400", "--fixed-dt", "0.1", "--audio", "sdl", "--home",
                          os.path.join(work, "home"), "--screen", "160x284@1", "--no-screen-pixels"],
                         capture_output=True, text=True, timeout=300, env=env)
    log = run.stdout + run.stderr
    assert run.returncode == 0, log
    silent = "audio: no output device could be opened; playing silently, and opening one as soon as it is there"
    assert run.stderr.count(silent) == 1, log
    assert "ALSA lib" not in log, log
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
