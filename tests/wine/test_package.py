"""The release package as an operator gets it: unpacked into a fresh folder with no settings
file, Spotwright starts under Wine, shows its window without a message box, and closes cleanly,
creating its settings file beside itself and leaving the example alone.

The win64 package, or the one $SPOTWRIGHT_PACKAGE_ARCH names (win32), comes from
$SPOTWRIGHT_RELEASE (set by scripts/test.sh, which must find it) or build/release; without one
(scripts/package.sh makes it) the test is skipped."""

import os
import time
import zipfile
from pathlib import Path

from support.wine_test_case import WineTestCase
from wine_session import spotwright_form
from wine_session.prefix import REPO_ROOT

SHOW_SEQUENCE_S = 4  # Spotwright's waits after the first show, before it looks for MMSSTV


ARCH = os.environ.get("SPOTWRIGHT_PACKAGE_ARCH", "win64")


def release_zip():
    configured = os.environ.get("SPOTWRIGHT_RELEASE")
    folder = Path(configured) if configured else REPO_ROOT / "build" / "release"
    found = sorted(folder.glob(f"Spotwright-*-{ARCH}.zip"))
    return found[-1] if found else None


class PackageTest(WineTestCase):
    def test_unpacked_package_starts_in_a_fresh_folder(self):
        package = release_zip()
        if package is None:
            if os.environ.get("SPOTWRIGHT_RELEASE"):
                self.fail(f"no {ARCH} package in {os.environ['SPOTWRIGHT_RELEASE']}")
            self.skipTest("no release package (scripts/package.sh makes it)")
        folder = self.program_dir()
        with zipfile.ZipFile(package) as archive:
            archive.extractall(folder.path)
        program = folder.path / package.stem
        settings = program / "Spotwright.ini"
        example = program / "Spotwright.example.ini"
        example_before = example.read_bytes()
        self.assertFalse(settings.exists())

        spotwright = self.start(program / "Spotwright.exe")
        self.assertTrue(self.wintool.wait_spotwright(20000), "no Spotwright window")
        self.assertTrue(self.wintool.visible(spotwright_form.MAIN))
        time.sleep(SHOW_SEQUENCE_S + 1)
        box = self.wintool.messagebox()
        self.assertEqual(box["hwnd"], 0, f"a message box on first start: {box}")

        self.wintool.close_window(spotwright_form.MAIN)
        spotwright.wait(timeout=20)
        self.assertEqual(spotwright.returncode, 0)
        text = settings.read_bytes().decode("utf-16")
        self.assertIn("[TfrmMain]", text)
        self.assertIn("cbPSKReporter_Checked=False", text)
        self.assertEqual(example.read_bytes(), example_before)


if __name__ == "__main__":
    import unittest
    unittest.main()
