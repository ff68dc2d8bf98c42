"""Smoke test of the test equipment itself: the MMSSTV and logbook stand-ins, wintool, and the
Wine session package (scripts/wine_session). If these fail, the end-to-end tests of Spotwright
cannot be trusted either."""

import re
import subprocess
import unittest

from support.wine_test_case import WineTestCase
from wine_session.prefix import wine_env
from wine_session.records import LineLog
from wine_session.wintool import WindowNotFound, WinToolError, point

LOG_GROUP = "TMmsstv/TGroupBox:Log"
LOGBOOK = "TfmEditNewQso"
# The main window's children: TButton, TToolBar (before the panel), TPanel, TToolBar.
TOOL_BAR = LOGBOOK + "/TToolBar#2"
SETUP_TAB = "TfmGlobalSetup/TRzPageControl/TRzTabSheet"
RECT_LINE = re.compile(r"^start TToolBar TB_GETITEMRECT index=2 result=1 rect=(-?\d+),(-?\d+),")


class MmsstvStandinTest(WineTestCase):

    def start_mmsstv(self, *args):
        folder = self.program_dir("MMSSTV.EXE")
        _, record = self.start_standin(folder.file("MMSSTV.EXE"), args)
        ready = record.wait_for("ready main=")
        self.assertEqual(self.wintool.find("TMmsstv"), int(ready.split("=")[1]))
        return folder

    def test_log_group_fields_read_and_set_from_another_process(self):
        self.start_mmsstv("--freq", "7.171", "--rst", "59", "--call", "DL1ABC")
        fields = [  # (path in the Log group, text at start, text set)
            ("TComboBox#1", "7.171", "14.2305"),
            ("TComboBox#3", "59", "599"),
            ("TEdit#5", "DL1ABC", "SM5\u00c5\u00c4\u00d6/P"),
        ]
        for path, initial, _ in fields:
            self.assertEqual(self.wintool.gettext_path("TMmsstv", "TGroupBox:Log/" + path), initial)
        for path, _, changed in fields:
            self.assertTrue(self.wintool.settext_path("TMmsstv", "TGroupBox:Log/" + path, changed))
        for path, _, changed in fields:
            self.assertEqual(self.wintool.gettext(f"{LOG_GROUP}/{path}"), changed)
        # The decoys in between kept their texts.
        for path, decoy in [("TComboBox#2", "DECOY-CB2"), ("TEdit#4", "DECOY4"),
                            ("TEdit#6", "DECOY6"), ("TComboBox#4", "DECOY-CB4")]:
            self.assertEqual(self.wintool.gettext(f"{LOG_GROUP}/{path}"), decoy)

    def test_window_shape_with_and_without_the_log_fields(self):
        log_children = ["TStaticText", "TComboBox", "TEdit", "TComboBox", "TEdit", "TStaticText",
                        "TComboBox", "TEdit", "TComboBox", "TEdit"]
        cases = [  # (options, titles of the groups, classes of the Log group's children)
            ((), ["History", "Logging", "Log"], log_children + ["TStaticText", "TEdit", "TEdit"]),
            (("--missing-call",), ["History", "Logging", "Log"], log_children),
            (("--no-log",), ["History", "Logging"], None),
        ]
        for options, titles, classes in cases:
            with self.subTest(options=options):
                self.start_mmsstv(*options)
                tree = self.wintool.tree("TMmsstv")
                self.assertEqual(tree["class"], "TMmsstv")
                self.assertEqual(tree["text"], "MMSSTV (stand-in)")
                self.assertTrue(tree["visible"])
                groups = tree["children"]
                self.assertEqual([g["class"] for g in groups], ["TGroupBox"] * len(titles))
                self.assertEqual([g["text"] for g in groups], titles)
                if classes:
                    self.assertEqual([c["class"] for c in groups[-1]["children"]], classes)
                self.stop_leftovers()

    def test_records_its_start_and_is_found_by_exe_name(self):
        folder = self.start_mmsstv("--call", "K1ABC")
        record = LineLog(folder.file("MMSSTV.log"))
        start = record.wait_for("start pid=")
        self.assertIn(f'cwd="{folder.win()}"'.replace("\\", "\\\\"), start)
        self.assertIn('args="--call K1ABC"', start)
        pid = int(re.search(r"pid=(\d+)", start).group(1))
        self.assertEqual(self.wintool.pid("MMSSTV.EXE"), pid)
        self.assertIn("MMSSTV.EXE", [p["exe"] for p in self.wintool.processes()])
        usage = self.wintool.cpu(pid)
        self.assertGreater(usage["working_set"], 0)
        self.assertEqual(usage["cpu_100ns"], usage["kernel_100ns"] + usage["user_100ns"])
        self.assertEqual(self.wintool.kill_image("MMSSTV.EXE"), [pid])
        self.assertTrue(self.wintool.wait_gone("TMmsstv", 5000))

    def test_message_box_is_found_and_dismissed(self):
        self.start_mmsstv()
        self.wintool.post("TMmsstv", 0x8002)  # WM_APP + 2: show a message box
        box = self.wintool.wait_messagebox("MMSSTV notice", 5000)
        self.assertNotEqual(box["hwnd"], 0)
        self.assertEqual(box["text"], "The stand-in was asked to show this box.")
        self.assertEqual([b["text"] for b in box["buttons"]], ["OK"])
        self.assertEqual(self.wintool.dismiss("MMSSTV notice")["id"], 1)  # IDOK
        self.assertTrue(self.wintool.wait_gone(box["hwnd"], 5000))
        self.assertEqual(self.wintool.messagebox("MMSSTV notice"), {"hwnd": 0})

    def test_hung_window_times_out_instead_of_hanging_wintool(self):
        self.start_mmsstv()
        # By handle: finding it by title would have to wait for the window's answers.
        callsign_box = self.wintool.info(f"{LOG_GROUP}/TEdit#5")["hwnd"]
        # The hang request itself is the first message left unanswered.
        with self.assertRaises(WinToolError):
            self.wintool.send("TMmsstv", "HANG", 3000, timeout_ms=200)
        with self.assertRaises(WinToolError):
            self.wintool.send(callsign_box, "WM_GETTEXTLENGTH", timeout_ms=500)
        self.assertEqual(self.wintool.gettext(callsign_box), "")  # answered once awake
        with self.assertRaises(WindowNotFound):
            self.wintool.gettext("TMmsstv/TGroupBox:Nothing/TEdit#5")


