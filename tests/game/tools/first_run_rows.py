#!/usr/bin/env python3
"""Random plays of the shipped game from a fresh sandbox: the tutorial, then the first run to its results.

Each play taps and holds at random (laid out by time, so the same play lands alike at any frame length),
taps the run over screen's button now and then, and reads the results through the development build's
label probe. Every first run's results rows must agree with each other and with the run's log line
(`Run distance D score S pickups P time T`): the distance shown, a best no lower, and each goal's share
(the one-run distance of 1000 m, the time of 60 s, the coins of 200). Prints one line a play and a
closing `N passed, N failed, N skipped` line (skipped: a play that never reached its first results);
exits 1 when a play disagrees.

  tests/game/tools/first_run_rows.py BUILD_DIR [--plays 30] [--frames 1/60|0.1|jitter] [--seed 1] [--jobs 4]

`jitter` plays without a fixed frame time, each frame sleeping a random 5 to 60 ms (--frame-sleep per
play), so the frames follow the clock.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

GAME_SECONDS = 240.0
# Played in real time: the frames follow the clock.
JITTER_SECONDS = 150.0


def make_input(rng):
    lines = ["3.0s tap 187 483"]
    t = 4.0
    while t < GAME_SECONDS:
        t += rng.uniform(0.2, 2.5)
        if rng.random() < 0.3:
            hold = rng.uniform(0.2, 1.6)
            lines.append("%.3fs down 0 187 200" % t)
            lines.append("%.3fs up 0 187 200" % (t + hold))
            t += hold
        else:
            lines.append("%.3fs tap 187 200" % t)
    # The run over screen's button, and the results' probe, every 1.5 s of the play.
    t = 6.0
    while t < GAME_SECONDS:
        # A second finger, as the first may be down then.
        lines.append("%.3fs down 1 187 583" % t)
        lines.append("%.3fs up 1 187 583" % (t + 0.05))
        lines.append("%.3fs key f9 down" % (t + 0.7))
        lines.append("%.3fs key f9 up" % (t + 0.75))
        t += 1.5
    return "\n".join(sorted(lines, key=lambda line: float(line.split("s ")[0]))) + "\n"


def row(goal, part, whole):
    percent = int(float(part) / float(whole) * 100.0)
    return "%s %d%%" % (goal, percent) if 0 < percent < 100 else goal


def first_results(output):
    """The labels of the first probe report taken on the results screen, by name."""
    reports, current = [], None
    for line in output.splitlines():
        if line.startswith("Label report "):
            current = {"state": line.split(" state ")[-1], "goals": [], "texts": {}}
            reports.append(current)
        elif line.startswith("Label: ") and current is not None and "Results Texts/" in line:
            path = line[7:line.index(" | ")]
            text = re.search(r" \| text=(.*?) \| ", line)
            text = text.group(1) if text else ""
            name = path.rsplit("/", 1)[-1]
            if name == "Mission":
                current["goals"].append(text)
            else:
                current["texts"][name] = text
    for report in reports:
        if report["state"] == "Results":
            return report
    return None


def play(player, index, frames, seed):
    rng = random.Random(seed * 1000 + index)
    folder = tempfile.mkdtemp(prefix="first-run-rows-")
    try:
        script = os.path.join(folder, "input.txt")
        with open(script, "w") as out:
            out.write(make_input(rng))
        args = [player, "--home", os.path.join(folder, "home"), "--device-id", "rows-%d" % index, "--input",
                script, "--screen", "375x667@1", "--no-screen-pixels"]
        if frames == "jitter":
            # Every frame takes at least its sleep: so many frames hold the play's game time.
            sleep = rng.randint(5, 60)
            args += ["--frame-sleep", str(sleep), "--frames", str(int(JITTER_SECONDS * 1000 / sleep))]
        else:
            dt = 1.0 / 60.0 if frames == "1/60" else float(frames)
            args += ["--fixed-dt", "%.7f" % dt, "--frames", str(int(GAME_SECONDS / min(dt, 1.0 / 3.0)))]
        env = dict(os.environ, VELTO_LABEL_PROBE="1")
        done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=900, check=False)
        output = done.stdout.decode("utf-8", "replace")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    ends = re.findall(r"^Run distance (\d+) score (\d+) pickups (\d+) time (\d+)", output, re.M)
    tutorial = "Tutorial done" in output
    results = first_results(output)
    if not ends or results is None:
        tail = " / ".join(output.strip().splitlines()[-2:]) if done.returncode != 0 else ""
        return index, None, "no first results (tutorial done: %s) %s" % (tutorial, tail)
    distance, score, pickups, time = (int(v) for v in ends[0])
    faults = []
    if results["texts"].get("Distance Value") != "%d m" % distance:
        faults.append("distance shown %r" % results["texts"].get("Distance Value"))
    best = re.match(r"(\d+)", results["texts"].get("Best Value", ""))
    if not best or int(best.group(1)) < distance:
        faults.append("best shown %r" % results["texts"].get("Best Value"))
    expected = [row("Ride 1000 m in one run", distance, 1000), row("Ride for 60 s", time, 60),
                row("Collect 200 coins", pickups, 200)]
    if results["goals"] != expected:
        faults.append("goals %r, expected %r" % (results["goals"], expected))
    line = "Run distance %d score %d pickups %d time %d: %s" % (distance, score, pickups, time,
                                                               " | ".join(results["goals"]))
    return index, not faults, line + ("" if not faults else " -- " + "; ".join(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--plays", type=int, default=30)
    parser.add_argument("--frames", default="1/60")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    bundle = tempfile.mkdtemp(prefix="first-run-rows-bundle-")
    try:
        shutil.copytree(os.path.join(options.build, "app"), os.path.join(bundle, "app"), symlinks=True)
        shutil.copy(os.path.join(options.build, "dev", "Managed", "VeltoGame.dll"),
                    os.path.join(bundle, "app", "Data", "Managed", "VeltoGame.dll"))
        player = os.path.join(bundle, "app", "Player")
        with ThreadPoolExecutor(max_workers=options.jobs) as pool:
            outcomes = list(pool.map(lambda i: play(player, i, options.frames, options.seed), range(options.plays)))
    finally:
        shutil.rmtree(bundle, ignore_errors=True)
    passed = failed = skipped = 0
    for index, ok, line in sorted(outcomes):
        print("play %d: %s%s" % (index, {True: "", False: "FAIL ", None: "skipped, "}[ok], line))
        if ok is None:
            skipped += 1
        elif ok:
            passed += 1
        else:
            failed += 1
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
