"""The Player with --audio sdl on a PulseAudio server of the test's own: the sound the server holds
for the Player's stream (its buffer latency, with the latency the sink is configured to) stays within
one and a half of the Player's 1 024-frame DSP blocks, as SDL2's PulseAudio driver asks for one
block. The kit once asked for four blocks, and the server held 43 to 64 ms for the stream beside a
sink configured to 21 ms. A late client only lowers what the server holds, so the bound holds on a
busy machine.

Skipped (exit 77) with its reason where no server can be started here.

usage: player_pulse_latency.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import os
import re
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_audio  # noqa: E402
import player_pulse_loss as loss  # noqa: E402
import player_spatial as spatial  # noqa: E402

BLOCK_USEC = 1024 * 1000000 // 48000
READINGS = 20


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    for tool in ("pulseaudio", "pactl"):
        if shutil.which(tool) is None:
            loss.skip("no %s here (cmake/install-deps.sh installs pulseaudio and pulseaudio-utils)" % tool)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    bundle = spatial.build_scene_bundle(app, builder, content, os.path.join(work, "song"), dll, loss.song_scene())
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    server = loss.Server(folder)
    player = None
    readings = []
    try:
        if not server.started():
            server.stop()
            with open(os.path.join(folder, "server.log")) as f:
                loss.skip("the PulseAudio server did not start here:\n" + f.read()[-2000:])
        env = spatial.player_environment()
        env.update(server.env)
        player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--home", os.path.join(work, "home"),
                                            "--audio", "sdl", "--screen", "160x284@1", "--no-screen-pixels"], env)
        assert server.wait_for_stream(player), player.text()
        while len(readings) < READINGS:
            buffer = re.search(r"Buffer Latency: (\d+) usec", server.pactl("list", "sink-inputs").stdout)
            configured = re.search(r"Latency: \d+ usec, configured (\d+) usec", server.pactl("list", "sinks").stdout)
            assert buffer and configured, (buffer, configured)
            readings.append((int(buffer.group(1)), int(configured.group(1))))
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(120) == 0, player.text()
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("buffer and configured sink latency, usec: %s" % readings)
    worst = max(b + c for b, c in readings)
    assert worst <= BLOCK_USEC * 3 // 2, "the server held %d usec for the Player's stream: %s" % (worst, readings)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
