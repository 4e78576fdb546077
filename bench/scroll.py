#!/usr/bin/env python3
"""Frames while scrolling the longest lane of a cached board, in the real program.

Seeds the same state as startup.py (a board of N cards restored from "query-cache.json", offline,
a made-up token in a throw-away keyring), starts the program with
QUORVEL_DEV_REPORT_BOARD_FRAME=scroll, and reads the line it prints once it has scrolled its
longest lane from top to bottom, 24 px per frame (shell/dev_report.h). Each frame is timed from the
scroll step to the swap that shows it. Run it inside `dbus-run-session -- scripts/with-test-keyring`.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile

import startup

LINE = re.compile(r"scroll-frames frames=(\d+) median_ms=([\d.]+) p95_ms=([\d.]+) max_ms=([\d.]+) "
                  r"over_16ms=(\d+) cards=(\d+)")


def run(program, seeded, backend, work, timeout_s):
    run_dir = tempfile.mkdtemp(dir=work)
    for part in ("data", "config"):
        shutil.copytree(os.path.join(seeded, part), os.path.join(run_dir, part))
    env = startup.backend_env(os.environ, backend, None)
    env.update(XDG_DATA_HOME=os.path.join(run_dir, "data"), XDG_CONFIG_HOME=os.path.join(run_dir, "config"),
               XDG_CACHE_HOME=os.path.join(run_dir, "cache"), QUORVEL_DEV_API_URL=startup.OFFLINE_API,
               QUORVEL_DEV_REPORT_BOARD_FRAME="scroll")
    try:
        done = subprocess.run([program], env=env, capture_output=True, timeout=timeout_s)
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)
    found = LINE.search(done.stdout.decode(errors="replace"))
    if not found:
        return None
    names = ("frames", "median_ms", "p95_ms", "max_ms", "over_16ms", "cards")
    return {name: float(value) for name, value in zip(names, found.groups())}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cards", type=int, default=5000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300)
    args = parser.parse_args()
    program = os.path.join(args.build, "quorvel")
    seeder = os.path.join(args.build, "bench", "board_state_seed")
    work = tempfile.mkdtemp(prefix="quorvel-scroll-")
    try:
        startup.store_token()
        seeded = startup.seed(seeder, os.path.join(work, "seed"), args.cards)
        samples = []
        for _ in range(args.runs):
            sample = run(program, seeded, "software", work, args.timeout)
            if sample is None:
                raise SystemExit("scroll.py: the program printed no scroll-frames line")
            samples.append(sample)
            print(f"  {int(sample['frames'])} frames over a lane of {int(sample['cards'])} cards: median "
                  f"{sample['median_ms']:.2f} ms, 95th percentile {sample['p95_ms']:.2f} ms, longest "
                  f"{sample['max_ms']:.2f} ms, {int(sample['over_16ms'])} over 16.7 ms", flush=True)
        med = lambda key: statistics.median(s[key] for s in samples)
        print(f"Scrolling ({args.cards} cards, software backend, median of {args.runs} runs): frame median "
              f"{med('median_ms'):.2f} ms, 95th percentile {med('p95_ms'):.2f} ms, longest {med('max_ms'):.2f} ms, "
              f"{med('over_16ms'):.0f} of {med('frames'):.0f} frames over 16.7 ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
