"""Starting and ending the Windows programs of a Wine session: Spotwright, the stand-ins
MMSSTV.EXE and Logbook.exe, and whatever else a test runs under `wine`.

Leftover processes: `stop_all()` ends every program started with `start()` (SIGTERM to its
wine process, which ends the Windows process, then SIGKILL), and `kill_images()` ends programs
that were started some other way (e.g. MMSSTV.EXE launched by Spotwright) by their exe name
through wintool's TerminateProcess. Both act only inside the current WINEPREFIX, never on the
wine server as a whole (`wineserver -k` would end every program of the prefix, wintool's server
included).
"""

import os
import signal
import subprocess
from pathlib import Path

from wine_session.prefix import to_linux_path, wait_until, wine_env
from wine_session.records import LineLog

# How long a program may take to show its window after `wine` was started. Usually a second or
# two; on a busy two-core machine running several lanes of tests it has taken more than 15 s.
START_TIMEOUT_MS = 45000
# Programs a test may leave behind; the tests' base class ends them before and after each test.
DEFAULT_LEFTOVER_IMAGES = ("Spotwright.exe", "MMSSTV.EXE", "Logbook.exe")

_started = []


def start(exe_path, args=(), cwd=None, output=None, env=None):
    """Starts a Windows program under wine and returns its Popen.

    `cwd` defaults to the program's folder. Wine's own output goes to the file `output` when
    given, else nowhere. `env` adds to (or replaces) wine's environment variables.
    stop_all() ends it if the test does not."""
    exe_path = Path(exe_path)
    sink = open(output, "ab") if output else subprocess.DEVNULL
    try:
        process = subprocess.Popen(["wine", str(exe_path), *map(str, args)],
                                   cwd=str(cwd or exe_path.parent), env=wine_env(**(env or {})),
                                   stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
    finally:
        if output:
            sink.close()
    _started.append(process)
    return process


def start_standin(exe_path, args=(), cwd=None, timeout=START_TIMEOUT_MS / 1000, output=None):
    """Starts MMSSTV.EXE or Logbook.exe and waits until its window is complete.

    A stand-in's main window exists a moment before its children, so waiting for the window
    alone races with their creation; the stand-in's record line "ready main=<hwnd>" follows
    both. The record is the file given with "--log" in `args`, else <exe name>.log beside the
    exe. Wine's output goes to `output`, else to <exe name>.wine.txt beside the exe, and is
    quoted when the stand-in does not get ready. Returns (process, LineLog of the record);
    RuntimeError when "ready" did not come."""
    exe_path = Path(exe_path)
    args = [str(arg) for arg in args]
    if "--log" in args:
        record_path = to_linux_path(args[args.index("--log") + 1])
    else:
        record_path = exe_path.with_suffix(".log")
    output = Path(output) if output else exe_path.with_suffix(".wine.txt")
    record = LineLog(record_path)
    mark = record.mark()
    process = start(exe_path, args, cwd, output)
    if record.wait_for("ready main=", timeout, start=mark) is None:
        state = "still running" if process.poll() is None else f"ended with {process.returncode}"
        wine_said = output.read_text(errors="replace")[-2000:] if output.exists() else ""
        raise RuntimeError(f"{exe_path.name} did not get ready within {timeout} s ({state}); "
                           f"its record: {record.lines()!r}; Wine's output: {wine_said!r}")
    return process, record


def stop(process, timeout=5.0):
    """Ends a started program (SIGTERM, then SIGKILL) and returns its exit code."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=timeout)
    if process in _started:
        _started.remove(process)
    return process.returncode


def stop_all(timeout=5.0):
    """Ends every program started with start() that is still running."""
    for process in list(_started):
        stop(process, timeout)


def kill_images(names, wintool, timeout=5.0):
    """Ends every process with one of these exe names (case ignored) and waits until they are
    gone; for programs that start() did not start."""
    for name in names:
        wintool.kill_image(name)
    return wait_until(lambda: not any(wintool.pids(name) for name in names), timeout)


def linux_usage(process):
    """CPU seconds and memory of a started program as Linux sees its wine process.

    {"cpu_seconds", "rss_kib", "peak_rss_kib"}; complements wintool's `cpu`."""
    ticks = os.sysconf("SC_CLK_TCK")
    stat = Path(f"/proc/{process.pid}/stat").read_text().rsplit(")", 1)[1].split()
    user, system = int(stat[11]), int(stat[12])
    status = {}
    for line in Path(f"/proc/{process.pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        status[key] = value.strip()
    return {
        "cpu_seconds": (user + system) / ticks,
        "rss_kib": int(status.get("VmRSS", "0 kB").split()[0]),
        "peak_rss_kib": int(status.get("VmHWM", "0 kB").split()[0]),
    }
