"""Program folders: a fresh folder per test or run with copies of the Windows programs, so each
has its own INI file and log files beside the exe.
"""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from wine_session.prefix import bin_file, to_windows_path

# The files a Spotwright run needs beside each other.
SPOTWRIGHT_FILES = ("Spotwright.exe", "PSKReporter.dll")


class TempProgramDir:
    """A fresh folder with copies of programs, so each test has its own INI file and log
    files beside the exe. Removed by cleanup() unless $SPOTWRIGHT_KEEP_TEMP is set."""

    def __init__(self, *names, source=None, prefix="spotwright-test-"):
        self.path = Path(tempfile.mkdtemp(prefix=prefix))
        self._immutable = []
        for name in names:
            self.add(name, source)

    def add(self, name, source=None):
        """Copies `name` from `source` (default bin_dir()); returns the copy's path."""
        origin = Path(source) / name if source else bin_file(name)
        return Path(shutil.copy2(origin, self.path / name))

    def file(self, name):
        return self.path / name

    def win(self, name=None):
        """The Windows path of the folder, or of a file in it."""
        return to_windows_path(self.file(name) if name else self.path)

    def make_immutable(self, name=None):
        """Makes the folder, or a file in it, immutable (`chattr +i`), which binds root as well:
        a folder then takes no new file and lets none be renamed or removed, while the files in
        it stay writable; a file can no longer be written. The way to play, under Wine run as
        root, a folder an administrator locked down. False when the file system has no such
        flag. cleanup() undoes it."""
        path = self.file(name) if name else self.path
        try:
            done = subprocess.run(["chattr", "+i", str(path)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0
        except FileNotFoundError:  # no chattr (e2fsprogs) on this machine
            done = False
        if done:
            self._immutable.append(path)
        return done

    def cleanup(self):
        for path in reversed(self._immutable):
            subprocess.run(["chattr", "-i", str(path)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        self._immutable = []
        if not os.environ.get("SPOTWRIGHT_KEEP_TEMP"):
            shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
