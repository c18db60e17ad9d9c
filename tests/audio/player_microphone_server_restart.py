"""The Player with --audio sdl records the default microphone (Microphone.Start(null, true, 10, 48000))
from a PulseAudio server of the test's own whose default source carries a 440 Hz tone. The server is
killed (SIGKILL) and, while it is gone, its socket refuses every try; then it starts again with the
same source. The tone is recorded before the kill; the loss is said once while the server is gone,
the recording goes on being reported; once the server is back the tone is recorded again, into the
same clip. The capture was once opened once and never watched: every sample after the restart was
0 while the microphone still reported recording.

With --start-while-gone the script ends its recording and starts it again while the server is gone
(its socket left behind, refusing every connect as a killed server's does): the start gives a clip,
records nothing meanwhile, and the tone is recorded into that clip once the server is back. Such a
start was once refused, and nothing recorded after the return.

Skipped (exit 77) with its reason where no server can be started here.

usage: player_microphone_server_restart.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
       [--start-while-gone]
"""
import os
import re
import shutil
import signal
import socket
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_spatial as spatial  # noqa: E402
import pulse_server as pulse  # noqa: E402

# A 440 Hz sine at half scale: its RMS is 0.35; silence is 0.
TONE_LEVEL = 0.2
# Tries of the server's socket (the microphone's and the output's) refused while it is gone.
REFUSED_TRIES = 6
WAIT_SECONDS = 120
WENT_AWAY = 'audio: the microphone "Sound server input" went away; recording nothing until it is back'
BACK = 'audio: the microphone "Sound server input" is back'
REPORT = re.compile(r"microphone: clip (-?\d+) recording (\w+) position (\d+) level ([0-9.-]+)")


def reports(text):
    return [(int(m.group(1)), m.group(2), int(m.group(3)), float(m.group(4))) for m in REPORT.finditer(text)]


class RefusingSocket:
    """The server's socket while it is gone: every client is accepted and dropped at once."""

    def __init__(self, path):
        self.path = path
        self.tries = 0
        self.seen = threading.Condition()
        if os.path.exists(path):
            os.unlink(path)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            client.close()
            with self.seen:
                self.tries += 1
                self.seen.notify_all()

    def wait_for_tries(self, count, seconds):
        with self.seen:
            return self.seen.wait_for(lambda: self.tries >= count, timeout=seconds)

    def close(self):
        self.listener.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


def wait_for_report(player, test, seconds=WAIT_SECONDS):
    """The first report after the ones there now for which TEST holds, waited for."""
    seen = len(reports(player.text()))
    found = []

    def ready():
        found[:] = [r for r in reports("".join(player.log))[seen:] if test(r)]
        return bool(found)
    with player._seen:
        player._seen.wait_for(ready, timeout=seconds)
    assert found, player.text()[-3000:]
    return found[0]


def tone_server(app, builder, content, work, dll):
    """The microphone probe's bundle, and a server whose default source carries the tone on a folder of
    its own (the bundle, the folder and the server)."""
    pulse.begin(work)
    scene = spatial.game_object(900, "Ears", [(81, 902), (114, 903)], (0, 0, 0)) + spatial.listener(902, 900) + \
        spatial.behaviour(903, 900, 904, "MicrophoneLevelProbe")
    bundle = spatial.build_scene_bundle(app, builder, content, os.path.join(work, "microphone"), dll, scene)
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    return bundle, folder, pulse.Server(folder, ("module-sine-source source_name=tone rate=48000 frequency=440",))


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    if sys.argv[6:] == ["--start-while-gone"]:
        return start_while_gone(app, builder, content, work, dll)
    bundle, folder, server = tone_server(app, builder, content, work, dll)
    player = None
    refusing = None
    try:
        server.started_or_skip()
        player = pulse.sdl_player(server, bundle, os.path.join(work, "home"))
        before = wait_for_report(player, lambda r: r[3] > TONE_LEVEL)
        server.process.kill()
        server.process.wait()
        refusing = RefusingSocket(server.socket)
        assert player.wait_for(WENT_AWAY, WAIT_SECONDS), player.text()[-3000:]
        assert refusing.wait_for_tries(REFUSED_TRIES, WAIT_SECONDS), refusing.tries
        # Reported on meanwhile, still recording.
        gone = wait_for_report(player, lambda r: True)
        refusing.close()
        refusing = None
        server.start()
        assert player.wait_for(BACK, WAIT_SECONDS), player.text()[-3000:]
        after = wait_for_report(player, lambda r: r[3] > TONE_LEVEL)
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(WAIT_SECONDS) == 0, player.text()[-3000:]
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        if refusing is not None:
            refusing.close()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    text = player.text()
    everything = reports(text)
    print("before the kill %s, while gone %s, after the return %s" % (before, gone, after))
    assert "devices Sound server input" in text, text[-3000:]
    assert text.count(WENT_AWAY) == 1, text[-3000:]
    assert text.count(BACK) == 1, text[-3000:]
    assert text.count("audio: the microphone") == 2, text[-3000:]
    # One clip throughout, recording all along.
    assert len(set(r[0] for r in everything)) == 1, set(r[0] for r in everything)
    assert all(r[1] == "True" for r in everything), [r for r in everything if r[1] != "True"][:3]
    assert gone[1] == "True" and after[0] == before[0]
    shutil.rmtree(work, ignore_errors=True)


def start_while_gone(app, builder, content, work, dll):
    bundle, folder, server = tone_server(app, builder, content, work, dll)
    trigger = os.path.join(work, "restart")
    player = None
    try:
        server.started_or_skip()
        player = pulse.sdl_player(server, bundle, os.path.join(work, "home"),
                                  {"VELTO_TEST_MICROPHONE_RESTART": trigger})
        before = wait_for_report(player, lambda r: r[3] > TONE_LEVEL)
        server.process.kill()
        server.process.wait()
        assert player.wait_for(WENT_AWAY, WAIT_SECONDS), player.text()[-3000:]
        open(trigger, "w").close()
        assert player.wait_for("microphone: restarted", WAIT_SECONDS), player.text()[-3000:]
        restarted = re.search(r"microphone: restarted (clip (-?\d+)|no clip)", player.text())
        assert restarted.group(2) is not None, player.text()[-3000:]
        clip = int(restarted.group(2))
        gone = wait_for_report(player, lambda r: r[0] == clip)
        server.start()
        assert player.wait_for(BACK, WAIT_SECONDS), player.text()[-3000:]
        after = wait_for_report(player, lambda r: r[0] == clip and r[3] > TONE_LEVEL)
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(WAIT_SECONDS) == 0, player.text()[-3000:]
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("before the kill %s, started again while gone %s, after the return %s" % (before, gone, after))
    assert gone[1] == "True", gone
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
