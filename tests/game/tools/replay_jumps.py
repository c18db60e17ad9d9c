#!/usr/bin/env python3
"""A replay's jumps found again, after a change that lays the run's ground out anew.

Plays tests/game/replays/NAME.txt at the recorded 1/60 s (`--fixed-dt 0.0166667`) from a fresh sandbox
seeded with its `# Profile:` lines, keeping its lines up to frame --keep (the menu's tap, the launch and
what comes before the generated ground) and then only the jump taps asked for (--taps). Each time the run
is over (its `Sound run_over` line) before frame --until, it plays the same with one tap more at each
frame of the 90 before the crash (every third, after the last tap), and keeps the tap that rides
farthest, until the run lasts to --until or no tap carries it farther. Prints each round, then the taps
and the play's events (jumps, landings, hits and the creatures', the pursuit's, the shield's and the
respawn's sounds), to be written into the replay's input with the comments that say what each does.

  tests/game/tools/replay_jumps.py BUILD_DIR NAME [--keep 506] [--taps 985,1176] [--until 3000]
                                   [--frames 3300] [--jobs 4]
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_TESTS = os.path.join(HERE, "..")
MODEL = "iPhone7,2"
DEVICE = "replay-device"
TAP = "%d tap 187 200"
EVENTS = re.compile(r"^Sound (ride_jump|double_jump|ride_landing|impact|object_impact|Hit|Break|critter_\w+|"
                    r"percher_\w+|pursuit_\w+|pursuer_bite|player_respawn\w*|run_over) clip \S+ frame (\d+)$",
                    re.M)


def replay_lines(name):
    """The replay's profile fields and its input lines."""
    profile, lines = [], []
    with open(os.path.join(GAME_TESTS, "replays", name + ".txt")) as source:
        for line in source:
            line = line.strip()
            if line.startswith("# Profile: "):
                profile.append(line[len("# Profile: "):])
            elif line and not line.startswith("#"):
                lines.append(line)
    return profile, lines


def seed_home(home, profile):
    """The sandbox with the replay's saved profile, as the replay tests seed it (tests/game/GameSandbox.h)."""
    documents = os.path.join(home, "Documents")
    os.makedirs(documents)
    if not profile:
        return
    fields = list(profile)
    if not any(field.startswith("Stat44:") for field in fields):
        fields.insert(0, "Stat44: 1")
    text = 'DeviceId: "%s"\nDeviceModel: "%s"\n%s\n' % (DEVICE, MODEL, "\n".join(fields))
    encoded = subprocess.run(["protoc", "--encode=StatProfile", "-I", GAME_TESTS, "stat_profile.proto"],
                             input=text.encode(), stdout=subprocess.PIPE, check=True).stdout
    name = "%s_%s.dat" % (MODEL, hashlib.md5(DEVICE.encode()).hexdigest()[:5])
    with open(os.path.join(documents, name), "wb") as out:
        out.write(encoded)


def play(player, profile, lines, frames):
    folder = tempfile.mkdtemp(prefix="replay-jumps-")
    try:
        home = os.path.join(folder, "home")
        seed_home(home, profile)
        script = os.path.join(folder, "input.txt")
        with open(script, "w") as out:
            out.write("\n".join(lines) + "\n")
        done = subprocess.run([player, "--home", home, "--device-id", DEVICE, "--gles", "3", "--screen",
                               "375x667@1", "--no-screen-pixels", "--fixed-dt", "0.0166667", "--frames",
                               str(frames), "--input", script],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900, check=False)
        return done.stdout.decode("utf-8", "replace")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def crash_of(output):
    """The frame the run is over in, or None."""
    over = re.search(r"^Sound run_over clip \S+ frame (\d+)$", output, re.M)
    return int(over.group(1)) if over else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("name")
    parser.add_argument("--keep", type=int, default=506, help="keep the replay's lines up to this frame")
    parser.add_argument("--taps", default="", help="jump taps after those, by frame")
    parser.add_argument("--until", type=int, default=3000, help="the frame the run should last to")
    parser.add_argument("--frames", type=int, default=3300)
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    player = os.path.join(options.build, "app", "Player")
    profile, lines = replay_lines(options.name)
    kept = [line for line in lines if int(line.split(" ", 1)[0]) <= options.keep]
    taps = sorted(int(t) for t in options.taps.split(",") if t)

    def with_taps(chosen):
        return kept + [TAP % t for t in sorted(chosen)]

    def crash_with(chosen):
        return crash_of(play(player, profile, with_taps(chosen), options.frames))

    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        while True:
            output = play(player, profile, with_taps(taps), options.frames)
            crash = crash_of(output)
            print("taps %s: run over at %s" % (",".join(map(str, taps)), crash), flush=True)
            if crash is None or crash >= options.until:
                break
            after = max(taps + [options.keep])
            tries = [f for f in range(crash - 90, crash - 3, 3) if f > after + 12]
            ends = list(pool.map(lambda f: (f, crash_with(taps + [f])), tries))
            # Farthest first; a tap that ends no run in the frames played is farthest of all.
            best = max(ends, key=lambda end: end[1] if end[1] is not None else options.frames + 1) if ends else None
            if best is None or (best[1] is not None and best[1] <= crash):
                print("no tap before frame %d carries the rider farther" % crash)
                break
            taps.append(best[0])
    print("taps: %s" % ",".join(map(str, taps)))
    for event, frame in EVENTS.findall(output):
        print("  %s %s" % (frame, event))
    return 0


if __name__ == "__main__":
    sys.exit(main())
