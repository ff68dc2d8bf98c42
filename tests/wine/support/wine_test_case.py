"""The base class of Spotwright's end-to-end tests under Wine.

Typical use, from tests/wine (`python3 -m unittest -v test_something`):

    from support.wine_test_case import WineTestCase

    class SomethingTest(WineTestCase):
        def test_it(self):
            folder = self.program_dir("MMSSTV.EXE")
            self.start_standin(folder.file("MMSSTV.EXE"), ["--call", "DL1ABC"])
            self.assertEqual(self.wintool.gettext("TMmsstv/TGroupBox:Log/TEdit#5"), "DL1ABC")

The session itself (the prefix, programs, wintool, program folders, records) is the package
scripts/wine_session, which the demo and scripts/run.sh use as well.
"""

import unittest

from wine_session.prefix import prepare_prefix, require_display, wait_until
from wine_session.program_folders import TempProgramDir
from wine_session.programs import (DEFAULT_LEFTOVER_IMAGES, START_TIMEOUT_MS, kill_images, start,
                                   start_standin, stop_all)
from wine_session.wintool import WindowNotFound, WinTool, walk


class WineTestCase(unittest.TestCase):
    """Base for end-to-end tests: checks the display, prepares the prefix, keeps one wintool
    server per test class (self.wintool), and ends leftover programs before and after each
    test. Temporary program folders made with program_dir() are removed after the test."""

    leftover_images = DEFAULT_LEFTOVER_IMAGES

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        require_display()
        prepare_prefix()
        cls.wintool = WinTool()

    @classmethod
    def tearDownClass(cls):
        cls.wintool.shutdown()
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self._program_dirs = []
        self.stop_leftovers()

    def tearDown(self):
        self.stop_leftovers()
        for folder in self._program_dirs:
            folder.cleanup()
        super().tearDown()

    def stop_leftovers(self):
        stop_all()
        kill_images(self.leftover_images, self.wintool)

    def program_dir(self, *names, source=None):
        folder = TempProgramDir(*names, source=source)
        self._program_dirs.append(folder)
        return folder

    def start(self, exe_path, args=(), cwd=None, output=None, env=None):
        return start(exe_path, args, cwd, output, env)

    def start_standin(self, exe_path, args=(), cwd=None, timeout=START_TIMEOUT_MS / 1000,
                      output=None):
        return start_standin(exe_path, args, cwd, timeout, output)

    def control(self, control_id):
        """The handle of the control with this id in Spotwright's window (self.window)."""
        for node, _depth in walk(self.wintool.tree(self.window)):
            if node["id"] == control_id and node["hwnd"] != self.window:
                return node["hwnd"]
        self.fail(f"no control {control_id} in Spotwright's window")

    def assertEventually(self, predicate, timeout=10.0, msg=None):
        """Waits until predicate() is true; fails with `msg` otherwise. Returns the value.

        A window the predicate names may not exist yet: a program's top-level window can be
        found while it is still creating its children. Until the time is up that counts as
        "not yet"; the last such error is reported if the condition never held."""
        missing = []

        def attempt():
            try:
                return predicate()
            except WindowNotFound as error:
                missing[:] = [error]
                return False

        value = wait_until(attempt, timeout)
        if not value:
            detail = f" (last: {missing[0]})" if missing else ""
            self.fail((msg or f"condition not met within {timeout} s") + detail)
        return value
