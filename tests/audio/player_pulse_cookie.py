"""The Player with --audio sdl as a user whose own sound server configuration lives in their
XDG_CONFIG_HOME: a client configuration naming the server (a PulseAudio server of the test's own,
nothing in the environment naming it) and the cookie the server requires (no anonymous clients).
The Player points XDG_CONFIG_HOME at the game's documents as it starts; the sound server must still
be reached with the user's own configuration, its stream playing, and nothing of the sound server
may land in the game's sandbox (libpulse once made HOME/Documents/pulse/cookie there, never read the
user's configuration, and found no server).

With --no-home the Player starts with neither HOME nor XDG_CONFIG_HOME set (a service's start),
PULSE_SERVER naming a server that takes any client: the user's configuration is still the one in
the home the password database gives (where libpulse looks then, and makes its cookie as any client
of the user's does), never the game's documents.

Skipped (exit 77) with its reason where no server can be started here.

usage: player_pulse_cookie.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL [--no-home]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_audio  # noqa: E402
import player_pulse_loss as loss  # noqa: E402
import player_spatial as spatial  # noqa: E402
import pulse_server as pulse  # noqa: E402


# The Player's clients of the server: its check for a server as it starts and libasound's plug-in as
# SDL2's ALSA driver first reads its configuration (both before the documents are set), the kit's
# stream, then the plug-in again when SDL2 looks for devices anew, a few seconds in.
CLIENTS = 4
# What the last of them is waited for: past that the run goes on without it, the rest still checked.
CLIENT_WAIT_SECONDS = 30


class ClientWatch:
    """The server's events as it tells them: counts the clients that connect."""

    def __init__(self, env):
        self.clients = 0
        self.streams = 0
        self.seen = threading.Condition()
        self.process = subprocess.Popen(["pactl", "subscribe"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, env=env)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.seen:
                self.clients += "'new' on client" in line
                self.streams += "'new' on sink-input" in line
                self.seen.notify_all()

    def wait_for(self, count, seconds):
        with self.seen:
            return self.seen.wait_for(lambda: self.clients >= count, timeout=seconds)

    def wait_for_stream(self, seconds):
        with self.seen:
            return self.seen.wait_for(lambda: self.streams > 0, timeout=seconds)

    def stop(self):
        self.process.kill()
        self.process.wait()


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    no_home = sys.argv[6:] == ["--no-home"]
    pulse.begin(work)
    bundle = spatial.build_scene_bundle(app, builder, content, os.path.join(work, "song"), dll, loss.song_scene())
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    # The user: a home of their own and their configuration elsewhere.
    user = os.path.join(folder, "user")
    config = os.path.join(folder, "config")
    os.makedirs(os.path.join(config, "pulse"))
    os.makedirs(os.path.join(user, "run"))
    cookie = os.path.join(config, "pulse", "cookie")
    with open(cookie, "wb") as f:
        f.write(os.urandom(256))
    os.chmod(cookie, 0o600)
    server = pulse.Server(folder, auth="auth-anonymous=1" if no_home else "auth-anonymous=0 auth-cookie=%s" % cookie)
    server.env["PULSE_COOKIE"] = cookie
    with open(os.path.join(config, "pulse", "client.conf"), "w") as f:
        f.write("default-server = unix:%s\nautospawn = no\n" % server.socket)
    sandbox = os.path.join(work, "home")
    player = None
    watch = None
    try:
        server.started_or_skip()
        watch = ClientWatch(server.env)
        # Live once it tells of another client.
        while not watch.wait_for(1, 0.2):
            assert server.pactl("info").returncode == 0 and watch.process.poll() is None, "no server events"
        first = watch.clients
        env = spatial.player_environment()
        for name in ("PULSE_SERVER", "PULSE_COOKIE", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH", "PULSE_CONFIG_PATH",
                     "PULSE_SINK", "PULSE_SOURCE", "SDL_AUDIODRIVER", "DISPLAY"):
            env.pop(name, None)
        env.update({"HOME": user, "XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": os.path.join(user, "run")})
        if no_home:
            del env["HOME"], env["XDG_CONFIG_HOME"]
            env["PULSE_SERVER"] = "unix:%s" % server.socket
        player = player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--home", sandbox, "--audio", "sdl",
                                            "--screen", "160x284@1", "--no-screen-pixels"], env)
        # Its stream on the server's sink (no other client of the server's is asked meanwhile).
        assert watch.wait_for_stream(60), player.text()[-3000:]
        watch.wait_for(first + CLIENTS, CLIENT_WAIT_SECONDS)
        print("%d clients of the Player's reached the server" % (watch.clients - first))
        player.process.send_signal(signal.SIGTERM)
        assert player.process.wait(120) == 0, player.text()[-3000:]
    finally:
        if player is not None and player.process.poll() is None:
            player.stop()
        if watch is not None:
            watch.stop()
        server.stop()
    landed = []
    for root, folders, files in os.walk(sandbox):
        landed += [os.path.join(root, name) for name in folders + files if "pulse" in name.lower()]
    with open(cookie, "rb") as f:
        kept = len(f.read())
    shutil.rmtree(folder, ignore_errors=True)
    assert not landed, "the sound server's files in the game's sandbox: %s" % landed
    assert kept == 256, kept
    assert "Documents" in os.listdir(sandbox), os.listdir(sandbox)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
