"""The Player with --audio sdl on a PulseAudio server of the test's own that stops answering (SIGSTOP)
just as the Player's stream goes away with the server's only sink: the Player tries the server again
while it does not answer. Its frames must go on meanwhile and a quit must end it while the server
still does not answer: opening the stream once waited for the server on the main thread (the library
gives up on a server after 30 s, and the Player tried again a few seconds later).

Skipped (exit 77) with its reason where no server can be started here.

usage: player_pulse_stall.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_pulse_loss as loss  # noqa: E402
import pulse_server as pulse  # noqa: E402

# Well under the library's 30 s, far over what a frame or a quit takes on a busy machine.
WAIT_SECONDS = 20


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    bundle, folder, server = loss.song_server(app, builder, content, work, dll)
    player = None
    try:
        server.started_or_skip()
        player = pulse.sdl_player(server, bundle, os.path.join(work, "home"))
        assert server.wait_for_stream(player), player.text()
        assert server.pactl("unload-module", server.sink_module()).returncode == 0
        assert player.wait_for("audio: the output device went away", 60), player.text()
        # From here the Player tries the server again after half a second, then one, then two.
        os.kill(server.process.pid, signal.SIGSTOP)
        lines = loss.clock_lines(player.text())
        assert lines, player.text()
        stopped_at = lines[-1][2]
        # Its frames go on past all three tries.
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline and loss.clock_lines(player.text())[-1][2] < stopped_at + 4.0:
            time.sleep(0.05)
        reached = loss.clock_lines(player.text())[-1][2]
        assert reached >= stopped_at + 4.0, ("the frames stood while the server did not answer", stopped_at,
                                             reached)
        player.process.send_signal(signal.SIGTERM)
        try:
            code = player.process.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("the quit waited for the server that does not answer\n" + player.text()[-2000:])
        assert code == 0, player.text()
        assert player.text().count("audio: the output device went away") == 1, player.text()
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        os.kill(server.process.pid, signal.SIGCONT)
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
