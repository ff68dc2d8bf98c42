"""scripts/make_setup.py's check of the file names it puts into the NSIS script: a release zip
holding a name NSIS would read as more than a name (a quote, a `$`, a space, ...) fails the
build before makensis runs and before any setup is written; the release's own names pass."""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
import make_setup  # noqa: E402

FOLDER = "Spotwright-1.2.3.4-win64"
RELEASE_NAMES = ["LICENSE", "PSKReporter.dll", "Spotwright.example.ini", "Spotwright.exe",
                 "user-guide.md"]
BAD_NAMES = [
    'read"me.txt',        # ends the NSIS text early
    "$INSTDIR.txt",       # a variable NSIS would expand
    "${PAYLOAD}.txt",     # a define
    "$\\r.txt",           # an escape
    "read me.txt",        # a space
    "notes;x.txt",        # a comment in NSIS
    "`x`.txt",            # another NSIS quote
    "na\u00efve.txt",     # beyond ASCII
    "..",                 # no file of its own
    "Uninstall.exe",      # the setup's own
    "uninstall.EXE",
]


def release_zip(folder, extra_name):
    path = Path(folder) / f"{FOLDER}.zip"
    with zipfile.ZipFile(path, "w") as archive:
        for name in [*RELEASE_NAMES, *([extra_name] if extra_name else [])]:
            archive.writestr(f"{FOLDER}/{name}", b"content of " + name.encode("utf-8"))
    return path


class PayloadNamesTest(unittest.TestCase):

    def test_release_names_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            for extra in (None, "Spotwright_2-x.y.txt"):
                with self.subTest(extra=extra):
                    entries = make_setup.payload_entries(release_zip(folder, extra))
                    self.assertEqual(sorted(name for _info, name in entries),
                                     sorted([*RELEASE_NAMES, *([extra] if extra else [])]))

    def test_other_names_fail_the_build(self):
        for name in BAD_NAMES:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as folder:
                package = release_zip(folder, name)
                with self.assertRaises(ValueError):
                    make_setup.payload_entries(package)
                out = Path(folder) / "out"
                run = subprocess.run([sys.executable, str(REPO / "scripts" / "make_setup.py"),
                                      "--out", str(out), str(package)],
                                     capture_output=True, encoding="utf-8", timeout=120,
                                     env={**os.environ, "PYTHONIOENCODING": "utf-8"})
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(f"{FOLDER}/{name}", run.stderr)
                self.assertFalse(out.exists() and any(out.iterdir()), "something was written")


if __name__ == "__main__":
    unittest.main()
