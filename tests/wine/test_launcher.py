"""The SSTV program launcher end to end: Spotwright starts the stand-in MMSSTV.EXE from the path
in its settings, or from the "..." button, and starts polling once MMSSTV's window is there.

Polling shows in the window: the poll timer copies the stand-in's frequency and report (by
default "14.230" and "595") into edFreq and edRST.
"""

import unittest

from support.wine_test_case import WineTestCase
from wine_session.prefix import to_windows_path, wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.programs import START_TIMEOUT_MS
from wine_session.records import LineLog

ED_RST, ED_FREQ, ED_MMSSTV_PATH = 204, 205, 206
BT_MMSSTV_PATH = 302
STANDIN_FREQ, STANDIN_RST = "14.230", "595"


class LauncherTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.folder = self.program_dir(*SPOTWRIGHT_FILES)

    def start_spotwright(self, path=None):
        """Spotwright whose settings hold `path` as the SSTV program's path (as stored: the
        profile functions drop blanks around it and one pair of quotes). Returns the process."""
        ini = "[TfrmMain]\r\n"
        if path is not None:
            ini += f"edMMSSTVVPath_Text={path}\r\n"
        self.folder.file("Spotwright.ini").write_bytes(b"\xff\xfe" + ini.encode("utf-16-le"))
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return process

    def standin_in_subfolder(self, name="SSTV Program"):
        """A copy of the stand-in in a subfolder of the test's folder; its Linux path."""
        subfolder = self.folder.file(name)
        subfolder.mkdir()
        self.folder.add("MMSSTV.EXE")
        return self.folder.file("MMSSTV.EXE").rename(subfolder / "MMSSTV.EXE")

    def polled(self):
        return (self.wintool.gettext(self.control(ED_FREQ)) == STANDIN_FREQ and
                self.wintool.gettext(self.control(ED_RST)) == STANDIN_RST)

    def assert_launched_from(self, exe):
        """The stand-in at `exe` runs, started in its own folder."""
        self.assertTrue(self.wintool.wait_window("TMmsstv", START_TIMEOUT_MS), "MMSSTV was not launched")
        start = LineLog(exe.parent / "MMSSTV.log").wait_for("start pid=", 10)
        self.assertIsNotNone(start)
        folder = to_windows_path(exe.parent)
        self.assertIn(f'cwd="{folder}"'.replace("\\", "\\\\"), start)
        self.assertIn('args=""', start)

    def assert_nothing_launched(self, seconds=5.0):
        self.assertFalse(wait_until(lambda: self.wintool.pids("MMSSTV.EXE"), seconds),
                         "MMSSTV was launched")

    def close_spotwright(self, process, timeout=30.0):
        self.wintool.close_window(self.window)
        process.wait(timeout=timeout)

    # -- Start-up launch ------------------------------------------------------------------------

    def test_start_up_launches_the_stored_path_and_polling_starts(self):
        exe = self.standin_in_subfolder("SSTV Программа")
        process = self.start_spotwright(f'"  {to_windows_path(exe)}  "')
        self.assert_launched_from(exe)
        self.assertEventually(self.polled, 15, "polling did not start")
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)
        self.close_spotwright(process)

    def test_a_stored_path_that_is_missing_or_a_folder_gets_the_warning(self):
        cases = [  # (stored path, the warning's text)
            ("C:\\Nowhere\\MMSSTV.EXE", "Can not find file to run:\r\nC:\\Nowhere\\MMSSTV.EXE"),
            ("C:\\windows", "Can not find file to run:\r\nC:\\windows"),
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                self.stop_leftovers()
                process = self.start_spotwright(path)
                box = self.wintool.wait_messagebox("Spotwright", 15000)
                self.assertTrue(box["hwnd"], "no warning box")
                self.assertEqual(box["text"], expected)
                self.assertEqual([button["text"] for button in box["buttons"]], ["OK"])
                self.close_box_and_check_the_program_goes_on(box)
                self.close_spotwright(process)

    def test_a_stored_file_nothing_opens_gets_the_systems_error(self):
        path = self.folder.file("data.nothing-opens-this")
        path.write_bytes(b"\0")
        process = self.start_spotwright(self.folder.win(path.name))
        # Only our own error box reports it, with the system's message.
        box = self.wintool.wait_messagebox("Spotwright", 15000)
        self.assertTrue(box["hwnd"], "no error box")
        text = box["text"]
        self.close_box_and_check_the_program_goes_on(box)
        self.close_spotwright(process)
        self.assertNotIn("Can not find file", text)
        self.assertNotIn("Success", text)

    def close_box_and_check_the_program_goes_on(self, box):
        self.wintool.dismiss("Spotwright")
        self.assertTrue(self.wintool.wait_gone(box["hwnd"], 5000))
        self.assert_nothing_launched(2)
        self.wintool.send(self.window, 0, timeout_ms=5000)  # the window still answers

    def test_a_path_of_blanks_launches_nothing(self):
        process = self.start_spotwright('"     "')
        self.assert_nothing_launched(6)
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)
        self.assertEqual(self.wintool.gettext(self.control(ED_MMSSTV_PATH)), "")
        self.close_spotwright(process)

    def test_a_running_mmsstv_is_not_started_a_second_time(self):
        # A process of that name runs already (a copy elsewhere); the stored path names another.
        self.folder.add("MMSSTV.EXE")
        running, _ = self.start_standin(self.folder.file("MMSSTV.EXE"), ["--freq", STANDIN_FREQ])
        [running_pid] = self.wintool.pids("MMSSTV.EXE")
        exe = self.standin_in_subfolder()
        process = self.start_spotwright(to_windows_path(exe))
        # The show sequence polls the running one (its window exists) and launches nothing.
        self.assertEventually(self.polled, 15, "polling did not start")
        self.assertEqual(self.wintool.pids("MMSSTV.EXE"), [running_pid])
        self.assertFalse((exe.parent / "MMSSTV.log").exists(), "the stored path was started")
        # Nor does the "..." button start it.
        self.press_path_button_and_cancel()
        self.assert_nothing_launched_beside(running_pid, 3)
        self.assertFalse((exe.parent / "MMSSTV.log").exists(), "the stored path was started")
        self.close_spotwright(process)

    def assert_nothing_launched_beside(self, running_pid, seconds):
        self.assertFalse(wait_until(
            lambda: self.wintool.pids("MMSSTV.EXE") != [running_pid], seconds),
            "a second MMSSTV was launched")

    # -- The "..." button -----------------------------------------------------------------------

    def press_path_button_and_cancel(self):
        self.wintool.click(self.control(BT_MMSSTV_PATH))
        dialog = self.wintool.wait_messagebox("Open", 15000)
        self.assertTrue(dialog["hwnd"], "no open dialog")
        self.assertTrue(self.wintool.dismiss("Open", "Cancel")["hwnd"])
        self.assertTrue(self.wintool.wait_gone(dialog["hwnd"], 5000))

    def test_button_cancelled_launches_the_fields_path_and_starts_polling(self):
        process = self.start_spotwright()
        exe = self.standin_in_subfolder()
        path = to_windows_path(exe)
        self.assertTrue(self.wintool.settext(self.control(ED_MMSSTV_PATH), path))
        self.press_path_button_and_cancel()
        self.assert_launched_from(exe)
        self.assertEqual(self.wintool.gettext(self.control(ED_MMSSTV_PATH)), path)
        self.assertEventually(self.polled, 15, "polling did not start")
        self.close_spotwright(process)

    def test_button_with_a_path_of_blanks_launches_nothing(self):
        process = self.start_spotwright()
        self.assertTrue(self.wintool.settext(self.control(ED_MMSSTV_PATH), "    "))
        self.press_path_button_and_cancel()
        self.assert_nothing_launched(3)
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)
        self.close_spotwright(process)


if __name__ == "__main__":
    unittest.main()
