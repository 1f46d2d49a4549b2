#!/usr/bin/env python3
"""Plays a headless script against the game's real window, as a player's mouse would.

    xvfb-run -s "-screen 0 800x1000x24" python3 tools/window_replay.py SCRIPT \
        --start spa --shot /tmp/end.png [--zoom 0.9] [--program build/ci/host/vantaris] \
        [--record session.vts] [--data-dir DIR]

The window is driven with xdotool (Debian package xdotool; xvfb and imagemagick for a virtual
screen and its screenshots): `tap`, `down`, `move`, `up` and `drag` become mouse events at the same
world points, `key back` the Escape key, `wait` and `frames` become real waits, `screenshot FILE`
grabs the screen. Commands that
need the headless driver itself (`tap-node`, `dump`, `host ...`, `random`) are refused with their line
number. The game runs in real time here, so a script written frame-exact for the headless driver may
need longer waits where it relies on a pause having just ended. The trace goes to --trace; --record
passes the game's own --record, which writes what the window saw as a script that replays headless.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import time

DESIGN_H = 1024


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("script")
    ap.add_argument("--start", default="loading")
    ap.add_argument("--zoom", type=float, default=0.9)
    ap.add_argument("--shot", help="screenshot of the screen at the end")
    ap.add_argument("--trace", default=os.path.join(tempfile.gettempdir(), "window_replay.jsonl"))
    ap.add_argument("--program", default="build/ci/host/vantaris")
    ap.add_argument("--resources", default="resources")
    ap.add_argument("--record", help="the game writes the session as a headless script here")
    ap.add_argument("--data-dir", help="the game's writable folder (default: a fresh one)")
    args = ap.parse_args()

    lines = open(args.script, encoding="utf-8").read().splitlines()
    for n, line in enumerate(lines, 1):
        words = line.split()
        if words and not words[0].startswith("#") and words[0] not in (
                "wait", "frames", "tap", "down", "move", "up", "drag", "key", "screenshot"):
            sys.exit("%s:%d: %s needs the headless driver" % (args.script, n, words[0]))

    data = args.data_dir or tempfile.mkdtemp(prefix="vantaris-window-")
    command = [args.program, "--resources", args.resources, "--data-dir", data, "--mute",
               "--zoom", str(args.zoom), "--start", args.start, "--trace", args.trace]
    if args.record:
        command += ["--record", args.record]
    game = subprocess.Popen(command, stderr=subprocess.DEVNULL)
    try:
        window = None
        for _ in range(50):
            found = subprocess.run(["xdotool", "search", "--name", "Vantaris"], capture_output=True, text=True)
            if found.stdout.split():
                window = found.stdout.split()[0]
                break
            time.sleep(0.1)
        if window is None:
            sys.exit("the game's window did not open")

        def at(x, y):
            return ["mousemove", "--window", window, round(float(x) * args.zoom),
                    round((DESIGN_H - float(y)) * args.zoom)]

        for line in lines:
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            op = w[0]
            if op == "wait":
                time.sleep(float(w[1]))
            elif op == "frames":
                time.sleep(int(w[1]) / 60)
            elif op == "tap":
                xdo(*at(w[1], w[2]), "mousedown", 1)
                time.sleep(1 / 30)
                xdo("mouseup", 1)
            elif op in ("down", "move", "up"):
                extra = {"down": ["mousedown", 1], "move": [], "up": ["mouseup", 1]}[op]
                xdo(*at(w[1], w[2]), *extra)
                time.sleep(1 / 60)
            elif op == "drag":
                x1, y1, x2, y2, s = map(float, w[1:6])
                steps = max(1, round(s * 60))
                xdo(*at(x1, y1), "mousedown", 1)
                for k in range(1, steps + 1):
                    xdo(*at(x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps))
                    time.sleep(1 / 60)
                xdo("mouseup", 1)
            elif op == "key":
                if w[1:] != ["back"]:
                    sys.exit("only key back is known: %s" % line)
                xdo("key", "--window", window, "Escape")
                time.sleep(1 / 30)
            elif op == "screenshot":
                subprocess.run(["import", "-window", "root", w[1]], check=True)
        if args.shot:
            subprocess.run(["import", "-window", "root", args.shot], check=True)
    finally:
        game.terminate()
        game.wait()
    print("played %s in the window; trace in %s" % (shlex.quote(args.script), args.trace))


if __name__ == "__main__":
    main()
