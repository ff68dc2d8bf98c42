#!/usr/bin/env python3
"""Runs the Windows-side tests of a CTest build folder in lanes: each lane is a Wine prefix with
an X display of its own, so tests in different lanes run at the same time while the tests of a
lane run one after another (they share its desktop). scripts/test.sh prepares the lanes.

    wine_lanes.py --build-dir build/win64 --lane :91=PREFIX1 --lane :92=PREFIX2 ...
                  [--hold TEST=FILE] [--log-dir DIR] [--label NAME]

Most of a Wine test's time is waiting on Spotwright's timers, so the lanes overlap well. The
tests are started longest first, each in whichever lane is free (their CTest property COST is
their usual length in seconds), so the lanes end close together. A test named in --hold starts
only once FILE exists, and fails without running when FILE says "failed": the step that makes
what the test needs (the release zip, the 32-bit build) runs beside the lanes. TEST may be a
pattern (`wine32_*`, `*`); a test that several holds name waits for all of them.

Each test runs as CTest would run it (its command, WORKING_DIRECTORY, ENVIRONMENT and TIMEOUT);
its output goes to the lane's log and is printed when it fails. The last line is
"wine: N passed, N failed" (NAME instead of "wine" when given); the exit code is 1 when any
test failed.
"""

import argparse
import fnmatch
import json
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

DEFAULT_COST_S = 60.0  # a test without COST: placed among the middling ones
HOLD_RECHECK_S = 1.0


def ctest_tests(build_dir):
    """[{"name", "command", "cwd", "env", "timeout", "cost"}] of the build folder's tests."""
    listed = subprocess.run(["ctest", "--test-dir", str(build_dir), "--show-only=json-v1"],
                            check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listed)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append({
            "name": test["name"],
            "command": test["command"],
            "cwd": properties.get("WORKING_DIRECTORY", str(build_dir)),
            "env": dict(item.split("=", 1) for item in properties.get("ENVIRONMENT", [])),
            "timeout": float(properties.get("TIMEOUT", 1500)),
            "cost": float(properties.get("COST", DEFAULT_COST_S)),
        })
    return tests


class Lanes:
    """The queue of tests, longest first, and what became of each."""

    def __init__(self, tests, holds, label):
        self.label = label
        self.waiting = sorted(tests, key=lambda t: (-t["cost"], t["name"]))
        self.holds = holds
        self.results = []  # (name, lane, passed, seconds, note)
        self.lock = threading.Lock()
        self.start = time.monotonic()

    def next_test(self):
        """The longest waiting test that may start now; None when none is left. A test whose
        hold says "failed" is recorded as failed and skipped."""
        while True:
            with self.lock:
                if not self.waiting:
                    return None
                for test in self.waiting:
                    state = self.hold_state(test["name"])
                    if state == "held":
                        continue
                    self.waiting.remove(test)
                    if state == "failed":
                        self.record(test["name"], 0, False, 0.0, "not run: what it needs failed")
                        break
                    return test
            time.sleep(HOLD_RECHECK_S)

    def hold_state(self, name):
        """"failed" when a hold of the test says so, "held" while one is not there yet, else
        "free"."""
        markers = [marker for pattern, marker in self.holds if fnmatch.fnmatchcase(name, pattern)]
        if any(marker.exists() and "failed" in marker.read_text() for marker in markers):
            return "failed"
        return "held" if any(not marker.exists() for marker in markers) else "free"

    def record(self, name, lane, passed, seconds, note=""):
        self.results.append((name, lane, passed, seconds, note))
        word = "passed" if passed else "FAILED"
        at = time.monotonic() - self.start
        print(f"[{at:5.0f} s] {self.label} lane {lane}: {name} {word} in {seconds:.1f} s {note}".rstrip(),
              flush=True)


_running = set()  # the tests' processes, each the leader of its own process group


def stop_running_tests(signum, _frame):
    """Ends every test still running (with all it started), then this program."""
    for process in list(_running):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    sys.exit(128 + signum)


def run_test(test, lane_env, log):
    """Runs one test; returns (passed, seconds, its output)."""
    env = dict(os.environ)
    env.update(test["env"])
    env.update(lane_env)
    started = time.monotonic()
    process = subprocess.Popen(test["command"], cwd=test["cwd"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    _running.add(process)
    try:
        output, _ = process.communicate(timeout=test["timeout"])
        timed_out = False
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        timed_out = True
    finally:
        _running.discard(process)
    seconds = time.monotonic() - started
    text = output.decode("utf-8", errors="replace")
    if timed_out:
        text += f"\n*** {test['name']} timed out after {test['timeout']:.0f} s\n"
    log.write(f"===== {test['name']} ({seconds:.1f} s, exit {process.returncode})\n{text}\n")
    log.flush()
    return process.returncode == 0 and not timed_out, seconds, text


def lane_worker(lanes, number, lane_env, log_path, busy):
    with open(log_path, "a", encoding="utf-8") as log:
        while (test := lanes.next_test()) is not None:
            passed, seconds, output = run_test(test, lane_env, log)
            with lanes.lock:
                busy[number] += seconds
                lanes.record(test["name"], number, passed, seconds)
                if not passed:
                    print(f"----- output of {test['name']} ({lanes.label} lane {number})\n{output}-----",
                          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=Path, required=True)
    parser.add_argument("--lane", action="append", required=True, metavar="DISPLAY=PREFIX",
                        help="a lane: its X display and its Wine prefix")
    parser.add_argument("--hold", action="append", default=[], metavar="TEST=FILE")
    parser.add_argument("--log-dir", type=Path, default=None)
    parser.add_argument("--label", default="wine", help="the name the summary lines begin with")
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_running_tests)
    signal.signal(signal.SIGINT, stop_running_tests)

    tests = ctest_tests(options.build_dir)
    holds = [(pattern, Path(file)) for pattern, file in (h.split("=", 1) for h in options.hold)]
    lanes = Lanes(tests, holds, options.label)
    log_dir = options.log_dir or options.build_dir / "wine-lanes"
    log_dir.mkdir(parents=True, exist_ok=True)
    label = options.label
    print(f"{label}: {len(tests)} tests in {len(options.lane)} lanes, longest first "
          f"(logs in {log_dir})", flush=True)

    busy = {}
    workers = []
    for number, lane in enumerate(options.lane, start=1):
        display, prefix = lane.split("=", 1)
        busy[number] = 0.0
        log_path = log_dir / f"lane{number}.log"
        log_path.write_text("")
        worker = threading.Thread(target=lane_worker, daemon=True, args=(
            lanes, number, {"DISPLAY": display, "WINEPREFIX": prefix}, log_path, busy))
        worker.start()
        workers.append(worker)
    for worker in workers:
        worker.join()

    wall = time.monotonic() - lanes.start
    used = os.times()
    print(f"{label}: {wall:.0f} s; the tests and the programs they started used "
          f"{used.children_user + used.children_system:.0f} s of CPU", flush=True)
    for number in busy:
        names = [name for name, lane, *_ in lanes.results if lane == number]
        print(f"{label} lane {number}: {len(names)} tests, busy {busy[number]:.0f} s of {wall:.0f} s",
              flush=True)
    failed = [name for name, _lane, passed, *_ in lanes.results if not passed]
    if failed:
        print(f"{label} failed: " + ", ".join(failed), flush=True)
    print(f"{label}: {len(lanes.results) - len(failed)} passed, {len(failed)} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
