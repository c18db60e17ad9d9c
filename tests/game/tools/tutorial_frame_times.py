#!/usr/bin/env python3
"""The tutorial replay's ride at many frame times: where it ends, and when its events came.

Plays tests/game/replays/tutorial.txt from a fresh sandbox, its input laid out by time (each recorded
frame at FRAME / 60 s, plus the slack the replay tests give it: at a fixed step the recorded play's three
frames of 1/60 s, so that every play's input comes at one game time, a tenth of a second more for each
tenth the start's longer frames bring the menu past 0.3 s later (1/8), three frames at the longest; free-
running, the longest frame), once for each frame time asked for, and prints a line a play: the run's end
(`Run distance D score S pickups P time T`, or what the play reached instead) and the game time of the
tutorial's steps, its end and the ride's jumps, landings and hits, so two frame times can be compared
event by event.

  tests/game/tools/tutorial_frame_times.py BUILD_DIR [--dt 1/240,1/120,1/60,1/30,1/15,1/10,1/8]
                                           [--sleep 5,20,60] [--jitter 5-60] [--range 1/240-1/8]
                                           [--slack SECONDS | --slack-frames]
                                           [--jobs 4] [--events]

`--dt` plays at each fixed step (`--fixed-dt`); `--sleep` plays free-running, each frame sleeping that
many milliseconds (`--frame-sleep`), so its frames follow the clock; `--jitter MIN-MAX` plays
free-running with each frame sleeping from MIN to MAX milliseconds (`--frame-sleep MIN-MAX`), frames of
jittered lengths; `--range MIN-MAX` plays at fixed steps each drawn from MIN to MAX seconds
(`--fixed-dt MIN-MAX`), jittered frames that every run plays alike. `--slack SECONDS` lays every play's input that much later instead (`--slack-frames`:
three of each play's frames later, as the tests once laid it, so that the taps of two frame times fall
on different 1/60 s ride steps). A fixed step is passed a hair over its time, as 0.0166667 is
over 1/60 s, so that its frames meet the 1/60 s frames' times. Exits 1 when the plays do not all end at
one distance and score.
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
REPLAY = os.path.join(HERE, "..", "replays", "tutorial.txt")
LONGEST_FRAME = 1.0 / 3.0
# The recorded play's three frames of 1/60 s before the intro starts.
RECORDED_SLACK = 3 / 60.0
# Game seconds a play gets: the recorded ride ends near 35 s.
GAME_SECONDS = 42.0
EVENTS = ("ride_jump", "double_jump", "ride_landing", "impact", "Hit", "player_respawn_done")


def seconds_of(text):
    if "/" in text:
        top, bottom = text.split("/")
        return float(top) / float(bottom)
    return float(text)


def input_for(slack):
    lines = []
    with open(REPLAY) as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            frame, command = line.split(" ", 1)
            lines.append("%.6fs %s" % (int(frame) / 60.0 + slack, command))
    return "\n".join(lines) + "\n"


def fixed_dt(dt):
    """dt to seven places, rounded up."""
    return "%.7f" % (math.ceil(dt * 1e7 - 1e-6) / 1e7)


def slack_at(step):
    """The replay tests' slack at a fixed step (FrameTiming::Slack in tests/game/GameReplay.h)."""
    if step >= LONGEST_FRAME:
        return 3 * step
    later = 3 * step - RECORDED_SLACK - 0.3
    return RECORDED_SLACK + (0.1 * math.ceil(later / 0.1 - 1e-9) if later > 0 else 0.0)


