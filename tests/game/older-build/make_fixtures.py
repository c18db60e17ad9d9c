#!/usr/bin/env python3
"""Makes the older-build fixtures: sandboxes whose profile an older build of the game (commit 63dc23e9,
the last before each part of the tally kept what its versions changed) synced through the cloud copy
that this build's copies share.

Each schedule plays a sandbox `a` and its disk image cloned as `b` on the profile probe scene of the
build named for each step, as tests/game/ProfilePlayerRunTests.cpp plays its sandboxes, up to its last
step on the older build, and keeps the two sandboxes' profile files and caches and the shared cloud
copy under OUT/NAME, with the gains so far in OUT/NAME/ledger. The suite's OlderBuildPlayerRun plays
the schedule on from there with this build.

    git worktree add /work/wt/old-63dc23e9 63dc23e9
    (cd /work/wt/old-63dc23e9 && make build)
    tests/game/older-build/make_fixtures.py --old /work/wt/old-63dc23e9 --new . [--out DIR]

--new names this build's tree (its build/ folder is used), --old the older one's.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

MODEL = "iPhone7,2"
DEVICE = "device-one"
MODULES = ["VeltoEngine.UI", "VeltoUIKit", "VeltoTween", "VeltoRestKit", "VeltoPlugins", "VeltoProtobuf",
           "SerializableClasses", "MySerializer"]

# Step "aN": a's probe gains N offline; "asN": it takes the cloud copy, gains N and pushes its own;
# "a>b": a's disk image cloned as b (its install file's stamp kept). "O:" before a step plays it on
# the older build. Each schedule's steps after its last on the older build are this build's, so the
# suite plays them.
SCHEDULES = {
    # The issue's: the original syncs once with the older game, then the clone with this one.
    "older-after-clone": "a100 as3 a>b b5 O:as7",
    # The clone's sync comes first; the older game then merges the clone's copy.
    "older-merges-the-clones": "a100 as3 a>b bs5 a4 O:as7",
    # Both copies sync with the older game after the clone.
    "older-on-both": "a100 as3 a>b b4 O:as7 O:bs5",
    # The profile begun on the older game, cloned, then this build on one copy and the older on the other.
    "begun-older": "O:a100 O:as3 a>b as4 O:bs5",
    # The older game on the original both before and after this build's sync of the clone.
    "older-around-a-sync": "a100 O:as3 a>b bs5 O:as7",
    # The clone syncs with the older game, after the original's sync with this one.
    "clone-on-older": "a100 as3 a>b as4 O:bs5",
    # Begun on the older game; the clone goes on with this one, the original with the older.
    "begun-older-clone-newer": "O:a100 O:as3 a>b bs4 O:as5",
    # The older game on both copies from the first save on.
    "older-throughout": "O:a100 O:as3 a>b O:b4 O:as5 O:bs6",
    # The older game's merge before the clone only.
    "older-before-the-clone": "a100 as3 O:as4 a>b b2",
    # The older game's merge of the clone's copy, then so many saves of its own that the versions it
    # folded have left its line: what the clone gained may count twice, and the suite says so.
    "older-past-the-line": "a100 as3 a>b bs5 a4 O:as7" + " O:a1" * 33 + " O:as1",
}


def profile_name():
    digits = hashlib.md5(DEVICE.encode("ascii")).hexdigest()[:5]
    return MODEL + "_" + digits + ".dat"


def build_bundle(tree, folder):
    build = os.path.join(tree, "build")
    bundle = os.path.join(folder, "bundle")
    content = os.path.join(folder, "content")
    managed = os.path.join(bundle, "Data", "Managed")
    os.makedirs(managed)
    os.makedirs(content)
    shutil.copy2(os.path.join(build, "app", "Player"), os.path.join(bundle, "Player"))
    scene = os.path.join(tree, "tests", "game", "content", "ProfileScene")
    for name in os.listdir(scene):
        if name.endswith(".records"):
            shutil.copy2(os.path.join(scene, name), content)
    shutil.copy2(os.path.join(tree, "content", "velto default resources.records"), content)
    dlls = [os.path.join(build, "app", "Data", "Managed", m + ".dll") for m in ["VeltoEngine"] + MODULES]
    dlls += [os.path.join(build, "dev", "Managed", "VeltoGame.dll"),
             os.path.join(build, "tests", "game", "SceneManaged", "GameScenes.dll")]
    for dll in dlls:
        shutil.copy2(dll, managed)
    fonts = os.path.join(build, "app", "System", "Library", "Fonts")
    subprocess.run([os.path.join(build, "Tools", "contentbuilder", "contentbuilder"), content,
                    os.path.join(bundle, "Data"), fonts], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(bundle, "Player")


def restamp(home):
    """As a cloned disk image keeps it: the install file's device, inode and change time are its stamp's."""
    install = os.path.join(home, "Library", "Caches", profile_name() + ".install")
    if not os.path.exists(install):
        return
    with open(install) as f:
        text = f.read()
    with open(install, "w") as f:
        f.write(text)
    info = os.stat(install)
    with open(install + ".stamp", "w") as f:
        f.write("%u:%u %u %d.%09u" % (os.major(info.st_dev), os.minor(info.st_dev), info.st_ino,
                                      info.st_ctime_ns // 10**9, info.st_ctime_ns % 10**9))


def play(player, home, gain):
    env = dict(os.environ, VELTO_PROFILE_PROBE_GAIN=str(gain))
    run = subprocess.run([player, "-batchmode", "--frames", "5", "--device-model", MODEL, "--device-id", DEVICE,
                          "--screen", "375x667@1", "--home", home], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    loaded = [line for line in run.stdout.splitlines() if line.startswith("profile: loaded ")]
    if run.returncode != 0 or len(loaded) == 0:
        sys.exit("the run in %s failed:\n%s" % (home, run.stdout))
    return run.stdout


def make(name, steps, players, out, work):
    root = os.path.join(work, name)
    cloud = os.path.join(root, "cloud.dat")
    os.makedirs(root)
    ledger = 0
    for step in steps.split():
        player = players["new"]
        if step.startswith("O:"):
            player = players["old"]
            step = step[2:]
        home = os.path.join(root, step[0])
        if len(step) >= 3 and step[1] == ">":
            shutil.copytree(home, os.path.join(root, step[2]), symlinks=True)
            restamp(os.path.join(root, step[2]))
            continue
        sync = step[1] == "s"
        gain = int(step[2:] if sync else step[1:])
        shared = os.path.join(home, "Library", "iCloud", "Documents", profile_name())
        if sync and os.path.exists(cloud):
            os.makedirs(os.path.dirname(shared), exist_ok=True)
            shutil.copyfile(cloud, shared)
            later = time.time() + 60
            os.utime(shared, (later, later))
        os.makedirs(home, exist_ok=True)
        play(player, home, gain)
        ledger += gain
        if sync and os.path.exists(shared):
            shutil.copyfile(shared, cloud)
    kept = os.path.join(out, name)
    shutil.rmtree(kept, ignore_errors=True)
    os.makedirs(kept)
    shutil.copyfile(cloud, os.path.join(kept, "cloud.dat"))
    for copy in ("a", "b"):
        for folder in ("Documents", os.path.join("Library", "Caches")):
            source = os.path.join(root, copy, folder)
            for file in sorted(os.listdir(source)) if os.path.isdir(source) else []:
                # The stamp is the install file's own at its place: the suite makes it again.
                if os.path.isfile(os.path.join(source, file)) and file.startswith(MODEL) and \
                        not file.endswith(".stamp"):
                    os.makedirs(os.path.join(kept, copy, folder), exist_ok=True)
                    shutil.copyfile(os.path.join(source, file), os.path.join(kept, copy, folder, file))
    with open(os.path.join(kept, "ledger"), "w") as f:
        f.write("%d\n%s\n" % (ledger, steps))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--old", required=True, help="the older build's tree (built)")
    parser.add_argument("--new", required=True, help="this build's tree (built)")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)), help="where the fixtures go")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="velto-older-build-")
    try:
        players = {"old": build_bundle(os.path.abspath(args.old), os.path.join(work, "old")),
                   "new": build_bundle(os.path.abspath(args.new), os.path.join(work, "new"))}
        for name, steps in SCHEDULES.items():
            make(name, steps, players, args.out, work)
            print(name + ": " + steps)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
