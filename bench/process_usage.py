"""What a program running under Wine costs, as Linux sees it (standard library only).

A Windows program started with `wine` is one Linux process (its threads are Linux threads), so
/proc/<pid> tells its CPU time, memory, open descriptors and threads. The Windows handles of a
Wine program live in the wine server, not in the program's process; the descriptors the program
holds (Wine keeps one per file, socket, event or mapping it uses) are the closest Linux-side
stand-in for a handle count. Work the program has the wine server do on its behalf (for example
every cross-process window message) shows up in the wine server's CPU time, not in the program's.
"""

import os
import time
from pathlib import Path

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User plus system CPU seconds of the process (all its threads). Also works on a process
    that has ended but not been reaped yet (see wait_unreaped)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def sample(pid):
    """{"cpu_s", "rss_kib", "peak_rss_kib", "threads", "fds"} of a running process."""
    status = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        status[key] = value.strip()
    return {
        "cpu_s": cpu_seconds(pid),
        "rss_kib": int(status.get("VmRSS", "0 kB").split()[0]),
        "peak_rss_kib": int(status.get("VmHWM", "0 kB").split()[0]),
        "threads": int(status.get("Threads", "0")),
        "fds": len(os.listdir(f"/proc/{pid}/fd")),
    }


def wait_unreaped(process, timeout):
    """Waits until a started program has ended, leaving it unreaped so that its final CPU time
    can still be read from /proc; returns the time.monotonic() at which the end was seen (within
    10 ms), or None on timeout. Call process.wait() afterwards."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT | os.WNOHANG) is not None:
            return time.monotonic()
        time.sleep(0.01)
    return None


def wineserver_pid():
    """The pid of the wine server of $WINEPREFIX, or None.

    Wine's server works in a folder named server-<device>-<inode> of the prefix folder (under
    /tmp/.wine-<uid> or a temporary folder of its own), so its working folder names the prefix
    it serves."""
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        return None
    info = os.stat(prefix)
    server_dir = f"server-{info.st_dev:x}-{info.st_ino:x}"
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if entry.stat().st_uid != os.getuid():
                continue
            if not (entry / "comm").read_text().startswith("wineserver"):
                continue
            if Path(os.readlink(entry / "cwd")).name == server_dir:
                return int(entry.name)
        except OSError:
            continue
    return None


def percent_of_core(cpu_seconds_used, wall_seconds):
    return 100.0 * cpu_seconds_used / wall_seconds if wall_seconds > 0 else 0.0
