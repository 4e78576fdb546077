#!/usr/bin/env python3
"""Cold start of the program to the first frame of a board restored from "query-cache.json", and
its peak resident memory at that frame, against the floor (bench/floor): the same number of cards
in plain QML lanes. Runs inside a private D-Bus session with an unlocked throw-away keyring
(bench/run starts it through scripts/with-test-keyring); needs no network and no real token.

Each start gets fresh copies of the seeded folders, so every run restores the same files. The
launch time is taken just before the process is started; the process prints CLOCK_MONOTONIC at the
swap of its first frame with cards, and VmHWM at that moment (shell/dev_report.h).
"""
import argparse
import os
import re
import selectors
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# A made-up token: it only has to exist in the throw-away keyring and name the cache's fingerprint.
TOKEN = "ghp_benchBENCHbench0123456789"
SERVICE = "com.mossdeck.app"
ACCOUNT = "github_pat"
# Nothing listens on port 1 of the loopback: every request fails at once and the program is offline.
OFFLINE_API = "http://127.0.0.1:1"
LINE = re.compile(r"board-frame ms=(-?\d+) monotonic_ns=(\d+) vmhwm_kb=(-?\d+) vmrss_kb=(-?\d+) "
                  r"lanes=(\d+) cards=(\d+) items=(\d+)")


def store_token():
    subprocess.run(["secret-tool", "store", "--label=Quorvel benchmark token", "service", SERVICE,
                    "account", ACCOUNT], input=TOKEN.encode(), check=True)


