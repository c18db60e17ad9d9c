"""The Player with --audio sdl on a PulseAudio server of the test's own, whose only sink is a null sink,
unloaded and loaded again three times while a recorder records the sink's monitor. While no sink
exists another client records the server's microphone (a null source): the change that makes
SDL2's PulseAudio driver read the default sink's name, null then, and end the whole process on its
thread. The Player must live through every loss,
take the sink back each time, play into it (a recorder on the sink's monitor hears the song), and a
playing clip's time must go on with the mixer's clock from the first block mixed after the device
came back (it once stood for about a second while the mixer played on).

Skipped (exit 77) with its reason where no server can be started here.

usage: player_pulse_loss.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_spatial as spatial  # noqa: E402
import player_tracker as tracker  # noqa: E402
import pulse_server as pulse  # noqa: E402

CYCLES = 3
# Seconds the recorder moved off the sink records while no sink exists.
RECORDED_WITHOUT_A_SINK = 4


def song_scene():
    """The long tracker song of the tracker check, streamed and looping, with a probe of its clock."""
    scene = spatial.game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + spatial.listener(902, 900)
    scene += spatial.game_object(910, "Song", [(82, 912), (114, 914)], (0, 0, 0))
    scene += spatial.source(912, 910, 913) + tracker.clip_record(913, "long song", tracker.long_mod())
    scene += spatial.behaviour(914, 910, 915, "ClockProbe")
    return scene


def song_server(app, builder, content, work, dll, tools=("pulseaudio", "pactl")):
    """The song scene's bundle, and a server on a folder of its own (the bundle, the folder and the
    server); skipped where one of TOOLS is missing."""
    pulse.begin(work, tools)
    bundle = spatial.build_scene_bundle(app, builder, content, os.path.join(work, "song"), dll, song_scene())
    # A short folder: the server's socket path must fit a socket address.
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    return bundle, folder, pulse.Server(folder)


def clock_lines(text):
    pattern = r"clock: time ([0-9.eE+-]+) mixer ([0-9.eE+-]+) real ([0-9.eE+-]+)"
    return [tuple(float(v) for v in m.groups()) for m in re.finditer(pattern, text)]


def check_clock_after_return(lines, back_mixer):
    """From the first line whose mixer clock is past the return (the device's first block), the
    clip's time goes on with the Player's own real time, read in the same frame: it once stood for
    up to the two seconds a sink just made waits before it plays, the frames going on meanwhile."""
    after = [line for line in lines if line[1] > back_mixer]
    assert len(after) >= 20, (back_mixer, lines[-20:])
    first = after[0]
    for line in after[1:]:
        played = line[0] - first[0]
        real = line[2] - first[2]
        # The device's buffer either way, and the frames' own spacing.
        assert played >= real - 0.5, ("the clip's time stood after the device came back", first, line)
        assert played <= real + 0.5, ("the clip's time ran ahead after the device came back", first, line)


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    bundle, folder, server = song_server(app, builder, content, work, dll, ("pulseaudio", "pactl", "parec"))
    player = None
    try:
        server.started_or_skip()
        player = pulse.sdl_player(server, bundle, os.path.join(work, "home"))
        assert server.wait_for_stream(player), player.text()
        back_mixer = 0.0
        for cycle in range(CYCLES):
            module = server.sink_module()
            assert module is not None, server.pactl("list", "short", "modules").stdout
            # A recorder on the sink's monitor as it goes; the server moves it to the microphone, where
            # it records on while no sink exists.
            monitor = subprocess.Popen(["parec", "-d", "only.monitor"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=server.env)
            assert server.pactl("unload-module", module).returncode == 0
            try:
                monitor.wait(RECORDED_WITHOUT_A_SINK)
            except subprocess.TimeoutExpired:
                monitor.kill()
                monitor.wait()
            # The microphone recorded while no sink exists.
            server.record("mic", 0.3)
            assert player.process.poll() is None, "the Player ended (%s)\n%s" % (player.process.returncode,
                                                                                player.text())
            assert server.pactl("load-module", "module-null-sink", "sink_name=only").returncode == 0
            assert server.wait_for_stream(player), player.text()
            lines = clock_lines(player.text())
            back_mixer = lines[-1][1] if lines else 0.0
        assert player.process.poll() is None, player.text()
        # The song through the sink again.
        heard = server.record("only.monitor", 1.0)
        level = spatial.rms(heard[len(heard) // 2:])
        print("the sink's monitor after the last return: level %.4f" % level)
        assert level > 0.02, level
        # Two seconds of the clip's clock after the last return.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and \
                len([line for line in clock_lines(player.text()) if line[1] > back_mixer]) < 40:
            time.sleep(0.05)
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(120) == 0, player.text()
        text = player.text()
        assert "audio: the output device went away" in text, text
        check_clock_after_return(clock_lines(text), back_mixer)
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
