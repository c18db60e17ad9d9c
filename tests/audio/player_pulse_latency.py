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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_pulse_loss as loss  # noqa: E402
import pulse_server as pulse  # noqa: E402

BLOCK_USEC = 1024 * 1000000 // 48000
READINGS = 20


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    bundle, folder, server = loss.song_server(app, builder, content, work, dll)
    player = None
    readings = []
    try:
        server.started_or_skip()
        player = pulse.sdl_player(server, bundle, os.path.join(work, "home"))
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
