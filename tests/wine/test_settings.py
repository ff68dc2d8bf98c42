"""The settings file end to end: Spotwright.ini beside the exe, section [TfrmMain].

Each test runs Spotwright from a folder of its own, with or without a prepared Spotwright.ini,
looks at the window from outside (wintool), closes it as the operator would and reads the file
that the close wrote. The display is 1280 x 800 at 96 pixels per inch (scripts/wine_env.sh).
"""

import unittest

from support.wine_test_case import WineTestCase
from wine_session.prefix import to_windows_path
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.wintool import walk

# Control ids of the main window.
ED_MY_CALL, ED_MY_GRID, ED_MMSSTV_PATH = 201, 202, 206
CB_PSK_REPORTER, CB_DX_SUMMIT, CB_OMNIRIG = 401, 402, 403

SECTION = "TfrmMain"
SAVE_ORDER = [
    "FormVersion", "Flags", "ShowCmd", "PixelsPerInch",
    "MinMaxPos({w}x{h})", "MinMaxPos", "NormPos({w}x{h})", "NormPos", "Visible",
    "cbDXSummit_Checked", "cbOmnirig_Checked", "cbPSKReporter_Checked",
    "edMyCall_Text", "edMyGrid_Text", "edMMSSTVVPath_Text",
]
UTF16_MARK = b"\xff\xfe"


def ini_lines(data):
    """The file's lines, whatever encoding the profile functions wrote it in."""
    if data.startswith(UTF16_MARK):
        text = data[2:].decode("utf-16-le")
    else:
        text = data.decode("cp1252")
    return [line for line in text.replace("\r\n", "\n").split("\n")]


def section_pairs(data, section=SECTION):
    """[(key, value)] of one section, in file order (blanks around keys and values kept out)."""
    pairs, inside = [], False
    for line in ini_lines(data):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            inside = stripped[1:-1] == section
        elif inside and "=" in stripped:
            key, _, value = stripped.partition("=")
            pairs.append((key.strip(), value.strip()))
    return pairs


def values_of(data, section=SECTION):
    """{key: value} of one section; of duplicated keys the first, as the profile functions
    read them."""
    values = {}
    for key, value in section_pairs(data, section):
        values.setdefault(key, value)
    return values


