"""What the Player's audio checks share: a bundle of its own built with one scene added, a Player
whose log is read as it runs, and the first bytes an SDL disk device writes.
"""
import os
import shutil
import subprocess
import threading
import time


def build_bundle(app, builder, content, work, scene):
    """Copies the app into WORK/bundle and builds its Data from CONTENT's records with SCENE added
    to the main scene. Returns the bundle's folder."""
    shutil.rmtree(work, ignore_errors=True)
    bundle = os.path.join(work, "bundle")
    shutil.copytree(app, bundle)
    records = os.path.join(work, "content")
    os.makedirs(records)
    for name in os.listdir(content):
        if name.endswith(".records"):
            shutil.copy(os.path.join(content, name), records)
    with open(os.path.join(records, "mainData.records"), "a") as f:
        f.write(scene)
    fonts = os.path.join(app, "System", "Library", "Fonts")
    built = subprocess.run([builder, records, os.path.join(bundle, "Data"), fonts], capture_output=True, text=True)
    assert built.returncode == 0, built.stdout + built.stderr
    return bundle


class LoggedPlayer:
    """A Player run whose lines (stdout and stderr together, or stderr alone) are kept as they come."""

    def __init__(self, args, env, stderr_only=False):
        self.log = []
        self._seen = threading.Condition()
        if stderr_only:
            self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                            env=env)
            stream = self.process.stderr
        else:
            self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                            env=env)
            stream = self.process.stdout
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self._seen:
                self.log.append(line)
                self._seen.notify_all()

    def wait_for(self, text, seconds=30):
        with self._seen:
            return self._seen.wait_for(lambda: any(text in line for line in self.log), timeout=seconds)

    def text(self):
        with self._seen:
            return "".join(self.log)

    def stop(self):
        self.process.kill()
        self.process.wait()


def read_device(path, size=96000, seconds=30):
    """The first SIZE bytes written to the disk device's file, waited for up to SECONDS."""
    deadline = time.time() + seconds
    while time.time() < deadline and (not os.path.exists(path) or os.path.getsize(path) < size):
        time.sleep(0.05)
    with open(path, "rb") as f:
        data = f.read(size)
    assert len(data) == size, len(data)
    return data
