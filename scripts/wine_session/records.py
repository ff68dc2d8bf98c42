"""The stand-ins' records: the files MMSSTV.EXE and Logbook.exe append to, one event per line
(see standins/), read and waited for from Linux.
"""

import ctypes
import os
import re
import select
import time
from pathlib import Path

from wine_session.prefix import wait_until


class LineLog:
    """A record file the stand-ins append to, one event per line (see standins/)."""

    def __init__(self, path):
        self.path = Path(path)

    def lines(self):
        try:
            text = self.path.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return []
        return [line.rstrip("\r") for line in text.split("\n") if line.strip()]

    def mark(self):
        """The number of lines so far, for since()."""
        return len(self.lines())

    def since(self, mark):
        return self.lines()[mark:]

    def matching(self, pattern, start=0):
        """Lines from `start` on that match: a substring, a compiled regex or a predicate."""
        return [line for line in self.lines()[start:] if _matches(pattern, line)]

    def wait_for(self, pattern, timeout=10.0, start=0):
        """The first matching line from `start` on, waiting up to `timeout`; None if none.

        Reads the file again each time something in its folder is written (inotify), and at
        least every half second."""
        with FolderWatch(self.path.parent) as watch:
            found = wait_until(lambda: self.matching(pattern, start), timeout,
                               sleep=watch.wait)
        return found[0] if found else None


class FolderWatch:
    """Wakes a waiter when a file in `folder` is created, written or moved there (Linux inotify
    through the C library); where inotify is not to be had, the waits simply sleep."""

    _EVENTS = 0x2 | 0x8 | 0x80 | 0x100  # IN_MODIFY, IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE
    RECHECK_S = 0.5

    def __init__(self, folder):
        self._fd = -1
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
            if fd >= 0 and libc.inotify_add_watch(fd, os.fsencode(folder), self._EVENTS) >= 0:
                self._fd = fd
            elif fd >= 0:
                os.close(fd)
        except (OSError, AttributeError):
            pass

    def wait(self, seconds):
        """Returns when something was written in the folder, or after `seconds` (at most
        RECHECK_S)."""
        seconds = min(seconds, self.RECHECK_S)
        if self._fd < 0:
            time.sleep(seconds)
            return
        ready, _, _ = select.select([self._fd], [], [], seconds)
        if ready:
            try:
                while os.read(self._fd, 4096):
                    pass
            except BlockingIOError:
                pass

    def close(self):
        if self._fd >= 0:
            os.close(self._fd)
            self._fd = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _matches(pattern, line):
    if callable(pattern):
        return pattern(line)
    if isinstance(pattern, re.Pattern):
        return pattern.search(line) is not None
    return pattern in line