class SettingsTest(WineTestCase):

    # -- Running Spotwright ---------------------------------------------------------------------

    def start_spotwright(self, ini=None, encoding="cp1252", folder=None):
        """Spotwright from a folder of its own, beside `ini` (text, or bytes as they are) when
        given. Returns the process; self.window is its main window."""
        self.folder = folder or self.program_dir(*SPOTWRIGHT_FILES)
        if ini is not None:
            data = ini if isinstance(ini, bytes) else ini.replace("\n", "\r\n").encode(encoding)
            self.folder.file("Spotwright.ini").write_bytes(data)
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        self.wait_until_idle()
        return process

    def wait_until_idle(self):
        # The settings are back before the window shows; a round trip through its message
        # loop makes sure the show has been handled.
        self.wintool.send(self.window, 0, timeout_ms=5000)  # WM_NULL

    def close_spotwright(self, process, timeout=30.0):
        self.wintool.close_window(self.window)
        process.wait(timeout=timeout)

    def saved(self):
        return self.folder.file("Spotwright.ini").read_bytes()

    def controls(self):
        return {node["id"]: node["hwnd"] for node, _ in walk(self.wintool.tree(self.window))
                if node["hwnd"] != self.window}

    def texts(self):
        ids = self.controls()
        return [self.wintool.gettext(ids[i]) for i in (ED_MY_CALL, ED_MY_GRID, ED_MMSSTV_PATH)]

    def checks(self):
        ids = self.controls()
        return [self.wintool.check_state(ids[i]) for i in (CB_DX_SUMMIT, CB_OMNIRIG, CB_PSK_REPORTER)]

    def window_rect(self):
        return self.wintool.info(self.window)["rect"]

    # -- The tests ------------------------------------------------------------------------------

    def test_first_run_without_a_file_starts_as_designed_and_writes_every_key(self):
        process = self.start_spotwright()
        self.assertEqual(self.checks(), [0, 0, 0])
        self.assertEqual(self.texts(), ["", "", ""])
        rect = self.window_rect()
        self.close_spotwright(process)

        data = self.saved()
        self.assertTrue(data.startswith(UTF16_MARK), "the file is not UTF-16")
        pairs = section_pairs(data)
        keys = [key for key, _ in pairs]
        self.assertEqual(len(keys), len(SAVE_ORDER))
        resolution = keys[4][len("MinMaxPos("):-1]
        width, height = resolution.split("x")
        self.assertEqual(keys, [k.format(w=width, h=height) for k in SAVE_ORDER])
        values = values_of(data)
        self.assertEqual(values["FormVersion"], "0")
        self.assertEqual(values["ShowCmd"], "1")
        self.assertEqual(values["PixelsPerInch"], "96")
        self.assertEqual(values["Visible"], "0")
        normal = ",".join(map(str, rect))
        self.assertEqual(values[f"NormPos({resolution})"], normal)
        self.assertEqual(values["NormPos"], normal)
        self.assertEqual(values[f"MinMaxPos({resolution})"], values["MinMaxPos"])
        for key in ("cbDXSummit_Checked", "cbOmnirig_Checked", "cbPSKReporter_Checked"):
            self.assertEqual(values[key], "False")
        for key in ("edMyCall_Text", "edMyGrid_Text", "edMMSSTVVPath_Text"):
            self.assertEqual(values[key], "")

    def test_restart_restores_the_six_properties_and_the_position(self):
        # First run: a position from the file, choices made in the window.
        process = self.start_spotwright("[TfrmMain]\nNormPos=300,200,0,0\n")
        # The path (to a stand-in in a folder with a non-Latin name) is launched at the second
        # start, which is beside the point here but harmless.
        programs = self.folder.file("Программы")
        programs.mkdir()
        self.folder.add("MMSSTV.EXE")
        self.folder.file("MMSSTV.EXE").rename(programs / "MMSSTV.EXE")
        typed = ["ПРИВЕТ/P", '"JO31"', to_windows_path(programs / "MMSSTV.EXE")]
        rect = self.window_rect()
        self.assertEqual(rect[:2], [300, 200])
        ids = self.controls()
        for control, text in zip((ED_MY_CALL, ED_MY_GRID, ED_MMSSTV_PATH), typed):
            self.assertTrue(self.wintool.settext(ids[control], text))
        for box in (CB_DX_SUMMIT, CB_PSK_REPORTER):
            self.wintool.click(ids[box])
        self.assertEventually(lambda: self.checks() == [1, 0, 1], 5)
        self.close_spotwright(process)
        values = values_of(self.saved())
        self.assertEqual(values["NormPos"], ",".join(map(str, rect)))
        self.assertEqual(values["edMyCall_Text"], typed[0])
        self.assertEqual(values["edMyGrid_Text"], '""JO31""')
        self.assertEqual(values["edMMSSTVVPath_Text"], typed[2])

        # Second run: everything comes back.
        process = self.start_spotwright(folder=self.folder)
        self.assertEqual(self.window_rect(), rect)
        self.assertEqual(self.checks(), [1, 0, 1])
        self.assertEqual(self.texts(), typed)
        self.close_spotwright(process)

    def test_values_with_blanks_and_quotes_in_an_ansi_file(self):
        ini = ("[Servers]\n"
               "ReportHost=127.0.0.1:1\n"
               "[TfrmMain]\n"
               "a line that is no setting\n"
               "edMyCall_Text=   \"  dl1abc  \"   \n"
               "edMyCall_Text=W1AW\n"            # a second key of the same name: the first wins
               "edMyGrid_Text=\"\"jo31é\"\"\n"
               "cbDXSummit_Checked=true\n"
               "cbOmnirig_Checked=yes\n"
               "cbPSKReporter_Checked=  TRUE  \n")
        process = self.start_spotwright(ini)
        self.assertEqual(self.texts(), ["DL1ABC", '"JO31É"', ""])
        self.assertEqual(self.checks(), [1, 0, 1])
        self.close_spotwright(process)
        data = self.saved()
        self.assertTrue(data.startswith(UTF16_MARK))
        values = values_of(data)
        self.assertEqual(values["edMyCall_Text"], "DL1ABC")
        self.assertEqual(values["edMyGrid_Text"], '""JO31É""')
        # Other sections survive the save.
        self.assertEqual(section_pairs(data, "Servers"), [("ReportHost", "127.0.0.1:1")])

    def test_position_from_the_plain_key_from_another_resolution_and_from_a_lost_monitor(self):
        cases = [  # (file, expected left and top)
            ("NormPos(4000x3000)=5,5,0,0\nNormPos=321,123,0,0\n", [321, 123]),
            ("NormPos=321,123,9999,9999\nPixelsPerInch=96\n", [321, 123]),
            ("NormPos=-3000,150,0,0\n", [0, 150]),       # the monitor it was on has gone
            ("NormPos=200,5000,0,0\n", [200, 800 - 239]),  # below the screen: brought back up
            ("NormPos=321,123,0,0\nPixelsPerInch=144\n", [0, 0]),  # another ppi: not restored
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                process = self.start_spotwright("[TfrmMain]\n" + lines)
                rect = self.window_rect()
                self.assertEqual(rect[2] - rect[0], 297)  # the size is never taken from the file
                self.assertEqual(rect[3] - rect[1], 239)
                self.assertEqual(rect[:2], expected)
                self.close_spotwright(process)

    def test_a_negative_form_version_restores_nothing(self):
        process = self.start_spotwright("[TfrmMain]\n"
                                        "FormVersion=-1\n"
                                        "NormPos=321,123,0,0\n"
                                        "cbDXSummit_Checked=True\n"
                                        "edMyCall_Text=DL1ABC\n")
        self.assertEqual(self.window_rect()[:2], [0, 0])
        self.assertEqual(self.checks(), [0, 0, 0])
        self.assertEqual(self.texts(), ["", "", ""])
        self.close_spotwright(process)
        values = values_of(self.saved())
        self.assertEqual(values["FormVersion"], "0")
        self.assertEqual(values["edMyCall_Text"], "")

    def test_a_value_far_longer_than_any_buffer_is_read_whole(self):
        long_call = "K" * 70000
        process = self.start_spotwright(f"[TfrmMain]\nedMyCall_Text={long_call}\n")
        self.assertEqual(self.texts()[0], long_call)
        self.close_spotwright(process)
        self.assertEqual(values_of(self.saved())["edMyCall_Text"], long_call)

    def take_the_copys_name(self):
        """Makes the copy a save writes into impossible: its name (after the process) is taken
        by a folder."""
        pid = next(w["pid"] for w in self.wintool.windows("TfrmMain"))
        self.folder.file(f"Spotwright.ini.{pid}.saving").mkdir()

    def lock_down(self, name=None):
        if not self.folder.make_immutable(name):
            self.skipTest("this file system cannot make a folder or file immutable (chattr +i)")

    def test_a_file_that_can_not_be_written_is_reported_once_and_kept(self):
        ini = "[TfrmMain]\nedMyCall_Text=DL1ABC\n"
        process = self.start_spotwright(ini)
        before = self.saved()
        # Neither way of saving works: the copy can not be made, and the file itself can not
        # be written in place.
        self.take_the_copys_name()
        self.lock_down("Spotwright.ini")
        ids = self.controls()
        self.wintool.settext(ids[ED_MY_CALL], "W1AW")
        self.wintool.close_window(self.window)
        box = self.wintool.wait_messagebox("Spotwright", 15000)
        self.assertTrue(box["hwnd"], "no error box")
        self.assertIn("Spotwright.ini", box["text"])
        self.wintool.dismiss("Spotwright")
        process.wait(timeout=30)  # closing went on
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)
        self.assertEqual(self.saved(), before)

    def test_where_the_folder_takes_no_new_file_the_settings_are_saved_in_place(self):
        # The save's copy cannot be made beside the file, which itself is writable: the folder
        # locked down (as an administrator may), or just the copy's name taken.
        cases = [("the folder takes no new file", lambda: self.lock_down()),
                 ("a folder has the copy's name", self.take_the_copys_name)]
        for what, prepare in cases:
            with self.subTest(case=what):
                self.stop_leftovers()
                process = self.start_spotwright("[TfrmMain]\nedMyCall_Text=DL1ABC\n")
                prepare()
                ids = self.controls()
                self.assertTrue(self.wintool.settext(ids[ED_MY_CALL], "W1AW"))
                self.wintool.click(ids[CB_DX_SUMMIT])
                self.assertEventually(lambda: self.checks()[0] == 1, 5)
                self.wintool.close_window(self.window)
                self.assertEventually(lambda: process.poll() is not None
                                      or self.wintool.messagebox("Spotwright")["hwnd"], 30,
                                      "Spotwright did not end")
                box = self.wintool.messagebox("Spotwright")
                self.assertEqual(box["hwnd"], 0, f"a box at close: {box.get('text')!r}")
                self.assertEqual(process.wait(timeout=5), 0)
                values = values_of(self.saved())
                self.assertEqual(values["edMyCall_Text"], "W1AW")
                self.assertEqual(values["cbDXSummit_Checked"], "True")
                self.assertEqual(values["FormVersion"], "0")
                left = [path.name for path in self.folder.path.glob("*.saving") if path.is_file()]
                self.assertEqual(left, [], "a copy was left")


if __name__ == "__main__":
    unittest.main()