class LogbookStandinTest(WineTestCase):

    def start_logbook(self, *args):
        folder = self.program_dir("Logbook.exe")
        _, record = self.start_standin(folder.file("Logbook.exe"),
                                       ["--log", folder.win("events.log"), *args])
        self.assertEqual(record.path, folder.file("events.log"))
        return record

    def test_tool_bar_button_click_is_recorded(self):
        record = self.start_logbook()
        left, top = map(int, RECT_LINE.match(record.wait_for(RECT_LINE)).groups())
        here = point(left + 1, top + 1)
        self.wintool.send(TOOL_BAR, "WM_LBUTTONDOWN", 1, here)
        self.wintool.send(TOOL_BAR, "WM_LBUTTONUP", 0, here)
        self.assertEqual(record.matching(re.compile(r"^TToolBar WM_")), [
            f"TToolBar WM_LBUTTONDOWN wParam=1 x={left + 1} y={top + 1}",
            f"TToolBar WM_LBUTTONUP wParam=0 x={left + 1} y={top + 1}",
        ])
        # Button index 2 is the third one, "Lookup", command 2003.
        self.assertIsNotNone(record.wait_for('WM_COMMAND id=2003 item="Lookup" from=TToolBar'))

    def test_rectangle_asked_from_outside_matches_and_is_recorded(self):
        record = self.start_logbook("--buttons", "4")
        left, top = map(int, RECT_LINE.match(record.wait_for(RECT_LINE)).groups())
        answer = self.wintool.item_rect(TOOL_BAR, 2)
        self.assertEqual(answer["result"], 1)
        self.assertEqual(answer["rect"][:2], [left, top])
        self.assertEqual(self.wintool.item_rect(TOOL_BAR, 4), {"result": 0, "rect": None})
        self.assertEqual(record.matching(re.compile(r"^TToolBar TB_GETITEMRECT")), [
            "TToolBar TB_GETITEMRECT index=2 result=1 rect=" + ",".join(map(str, answer["rect"])),
            "TToolBar TB_GETITEMRECT index=4 result=0",
        ])

    def test_menu_commands_setup_dialog_and_rig_window(self):
        record = self.start_logbook()
        self.wintool.post(LOGBOOK, "WM_COMMAND", 1303)  # Start OmniRig
        self.assertIsNotNone(record.wait_for("rig-control start=1 close=0"))
        self.wintool.post(LOGBOOK, "WM_COMMAND", 1107)  # Setup...
        self.assertTrue(self.wintool.wait_window(SETUP_TAB + "/TCheckBox:Omni-Rig", 5000))
        self.wintool.send("TfmGlobalSetup/TRzPageControl", "WM_LBUTTONDOWN", 1, point(60, 239))
        self.wintool.send(SETUP_TAB + "/TCheckBox:Omni-Rig", "WM_LBUTTONDOWN", 1, 0)
        self.wintool.send(SETUP_TAB + "/TCheckBox:Omni-Rig", "WM_LBUTTONUP", 1, 0)
        self.assertEqual(self.wintool.check_state(SETUP_TAB + "/TCheckBox:Omni-Rig"), 0)
        self.wintool.post(SETUP_TAB + "/TsToolBar", "WM_LBUTTONDOWN", 1, point(1, 3))
        self.wintool.close_window("TfmOmniRig")
        self.assertTrue(self.wintool.wait_gone("TfmOmniRig", 5000))
        self.assertIsNotNone(record.wait_for("TfmOmniRig WM_CLOSE"))
        expected = [
            'TfmEditNewQso WM_COMMAND id=1303 item="Start OmniRig"',
            "TfmEditNewQso rig-control start=1 close=0",
            'TfmEditNewQso WM_COMMAND id=1107 item="Setup..."',
            "TfmGlobalSetup opened",
            "TRzPageControl WM_LBUTTONDOWN wParam=1 x=60 y=239",
            "TCheckBox WM_LBUTTONDOWN wParam=1 x=0 y=0",
            "TCheckBox WM_LBUTTONUP wParam=1 x=0 y=0",
            'TCheckBox BN_CLICKED text="Omni-Rig" checked=0',
            "TsToolBar WM_LBUTTONDOWN wParam=1 x=1 y=3",
            "TfmOmniRig WM_CLOSE visible=1",
        ]
        self.assertEqual(record.lines()[-len(expected):], expected)

    def test_rig_window_and_panel_options(self):
        cases = [  # (options, rig window visible or None for none, classes of the children)
            ((), True, ["TButton", "TToolBar", "TPanel", "TToolBar"]),
            (("--rig-hidden", "--no-panel"), False, ["TButton", "TToolBar", "TToolBar"]),
            (("--no-rig",), None, ["TButton", "TToolBar", "TPanel", "TToolBar"]),
        ]
        for options, rig_visible, classes in cases:
            with self.subTest(options=options):
                self.start_logbook(*options)
                tree = self.wintool.tree(LOGBOOK)
                self.assertEqual([c["class"] for c in tree["children"]], classes)
                if rig_visible is None:
                    self.assertEqual(self.wintool.find("TfmOmniRig"), 0)
                else:
                    self.assertEqual(self.wintool.visible("TfmOmniRig"), rig_visible)
                self.stop_leftovers()

    def test_registry_flag_is_set_and_removed(self):
        folder = self.program_dir("Logbook.exe")
        for options, expected in [(("--set-flag", "True"), "True"), (("--remove-flag",), None)]:
            with self.subTest(options=options):
                process = self.start(folder.file("Logbook.exe"), [*options, "--flag-only"])
                self.assertEqual(process.wait(timeout=30), 0)
                self.assertEqual(read_flag(), expected)


def read_flag():
    """IfShowOmniRig as `wine reg query` shows it; None when the value is absent."""
    query = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Ledgerwood\TfmEditNewQso",
                            "/v", "IfShowOmniRig"], env=wine_env(),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    match = re.search(r"IfShowOmniRig\s+REG_SZ\s+(.*)", query.stdout.decode(errors="replace"))
    return match.group(1).strip() if match else None


if __name__ == "__main__":
    unittest.main()
