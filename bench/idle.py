#!/usr/bin/env python3
"""Processor time of each screen with the mascot while nothing happens.

Shows each screen state with the gallery's fixtures (tools/gallery: the real QML over made-up
view-models, loading states that never end) in an active 1400 × 900 window with motion on, lets it
idle, and prints the processor seconds the whole process used (every thread, the rasteriser's
included) and that as a share of one core. The idle board is the yardstick. Backends as in
startup.py: "software" (offscreen, as the tests run) and "default" (Qt Quick's own choice on a
virtual X server: OpenGL through Mesa's llvmpipe on these machines without a GPU).
"""
import argparse
import os
import subprocess
import sys

import startup

# Every screen with a figure, and the idle board to compare them with.
STATES = [
    "onboarding-welcome",        # waving figure (side panel; the step's own copy is hidden)
    "onboarding-make",           # carrying figure, still
    "onboarding-board-loading",  # walking figure while the boards are fetched
    "shell-empty",               # resting figure of the empty main area
    "board-loading",             # walking figure while the board loads
    "board-empty-lanes",         # resting figures of empty lanes
    "support-tips",              # the support dialog's figure with its coffee
    "board-populated",           # no figure: the yardstick
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--backends", default="software,default")
    parser.add_argument("--states", default=",".join(STATES))
    args = parser.parse_args()
    gallery = os.path.join(args.build, "tools", "gallery", "gallery")
    print(f"{'screen':34} {'backend':8} processor time while idle, {args.seconds} s each")
    for backend in args.backends.split(","):
        server, display = (None, None)
        if startup.BACKENDS[backend][0] == "xcb":
            server, display = startup.start_display()
        try:
            env = startup.backend_env(os.environ, backend, display)
            for state in args.states.split(","):
                command = [gallery, "--idle-cpu", str(args.seconds), "--only", state]
                if startup.BACKENDS[backend][1] is None:
                    command.append("--default-backend")
                done = subprocess.run(command, env=env, capture_output=True, text=True,
                                      timeout=args.seconds + 120)
                lines = [line for line in done.stdout.splitlines() if " of one core" in line]
                if done.returncode != 0 or not lines:
                    sys.stderr.write(done.stderr[-2000:])
                    raise SystemExit(f"idle.py: {state} on {backend} printed no figure")
                print(lines[0], flush=True)
        finally:
            if server:
                server.terminate()
                server.wait()


if __name__ == "__main__":
    main()
