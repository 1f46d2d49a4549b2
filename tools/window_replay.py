#!/usr/bin/env python3
"""Plays a headless script against the game's real window, as a player's mouse would.

    xvfb-run -s "-screen 0 800x1000x24" python3 tools/window_replay.py SCRIPT \
        --start spa --shot /tmp/end.png [--zoom 0.9] [--program build/ci/host/vantaris] \
        [--record session.vts] [--data-dir DIR]

The window is driven with xdotool (Debian package xdotool; xvfb and imagemagick for a virtual
screen and its screenshots): `tap`, `down`, `move`, `up` and `drag` become mouse events at the same
world points, `key back` the Escape key, `wait` and `frames` become real waits, `screenshot FILE`
grabs the screen. The desktop's own: `window-size W H` resizes the window, `key f11` presses F11,
`window-tap X Y` clicks at a window pixel (the letterbox bars), `wheel N` turns the mouse wheel N
notches over the frame's centre, `dialog yes` / `dialog no` answers the exit dialog from the keyboard,
`minimise` and `restore` send the game to the background and back (half a second of real time each); after each of the first two the window's size is printed
("window WxH"). World points map through the letterbox of the window's current size (the default
768 x 1024 frame). --window-manager starts one (e.g. openbox) first: full screen needs one. Commands that
need the headless driver itself (`tap-node`, `dump`, `host ...`, `random`) are refused with their line
number. Waits count the game's frames, read from its trace (every frame logs the view-scale question),
so a loaded machine that draws fewer frames a second stretches them rather than cutting the game short;
without frames in the trace (or when the game stalls) a wait gives up after ten times its real length.
The input itself is real mouse input at real time, so a script written frame-exact for the headless
driver may still need longer waits where it relies on a pause having just ended. The trace goes to --trace; --record
passes the game's own --record, which writes what the window saw as a script that replays headless.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import time

FRAME_W, FRAME_H = 768, 1024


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
    ap.add_argument("--window-manager", help="a window manager to start first, e.g. openbox")
    args = ap.parse_args()

    lines = open(args.script, encoding="utf-8").read().splitlines()
    for n, line in enumerate(lines, 1):
        words = line.split()
        if (
            words
            and not words[0].startswith("#")
            and words[0]
            not in (
                "wait",
                "frames",
                "tap",
                "down",
                "move",
                "up",
                "drag",
                "key",
                "screenshot",
                "window-size",
                "window-tap",
                "wheel",
                "dialog",
                "minimise",
                "restore",
            )
        ):
            sys.exit("%s:%d: %s needs the headless driver" % (args.script, n, words[0]))

    data = args.data_dir or tempfile.mkdtemp(prefix="vantaris-window-")
    command = [
        args.program,
        "--resources",
        args.resources,
        "--data-dir",
        data,
        "--mute",
        "--zoom",
        str(args.zoom),
        "--start",
        args.start,
        "--trace",
        args.trace,
    ]
    if args.record:
        command += ["--record", args.record]
    manager = None
    if args.window_manager:
        manager = subprocess.Popen(
            [args.window_manager], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        time.sleep(0.5)
    game = subprocess.Popen(command, stderr=subprocess.DEVNULL)
    try:
        window = None
        for _ in range(50):
            found = subprocess.run(
                ["xdotool", "search", "--name", "Vantaris"], capture_output=True, text=True
            )
            if found.stdout.split():
                window = found.stdout.split()[0]
                break
            time.sleep(0.1)
        if window is None:
            sys.exit("the game's window did not open")

        def game_frame():
            # The frame number of the trace's last complete line (0 before the first).
            try:
                with open(args.trace, "rb") as f:
                    f.seek(0, os.SEEK_END)
                    f.seek(max(0, f.tell() - 4096))
                    tail = f.read().decode("utf-8", "replace")
            except OSError:
                return 0
            for line in reversed(tail.split("\n")[:-1]):
                if line.startswith('{"frame":'):
                    return int(line[len('{"frame":') :].split(",", 1)[0])
            return 0

        def wait_frames(n):
            target = game_frame() + n
            deadline = time.time() + max(2.0, 10 * n / 60)
            while game_frame() < target and time.time() < deadline:
                time.sleep(0.004)

        def window_size():
            shell = subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", window],
                capture_output=True,
                text=True,
                check=True,
            ).stdout
            values = dict(line.split("=", 1) for line in shell.split())
            return int(values["WIDTH"]), int(values["HEIGHT"])

        size = [round(FRAME_W * args.zoom), round(FRAME_H * args.zoom)]

        def at(x, y):
            # The frame is letterboxed in the window: one scale, centred.
            w, h = size
            s = min(w / FRAME_W, h / FRAME_H)
            left, top = (w - round(FRAME_W * s)) // 2, (h - round(FRAME_H * s)) // 2
            return [
                "mousemove",
                "--window",
                window,
                left + round(float(x) * s),
                top + round((FRAME_H - float(y)) * s),
            ]

        def window_changed():
            time.sleep(0.5)
            size[:] = window_size()
            print("window %dx%d" % tuple(size), flush=True)

        for line in lines:
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            op = w[0]
            if op == "wait":
                wait_frames(round(float(w[1]) * 60))
            elif op == "frames":
                wait_frames(int(w[1]))
            elif op == "tap":
                xdo(*at(w[1], w[2]), "mousedown", 1)
                wait_frames(2)
                xdo("mouseup", 1)
            elif op in ("down", "move", "up"):
                extra = {"down": ["mousedown", 1], "move": [], "up": ["mouseup", 1]}[op]
                xdo(*at(w[1], w[2]), *extra)
                wait_frames(1)
            elif op == "drag":
                x1, y1, x2, y2, s = map(float, w[1:6])
                steps = max(1, round(s * 60))
                xdo(*at(x1, y1), "mousedown", 1)
                for k in range(1, steps + 1):
                    xdo(*at(x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps))
                    wait_frames(1)
                xdo("mouseup", 1)
            elif op == "key":
                if w[1:] not in (["back"], ["f11"]):
                    sys.exit("only key back and key f11 are known: %s" % line)
                if w[1] == "back":
                    xdo("key", "--window", window, "Escape")
                    wait_frames(2)
                else:
                    xdo("windowfocus", "--sync", window)
                    xdo("key", "F11")
                    window_changed()
            elif op == "window-size":
                xdo("windowsize", "--sync", window, w[1], w[2])
                window_changed()
            elif op == "window-tap":
                xdo("mousemove", "--window", window, w[1], w[2], "click", 1)
                wait_frames(2)
            elif op == "dialog":
                # The dialog is a window of its own that takes the keyboard (the window manager
                # activates it): Return is its Yes, Escape its No.
                dialog = None
                for _ in range(300):
                    active = subprocess.run(
                        ["xdotool", "getactivewindow"], capture_output=True, text=True
                    ).stdout.strip()
                    if active and active != window:
                        dialog = active
                        break
                    time.sleep(0.05)
                if dialog is None:
                    sys.exit("the exit dialog did not open")
                time.sleep(0.2)
                xdo("key", "--window", dialog, "Return" if w[1] == "yes" else "Escape")
                time.sleep(0.3)
            elif op == "minimise":
                xdo("windowminimize", "--sync", window)
                time.sleep(0.5)  # in the background the game's frames log nothing to wait on
            elif op == "restore":
                xdo("windowactivate", "--sync", window)
                time.sleep(0.5)
            elif op == "wheel":
                notches = int(w[1])
                xdo(*at(FRAME_W / 2, FRAME_H / 2), "click", "--repeat", abs(notches), 4 if notches > 0 else 5)
                wait_frames(2)
            elif op == "screenshot":
                subprocess.run(["import", "-window", "root", w[1]], check=True)
        if args.shot:
            subprocess.run(["import", "-window", "root", args.shot], check=True)
    finally:
        game.terminate()
        try:
            game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()  # e.g. held by a dialog nobody answered
            game.wait()
        if manager:
            manager.terminate()
            manager.wait()
    print("played %s in the window; trace in %s" % (shlex.quote(args.script), args.trace))


if __name__ == "__main__":
    main()