def play(player, kind, value, slack_seconds=None, slack_frames=False):
    folder = tempfile.mkdtemp(prefix="tutorial-frame-times-")
    try:
        args = [player, "--home", os.path.join(folder, "home"), "--device-id", "replay-device", "--gles", "3",
                "--screen", "375x667@1", "--no-screen-pixels"]
        if kind == "range":
            low, high = (seconds_of(v) for v in value.split("-"))
            step = None
            slack = slack_at(min(high, LONGEST_FRAME))
            args += ["--fixed-dt", "%s-%s" % (fixed_dt(low), fixed_dt(high)),
                     "--frames", str(int(2 * GAME_SECONDS / (low + min(high, LONGEST_FRAME))))]
        elif kind == "dt":
            dt = seconds_of(value)
            step = min(dt, LONGEST_FRAME)
            slack = 3 * step if slack_frames else slack_at(step)
            args += ["--fixed-dt", fixed_dt(dt), "--frames", str(int(GAME_SECONDS / step))]
        else:
            step = None
            slack = LONGEST_FRAME
            # A jittered play's frames sleep their range's mean on the whole.
            mean = sum(int(v) for v in value.split("-")) / len(value.split("-"))
            args += ["--frame-sleep", value, "--frames", str(int(GAME_SECONDS * 1000 / mean))]
        if slack_seconds is not None:
            slack = slack_seconds
        script = os.path.join(folder, "input.txt")
        with open(script, "w") as out:
            out.write(input_for(slack))
        args += ["--input", script]
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900, check=False)
        output = done.stdout.decode("utf-8", "replace")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    end = re.search(r"^Run distance (\d+) score (\d+) pickups (\d+) time (\d+)", output, re.M)
    events = []
    for line in output.splitlines():
        if line.startswith("Tutorial step ") or line == "Tutorial done":
            events.append(line.replace("Tutorial ", "").replace(" ", ""))
        sound = re.match(r"^Sound (\S+) clip \S+ frame (\d+)$", line)
        if sound and sound.group(1) in EVENTS:
            at = "%.2f" % (int(sound.group(2)) * step) if step else "f" + sound.group(2)
            events.append("%s@%s" % (sound.group(1), at))
    label = ("dt %s" % value) if kind == "dt" else ("sleep %s ms" % value)
    if kind == "jitter":
        label = "jitter %s ms" % value
    if kind == "range":
        label = "dt %s" % value
    if end:
        result = tuple(int(v) for v in end.groups()[:2])
        line = "Run distance %s score %s pickups %s time %s" % end.groups()
    else:
        result = None
        line = "no run end (tutorial done: %s)" % ("Tutorial done" in output)
    return label, result, line, events


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--dt", default="1/240,1/120,1/60,1/30,1/15,1/10,1/8")
    parser.add_argument("--sleep", default="")
    parser.add_argument("--jitter", default="", help="MIN-MAX: frames sleeping from MIN to MAX ms")
    parser.add_argument("--range", default="", help="MIN-MAX: fixed steps drawn from MIN to MAX seconds")
    parser.add_argument("--slack", type=float, default=None,
                        help="seconds every play's input is laid later (default: the replay tests' slack)")
    parser.add_argument("--slack-frames", action="store_true",
                        help="lay each fixed-step play's input three of its frames later")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--events", action="store_true", help="print each play's event times")
    options = parser.parse_args()
    player = os.path.join(options.build, "app", "Player")
    plays = [("dt", v) for v in options.dt.split(",") if v] + [("sleep", v) for v in options.sleep.split(",") if v]
    plays += [("jitter", v) for v in options.jitter.split(",") if v]
    plays += [("range", v) for v in options.range.split(",") if v]
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        outcomes = list(pool.map(lambda p: play(player, *p, slack_seconds=options.slack,
                                                 slack_frames=options.slack_frames), plays))
    for label, _, line, events in outcomes:
        print("%s: %s" % (label, line))
        if options.events:
            print("  " + " ".join(events))
    ends = set(result for _, result, _, _ in outcomes)
    print("%d plays, %d distinct ends" % (len(outcomes), len(ends)))
    return 0 if len(ends) == 1 and None not in ends else 1


if __name__ == "__main__":
    sys.exit(main())
