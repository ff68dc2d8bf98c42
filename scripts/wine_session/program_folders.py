"""Program folders: a fresh folder per test or run with copies of the Windows programs, so each
has its own INI file and log files beside the exe.
"""

import os
import shutil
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

    def cleanup(self):
        if not os.environ.get("SPOTWRIGHT_KEEP_TEMP"):
            shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
