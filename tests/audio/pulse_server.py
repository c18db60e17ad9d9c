"""A PulseAudio server of a test's own for the Player's sound tests, and the start-up they share: the
tools they need (each test is skipped, exit 77, with its reason where one is missing), the server
started or the test skipped with the server's log, and the Player with --audio sdl on it.
"""
import os
import shutil
import struct
import subprocess
import sys
import time

import player_audio
import player_spatial as spatial

SKIP = 77


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def begin(work, tools=("pulseaudio", "pactl")):
    """Skips where one of TOOLS is missing, and empties WORK."""
    for tool in tools:
        if shutil.which(tool) is None:
            skip("no %s here (cmake/install-deps.sh installs pulseaudio and pulseaudio-utils)" % tool)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)


def sdl_player(server, bundle, home, env=None):
    """The bundle's Player with --audio sdl on SERVER, its sandbox at HOME; ENV adds to its environment."""
    environment = spatial.player_environment()
    environment.update(server.env)
    environment.update(env or {})
    return player_audio.LoggedPlayer([os.path.join(bundle, "Player"), "--home", home, "--audio", "sdl", "--screen",
                                      "160x284@1", "--no-screen-pixels"], environment)


class Server:
    """A PulseAudio server on a socket of its own, with one null sink and one null source (or the
    sources given)."""

    def __init__(self, folder, sources=("module-null-source source_name=mic",), auth="auth-anonymous=1"):
        self.folder = folder
        self.sources = sources
        self.auth = auth
        self.socket = os.path.join(folder, "native")
        self.env = dict(os.environ)
        for name in ("PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "SDL_AUDIODRIVER"):
            self.env.pop(name, None)
        self.env.update({"HOME": folder, "PULSE_RUNTIME_PATH": os.path.join(folder, "runtime"),
                         "PULSE_STATE_PATH": os.path.join(folder, "state"), "PULSE_SERVER": "unix:" + self.socket})
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.start()

    def start(self):
        """The server (again, after it was killed) on the same socket with the same devices."""
        args = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                "--log-target=stderr", "-L", "module-native-protocol-unix socket=%s %s" % (self.socket, self.auth),
                "-L", "module-null-sink sink_name=only"]
        for source in self.sources:
            args += ["-L", source]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
                                        env=self.env)

    def started(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.pactl("info").returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def started_or_skip(self):
        """Waits for the server to answer; where it does not, stops it and skips with its log."""
        if not self.started():
            self.stop()
            with open(os.path.join(self.folder, "server.log")) as f:
                skip("the PulseAudio server did not start here:\n" + f.read()[-2000:])

    def pactl(self, *args):
        return subprocess.run(["pactl"] + list(args), capture_output=True, text=True, env=self.env, timeout=60)

    def sink_module(self):
        for line in self.pactl("list", "short", "modules").stdout.splitlines():
            if "module-null-sink" in line:
                return line.split()[0]
        return None

    def playing_streams(self):
        return [line for line in self.pactl("list", "short", "sink-inputs").stdout.splitlines() if line.strip()]

    def wait_for_stream(self, player, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and player.process.poll() is None:
            if self.playing_streams():
                return True
            time.sleep(0.05)
        return False

    def record(self, device, seconds):
        """SECONDS of DEVICE as 32-bit float stereo at 48 kHz (the left side)."""
        size = int(seconds * spatial.RATE) * 8
        recorder = subprocess.Popen(["parec", "-d", device, "--format=float32le", "--rate=%d" % spatial.RATE,
                                     "--channels=2", "--latency-msec=20"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, env=self.env)
        data = b""
        while len(data) < size:
            chunk = recorder.stdout.read(size - len(data))
            if not chunk:
                break
            data += chunk
        recorder.kill()
        recorder.wait()
        return list(struct.unpack("<%df" % (len(data) // 4), data[:len(data) // 4 * 4])[0::2])

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.log.close()