def seed(seeder, root, cards):
    data, config = os.path.join(root, "data"), os.path.join(root, "config")
    os.makedirs(data)
    os.makedirs(config)
    env = dict(os.environ, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config)
    subprocess.run([seeder, str(cards), TOKEN], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    return root


def launch(command, env, log, timeout_s):
    """Starts `command`, waits for its board-frame line, and returns the figures."""
    started = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log)
    sel = selectors.DefaultSelector()
    sel.register(proc.stdout, selectors.EVENT_READ)
    buffer = b""
    found = None
    deadline = time.monotonic() + timeout_s
    while found is None and time.monotonic() < deadline:
        if not sel.select(timeout=max(0.0, deadline - time.monotonic())):
            break
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            break
        buffer += chunk
        found = LINE.search(buffer.decode(errors="replace"))
    if found is None:
        # Not Popen.kill(): it reaps the process first, and wait4 below would find no child.
        try:
            os.kill(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    # wait4 gives the peak resident memory of the whole run as the kernel counted it.
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stdout.close()
    if found is None:
        # Whether it hung or ended, in the log the summary prints: a start without a frame is rare,
        # and this line is all that is left of it.
        how = (f"killed after {timeout_s:.0f} s without one" if time.monotonic() >= deadline
               else f"ended with status {proc.returncode} after {(time.monotonic_ns() - started) / 1e6:.0f} ms")
        log.write(f"startup bench: {command[0]} showed no first frame: {how}\n".encode())
        log.flush()
        return None
    return {
        "ms": (int(found.group(2)) - started) / 1e6,
        "ms_in_process": int(found.group(1)),
        "hwm_mib": int(found.group(3)) / 1024,
        "maxrss_mib": usage.ru_maxrss / 1024,
        "lanes": int(found.group(5)),
        "cards": int(found.group(6)),
        "exit": proc.returncode,
    }


def start_display():
    """A virtual X server for the default backend: the offscreen platform has no OpenGL, so Qt
    Quick would fall back to software there. Returns the server and its display name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


# backend name -> (platform, Qt Quick backend or None for Qt's default choice)
BACKENDS = {
    "software": ("offscreen", "software"),   # headless, as the tests run
    "default": ("xcb", None),                # OpenGL through Mesa on a virtual X server
    "software-xcb": ("xcb", "software"),     # software on the same X server, to tell the two apart
}


def backend_env(base, backend, display):
    platform, quick = BACKENDS[backend]
    env = dict(base)
    env["QT_QPA_PLATFORM"] = platform
    if platform == "xcb":
        env["DISPLAY"] = display
    if quick:
        env["QT_QUICK_BACKEND"] = quick
    else:
        env.pop("QT_QUICK_BACKEND", None)
    return env


def run_program(program, seeded, backend, display, work, log, timeout_s):
    run_dir = tempfile.mkdtemp(dir=work)
    for part in ("data", "config"):
        shutil.copytree(os.path.join(seeded, part), os.path.join(run_dir, part))
    os.makedirs(os.path.join(run_dir, "cache"))
    env = backend_env(os.environ, backend, display)
    env.update(XDG_DATA_HOME=os.path.join(run_dir, "data"), XDG_CONFIG_HOME=os.path.join(run_dir, "config"),
               XDG_CACHE_HOME=os.path.join(run_dir, "cache"), QUORVEL_DEV_API_URL=OFFLINE_API,
               QUORVEL_DEV_REPORT_BOARD_FRAME="1")
    try:
        return launch([program], env, log, timeout_s)
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


def run_floor(floor, cards, backend, display, work, log, timeout_s):
    run_dir = tempfile.mkdtemp(dir=work)
    env = backend_env(os.environ, backend, display)
    env.update(XDG_CACHE_HOME=run_dir)
    try:
        return launch([floor, str(cards)], env, log, timeout_s)
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


def summary(samples, key):
    values = [s[key] for s in samples]
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", help="build folder holding quorvel, bench/board_state_seed and "
                        "bench/floor/bench_floor")
    parser.add_argument("--program", help="the program (default: <build>/quorvel)")
    parser.add_argument("--seed", help="the state seeder (default: <build>/bench/board_state_seed)")
    parser.add_argument("--floor", help="the floor (default: <build>/bench/floor/bench_floor)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cards", default="1000,5000")
    parser.add_argument("--backends", default="software,default")
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    if not args.build and not (args.program and args.seed and args.floor):
        parser.error("give --build, or --program, --seed and --floor")
    program = args.program or os.path.join(args.build, "quorvel")
    seeder = args.seed or os.path.join(args.build, "bench", "board_state_seed")
    floor_program = args.floor or os.path.join(args.build, "bench", "floor", "bench_floor")
    cards_list = [int(c) for c in args.cards.split(",")]
    backends = args.backends.split(",")

    work = tempfile.mkdtemp(prefix="quorvel-bench-")
    log_path = os.path.join(work, "stderr.log")
    failed = False
    server, display = None, None
    try:
        for backend in backends:
            if backend not in BACKENDS:
                raise SystemExit(f"unknown backend {backend}; known: {', '.join(BACKENDS)}")
        if any(BACKENDS[b][0] == "xcb" for b in backends):
            server, display = start_display()
        store_token()
        seeded = {n: seed(seeder, os.path.join(work, f"seed-{n}"), n) for n in cards_list}
        results = {}
        with open(log_path, "wb") as log:
            for backend in backends:
                for n in cards_list:
                    app, floor = [], []
                    # Program and floor take turns, so a busy moment of the machine hits both.
                    for _ in range(args.runs):
                        a = run_program(program, seeded[n], backend, display, work, log, args.timeout)
                        f = run_floor(floor_program, n, backend, display, work, log, args.timeout)
                        if a is None or f is None:
                            failed = True
                            break
                        app.append(a)
                        floor.append(f)
                    results[(backend, n)] = (app, floor)
                    if app and floor:
                        print(f"  {backend:8} {n:5} cards: program "
                              + ", ".join(f"{s['ms']:.0f}" for s in app) + " ms; floor "
                              + ", ".join(f"{s['ms']:.0f}" for s in floor) + " ms", flush=True)
                    else:
                        print(f"  {backend:8} {n:5} cards: no first frame within {args.timeout:.0f} s "
                              f"(see the log below)", flush=True)

        print()
        print(f"First frame with cards (median of {args.runs} cold starts; ms from launch) and peak resident "
              "memory at that frame (VmHWM, MiB):")
        print(f"{'backend':9}{'cards':>6} | {'program':>8} {'floor':>7} {'ratio':>6} | {'program':>8} "
              f"{'floor':>7} {'ratio':>6} | cards on screen (lanes)")
        for (backend, n), (app, floor) in results.items():
            if not app or not floor:
                print(f"{backend:9}{n:>6} | failed")
                continue
            a_ms, f_ms = summary(app, "ms")[0], summary(floor, "ms")[0]
            a_mem, f_mem = summary(app, "hwm_mib")[0], summary(floor, "hwm_mib")[0]
            print(f"{backend:9}{n:>6} | {a_ms:8.0f} {f_ms:7.0f} {a_ms / f_ms:6.2f} | {a_mem:8.1f} {f_mem:7.1f} "
                  f"{a_mem / f_mem:6.2f} | {app[0]['cards']} ({app[0]['lanes']}) vs {floor[0]['cards']} "
                  f"({floor[0]['lanes']})")
        print()
        print("Spread (min-max) and cross-checks: in-process time since the kernel's process start "
              "(10 ms steps), peak RSS from wait4:")
        for (backend, n), (app, floor) in results.items():
            if not app or not floor:
                continue
            _, a_lo, a_hi = summary(app, "ms")
            _, f_lo, f_hi = summary(floor, "ms")
            print(f"  {backend:8} {n:5}: program {a_lo:.0f}-{a_hi:.0f} ms (in process "
                  f"{summary(app, 'ms_in_process')[0]:.0f}), maxrss {summary(app, 'maxrss_mib')[0]:.1f} MiB; "
                  f"floor {f_lo:.0f}-{f_hi:.0f} ms (in process {summary(floor, 'ms_in_process')[0]:.0f}), "
                  f"maxrss {summary(floor, 'maxrss_mib')[0]:.1f} MiB")

        print()
        print("Targets (software backend):" if ("software", 1000) in results or ("software", 5000) in results
              else "Targets: they need the software backend with 1000 and 5000 cards")
        sw1000 = results.get(("software", 1000))
        if sw1000 and sw1000[0] and sw1000[1]:
            a_ms, f_ms = summary(sw1000[0], "ms")[0], summary(sw1000[1], "ms")[0]
            print(f"  first frame, 1000 cards: {a_ms:.0f} ms (target under 300 ms): "
                  f"{'met' if a_ms < 300 else 'MISSED'}")
            print(f"  first frame, 1000 cards: {a_ms / f_ms:.2f} x the floor (target within 2.5 x): "
                  f"{'met' if a_ms <= 2.5 * f_ms else 'MISSED'}")
        sw5000 = results.get(("software", 5000))
        if sw5000 and sw5000[0]:
            a_mem = summary(sw5000[0], "hwm_mib")[0]
            print(f"  resident memory, 5000 cards open: {a_mem:.1f} MiB (target under 120 MB = 114.4 MiB): "
                  f"{'met' if a_mem * 1024 * 1024 < 120e6 else 'MISSED'}")
        if failed:
            print()
            print("Some starts never showed their cards. The end of their error output:")
            with open(log_path, "rb") as log:
                sys.stdout.write(log.read()[-4000:].decode(errors="replace"))
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
