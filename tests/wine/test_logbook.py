"""Spotwright driving the companion logbook under Wine, watched through the logbook stand-in's
record: the start-up press of its tool-bar button, switching its rig control off at close
(through the setup dialog or the menu), the cbOmnirig box, the "IfShowOmniRig" registry flag,
and the poll timer running on through the close.

What Wine 8 gives: another process's menus cannot be read (GetSubMenu gives 0 and
GetMenuState 0xFFFFFFFF, which reads as "checked"). So across processes Spotwright posts no
menu command at all for the rig-control entries, and the setup command goes out as WM_COMMAND
id 0xFFFF, the low word of the missing entry's id. The menu-driven logic itself is tested
in-process (tests/winunit); here the cross-process parts are asserted exactly: the tool-bar
rectangle asked through the logbook's memory, the clicks and their points, WM_CLOSE to the rig
window, and the waits. The setup command cannot open the setup dialog under Wine, so the
setup-path tests start the stand-in with --setup-open.
"""

import re
import subprocess
import sys
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session.prefix import wine_env
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.records import LineLog
from wine_session.spotwright_form import CALLSIGN, LOG_CALL, MAIN, PANEL
from wine_session.wintool import WinToolError
OMNIRIG_BOX = PANEL + "/BUTTON:Control OmniRig"
MMSSTV_CALLSIGN = "TMmsstv/" + LOG_CALL
RIG_WINDOW = "TfmOmniRig"
FLAG_KEY = r"HKCU\Software\Ledgerwood\TfmEditNewQso"
FLAG_VALUE = "IfShowOmniRig"

# The show sequence waits 1 s + 2 s + 1 s before it polls and presses the tool bar.
SHOW_SEQUENCE_S = 4.0
START_UP_TIMEOUT_S = SHOW_SEQUENCE_S + 8
# Close waits: 500 ms + 500 ms on the setup path, then 1000 ms on either path.
SETUP_PATH_CLOSE_S = 2.0
MENU_PATH_CLOSE_S = 1.0
# Leeway above the waits for stopping the reporter, saving settings and Wine's slowness.
CLOSE_LEEWAY_S = 2.5
# What a hung logbook may add to the close: one send's full time-out (4 s), then a quarter of
# a second for each of the three clicks and the rig window's close sent after it.
HUNG_LOGBOOK_HOLD_S = 4.0 + 4 * 0.25

# "start <label> TB_GETITEMRECT index=2 result=1 rect=l,t,r,b", or "... result=0".
START_RECT = re.compile(
    r"^start (\S+) TB_GETITEMRECT index=2 (result=(\d)(?: rect=(-?\d+),(-?\d+),\S+)?)$")
# The setup command under Wine: the entry reads as missing, its id as 0xFFFFFFFF.
UNREADABLE_SETUP_COMMAND = "TfmEditNewQso WM_COMMAND id=65535 item=?"
SETUP_DIALOG_CLICKS = [
    "TRzPageControl WM_LBUTTONDOWN wParam=1 x=60 y=239",
    "TRzPageControl WM_LBUTTONUP wParam=0 x=60 y=239",
    "TCheckBox WM_LBUTTONDOWN wParam=1 x=0 y=0",
    "TCheckBox WM_LBUTTONUP wParam=1 x=0 y=0",  # the button-up still reports the left button
    'TCheckBox BN_CLICKED text="Omni-Rig" checked=0',  # the stand-in's box unticks itself
    "TsToolBar WM_LBUTTONDOWN wParam=1 x=1 y=3",
    "TsToolBar WM_LBUTTONUP wParam=0 x=1 y=3",
]
HIDDEN_RIG_CLOSED = "TfmOmniRig WM_CLOSE visible=0"


def read_flag():
    """IfShowOmniRig as `wine reg query` shows it; None when the value is absent."""
    query = subprocess.run(["wine", "reg", "query", FLAG_KEY, "/v", FLAG_VALUE],
                           env=wine_env(), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=60)
    # "    IfShowOmniRig    REG_SZ    <text>": four blanks before the text, kept as it is.
    match = re.search(rf"{FLAG_VALUE} +REG_SZ {{4}}([^\r\n]*)",
                      query.stdout.decode(errors="replace"))
    return match.group(1) if match else None


def report(text):
    """A measured figure, shown in the test run's output."""
    print(f"\n    [logbook] {text} ...", file=sys.stderr, end=" ")


class LogbookTest(WineTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.original_flag = read_flag()

    def setUp(self):
        super().setUp()
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE", "Logbook.exe")
        self.flag_changed = False
        self.logbook_starts = 0

    def tearDown(self):
        self.stop_leftovers()  # the programs end before the flag is put back
        if self.flag_changed:
            self.set_flag(self.original_flag)
        super().tearDown()

    # -- Set-up steps ------------------------------------------------------------------------

    def set_flag(self, text):
        """Writes IfShowOmniRig (None removes it) through the stand-in; tearDown puts the
        value found at the start of the run back."""
        change = ["--remove-flag"] if text is None else ["--set-flag", text]
        process = self.start(self.folder.file("Logbook.exe"),
                             [*change, "--flag-only", "--log", self.folder.win("flag.log")])
        self.assertEqual(process.wait(timeout=60), 0)
        expected = ("registry IfShowOmniRig removed ok=1" if text is None else
                    f'registry IfShowOmniRig="{text}" ok=1')
        self.assertEqual(LineLog(self.folder.file("flag.log")).lines()[-1], expected)
        self.flag_changed = True

    def start_mmsstv(self, call="DL1ABC"):
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", call])

    def start_logbook(self, *options):
        """The logbook stand-in, with a record of its own for each start; returns the record."""
        self.logbook_starts += 1
        log = self.folder.win(f"logbook-{self.logbook_starts}.log")
        _, record = self.start_standin(self.folder.file("Logbook.exe"), [*options, "--log", log])
        return record

    def start_spotwright(self, omnirig_ticked):
        """Spotwright with cbOmnirig ticked or not in its settings; returns the process."""
        ini = "[TfrmMain]\r\n" + ("cbOmnirig_Checked=True\r\n" if omnirig_ticked else "")
        self.folder.file("Spotwright.ini").write_bytes(ini.encode("ascii"))
        # A Spotwright of the previous case may still be closing: wait until its window is gone,
        # or the wait below would find it instead of the new one.
        self.assertTrue(self.wintool.wait_gone(MAIN, 10000), "an earlier Spotwright did not close")
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright's window did not appear")
        return process

    def start_up(self, omnirig_ticked, flag, logbook_options=None):
        """MMSSTV, the logbook (unless logbook_options is None) and Spotwright, the flag set
        beforehand (None: absent), waiting until the show sequence is over: polling has
        started and the logbook's tool-bar button has been pressed. Returns (Spotwright's
        process, the logbook's record, the record's mark after the start-up)."""
        self.set_flag(flag)
        self.start_mmsstv()
        record = None if logbook_options is None else self.start_logbook(*logbook_options)
        process = self.start_spotwright(omnirig_ticked)
        self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "DL1ABC",
                              START_UP_TIMEOUT_S, "polling did not start")
        if record is None:
            return process, None, 0
        self.assertIsNotNone(record.wait_for('item="Lookup" from=TToolBar', 5),
                             "the tool-bar button was not pressed")
        self.assertEqual(self.wintool.check_state(OMNIRIG_BOX), 1 if omnirig_ticked else 0)
        return process, record, record.mark()

    def close_and_time(self, process):
        """Requests the close and returns the seconds until Spotwright's window is gone;
        checks it ended cleanly without a message box."""
        requested = time.monotonic()
        self.wintool.close_window(self.window)
        self.assertTrue(self.wintool.wait_gone(self.window, 15000), "the window did not go")
        seconds = time.monotonic() - requested
        self.assertEqual(process.wait(timeout=15), 0)
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a message box appeared")
        return seconds

    # -- The tool-bar press at start-up ------------------------------------------------------

    def test_start_up_presses_the_third_button_of_the_tool_bar_after_the_panel(self):
        cases = [  # (name, logbook options, cbOmnirig ticked, pressed tool bar, its command line)
            ("panel, 5 buttons", (), False, "TToolBar",
             'TfmEditNewQso WM_COMMAND id=2003 item="Lookup" from=TToolBar'),
            # Enabling rig control at start-up reads the foreign menu as checked: nothing posted.
            ("box ticked", (), True, "TToolBar",
             'TfmEditNewQso WM_COMMAND id=2003 item="Lookup" from=TToolBar'),
            # No button 2: the rectangle reads as all zero and the click lands on the first one.
            ("two buttons", ("--buttons", "2"), False, "TToolBar",
             'TfmEditNewQso WM_COMMAND id=2001 item="Log it" from=TToolBar'),
            # Without a panel the search starts from the first child: the decoy tool bar.
            ("no panel", ("--no-panel",), False, "TToolBar(before-panel)",
             'TfmEditNewQso WM_COMMAND id=2103 item="Save" from=TToolBar(before-panel)'),
        ]
        for name, options, ticked, tool_bar, command in cases:
            with self.subTest(name):
                self.stop_leftovers()
                self.set_flag(None)
                self.start_mmsstv()
                record = self.start_logbook(*options)
                mark = record.mark()
                [rect_line] = record.matching(lambda line: line.startswith(f"start {tool_bar} "))
                _, answer, result, left, top = START_RECT.match(rect_line).groups()
                x, y = (int(left) + 1, int(top) + 1) if result == "1" else (1, 1)

                self.start_spotwright(ticked)
                self.assertIsNotNone(record.wait_for(command, START_UP_TIMEOUT_S, start=mark),
                                     "the button's command did not fire")
                time.sleep(0.5)  # anything sent after the press would show by now
                self.assertEqual(record.since(mark), [
                    f"{tool_bar} TB_GETITEMRECT index=2 {answer}",
                    f"{tool_bar} WM_LBUTTONDOWN wParam=1 x={x} y={y}",
                    f"{tool_bar} WM_LBUTTONUP wParam=0 x={x} y={y}",
                    command,
                ])

    def test_start_up_without_the_sstv_program_presses_nothing(self):
        self.set_flag(None)
        record = self.start_logbook()
        mark = record.mark()
        process = self.start_spotwright(False)
        time.sleep(SHOW_SEQUENCE_S + 2)
        self.assertIsNone(process.poll(), "Spotwright ended on its own")
        self.assertEqual(record.since(mark), [])
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0)

    # -- Switching rig control off at close --------------------------------------------------

    def test_close_through_the_setup_dialog_clicks_page_box_and_tool_bar(self):
        cases = [  # (logbook options, record lines after the setup clicks)
            (("--setup-open", "--rig-hidden"), [HIDDEN_RIG_CLOSED]),
            (("--setup-open",), []),  # a visible rig window stays
        ]
        for options, after_clicks in cases:
            with self.subTest(options=options):
                self.stop_leftovers()
                process, record, mark = self.start_up(True, "True", options)
                seconds = self.close_and_time(process)
                report(f"close on the setup path {options}: {seconds:.2f} s")
                self.assertEqual(record.since(mark),
                                 [UNREADABLE_SETUP_COMMAND, *SETUP_DIALOG_CLICKS, *after_clicks])
                self.assertGreaterEqual(seconds, SETUP_PATH_CLOSE_S)
                self.assertLess(seconds, SETUP_PATH_CLOSE_S + CLOSE_LEEWAY_S)
                self.assert_rig_window(hidden="--rig-hidden" in options)

    def test_close_on_the_setup_path_without_the_dialog_still_waits(self):
        # The setup command cannot open the dialog under Wine: every dialog step finds nothing.
        process, record, mark = self.start_up(True, "true", ("--rig-hidden",))
        seconds = self.close_and_time(process)
        report(f"close on the setup path, no dialog: {seconds:.2f} s")
        self.assertEqual(record.since(mark), [UNREADABLE_SETUP_COMMAND, HIDDEN_RIG_CLOSED])
        self.assertGreaterEqual(seconds, SETUP_PATH_CLOSE_S)

    def test_close_through_the_menu_posts_nothing_and_closes_a_hidden_rig_window(self):
        cases = [  # (flag, logbook options, record lines)
            ("False", ("--setup-open", "--rig-hidden"), [HIDDEN_RIG_CLOSED]),
            ("False", ("--setup-open",), []),
            # Rig control running in the logbook: on Windows "Close OmniRig" would be chosen.
            ("0", ("--rig-hidden", "--start-checked"), [HIDDEN_RIG_CLOSED]),
            (None, ("--rig-hidden",), [HIDDEN_RIG_CLOSED]),  # no flag reads as false
        ]
        for flag, options, expected in cases:
            with self.subTest(flag=flag, options=options):
                self.stop_leftovers()
                process, record, mark = self.start_up(True, flag, options)
                seconds = self.close_and_time(process)
                report(f"close on the menu path (flag {flag!r}, {options}): {seconds:.2f} s")
                # The close entry reads as checked: no command; the setup dialog is untouched.
                self.assertEqual(record.since(mark), expected)
                self.assertGreaterEqual(seconds, MENU_PATH_CLOSE_S)
                self.assertLess(seconds, MENU_PATH_CLOSE_S + CLOSE_LEEWAY_S)
                self.assert_rig_window(hidden="--rig-hidden" in options)

    def assert_rig_window(self, hidden):
        """A hidden rig window was closed; a visible one stays, still visible."""
        if hidden:
            self.assertTrue(self.wintool.wait_gone(RIG_WINDOW, 5000), "the rig window stayed")
        else:
            self.assertTrue(self.wintool.visible(RIG_WINDOW))

    def test_unticked_box_or_no_logbook_sends_nothing_and_closes_at_once(self):
        cases = [  # (name, cbOmnirig ticked, logbook options or None for no logbook)
            ("box unticked", False, ("--setup-open", "--rig-hidden")),
            ("no logbook", True, None),
        ]
        for name, ticked, options in cases:
            with self.subTest(name):
                self.stop_leftovers()
                process, record, mark = self.start_up(ticked, "True", options)
                seconds = self.close_and_time(process)
                report(f"close, {name}: {seconds:.2f} s")
                self.assertLess(seconds, MENU_PATH_CLOSE_S, "the close waited")
                if record is not None:
                    time.sleep(0.5)
                    self.assertEqual(record.since(mark), [])
                    self.assertTrue(self.wintool.exists(RIG_WINDOW))

    # -- A busy or hung logbook at close -----------------------------------------------------

    def test_a_logbook_busy_for_a_few_seconds_still_gets_the_clicks(self):
        # Busy (as when saving) from the setup command on, past the first click's send.
        process, record, mark = self.start_up(
            True, "True", ("--setup-open", "--rig-hidden", "--busy-on-command", "3"))
        seconds = self.close_and_time(process)
        report(f"close, logbook busy 3 s: {seconds:.2f} s")
        self.assertEqual(record.since(mark), [
            UNREADABLE_SETUP_COMMAND, "TfmEditNewQso busy 3 s", "TfmEditNewQso answering again",
            *SETUP_DIALOG_CLICKS, HIDDEN_RIG_CLOSED])

    def test_a_hung_logbook_holds_the_close_only_a_few_seconds(self):
        process, record, mark = self.start_up(
            True, "True", ("--setup-open", "--rig-hidden", "--busy-on-command", "60"))
        seconds = self.close_and_time(process)
        report(f"close, logbook hung: {seconds:.2f} s")
        # The first click waits its full time; every later message to the hung logbook little.
        self.assertLess(seconds, SETUP_PATH_CLOSE_S + HUNG_LOGBOOK_HOLD_S + CLOSE_LEEWAY_S)
        self.assertEqual(record.since(mark)[:2],
                         [UNREADABLE_SETUP_COMMAND, "TfmEditNewQso busy 60 s"])

    def test_a_click_whose_button_down_timed_out_gets_no_button_up(self):
        # Busy from the setup command until just after the page's button-down (4 s) and the
        # box's (a quarter of a second more, the logbook having let a send time out) have timed
        # out: a button-up sent after either would now arrive on its own.
        process, record, mark = self.start_up(
            True, "True", ("--setup-open", "--rig-hidden", "--busy-on-command-ms", "5100"))
        seconds = self.close_and_time(process)
        report(f"close, logbook busy 5.1 s: {seconds:.2f} s")
        lines = record.since(mark)
        self.assertEqual(lines[:3], [UNREADABLE_SETUP_COMMAND, "TfmEditNewQso busy 5100 ms",
                                     "TfmEditNewQso answering again"])
        # What reached the page control and the box came as whole clicks (on a slow machine
        # the box's may have got through after the logbook answered again).
        clicks = [line for line in lines
                  if re.match(r"(TRzPageControl|TCheckBox) WM_LBUTTON(DOWN|UP) ", line)]
        self.assertIn(clicks, [[], SETUP_DIALOG_CLICKS[2:4]])
        self.assertEqual(lines[-3:], [*SETUP_DIALOG_CLICKS[5:], HIDDEN_RIG_CLOSED])

    # -- The cbOmnirig box while running -----------------------------------------------------

    def test_ticking_and_unticking_the_box_posts_nothing_under_wine(self):
        process, record, mark = self.start_up(False, None, ("--rig-hidden",))
        for state in (1, 0):
            self.wintool.click(OMNIRIG_BOX)
            self.assertEventually(lambda: self.wintool.check_state(OMNIRIG_BOX) == state, 5)
            time.sleep(1)
            self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "an error box appeared")
            # Ticking: the start entry reads as checked. Unticking sends nothing anyway.
            self.assertEqual(record.since(mark), [], f"box state {state}")
        self.assertIsNone(process.poll())
        # Unticked again, the close leaves the logbook and its hidden rig window alone.
        self.assertLess(self.close_and_time(process), MENU_PATH_CLOSE_S)
        self.assertEqual(record.since(mark), [])
        self.assertTrue(self.wintool.exists(RIG_WINDOW))

    # -- The registry flag -------------------------------------------------------------------

    def test_a_flag_that_is_not_boolean_shows_the_error_and_start_up_goes_on(self):
        cases = [  # (flag, the error box's text or None for no box)
            ("yes", "'yes' is not a valid boolean value"),
            (None, None),
            ("", None),
        ]
        for flag, error in cases:
            with self.subTest(flag=flag):
                self.stop_leftovers()
                self.set_flag(flag)
                self.start_mmsstv()
                process = self.start(self.folder.file("Spotwright.exe"))
                box = self.wintool.wait_messagebox("Spotwright", 15000 if error else 0)
                if error is not None:
                    self.assertTrue(box["hwnd"], "no error box")
                    self.assertEqual(box["text"], error)
                    self.assertEqual([button["text"] for button in box["buttons"]], ["OK"])
                    self.assertTrue(self.wintool.dismiss("Spotwright")["hwnd"])
                    self.assertTrue(self.wintool.wait_gone(box["hwnd"], 5000))
                self.window = self.wintool.wait_spotwright()
                self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "DL1ABC",
                                      START_UP_TIMEOUT_S, "polling did not start")
                self.assertTrue(self.wintool.settext(MMSSTV_CALLSIGN, "f4xyz"))
                self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "F4XYZ", 3)
                self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a (second) box appeared")
                self.close_and_time(process)

    # -- The poll timer during the close -----------------------------------------------------

    def test_polling_goes_on_during_the_close_waits(self):
        process, _, _ = self.start_up(True, "True", ("--setup-open",))
        field = self.wintool.wait_window(CALLSIGN, 0)

        # The close request is handled before any timer tick, so a tick that shows the new
        # callsign ran inside the close; a field that answers belongs to a window still there.
        requested = time.monotonic()
        self.wintool.close_window(self.window)
        self.assertTrue(self.wintool.settext(MMSSTV_CALLSIGN, "F4XYZ"))
        seen_at = None
        while seen_at is None and time.monotonic() - requested < 15:
            try:
                if self.wintool.gettext(field) == "F4XYZ":
                    seen_at = time.monotonic() - requested
            except WinToolError:  # the window went first
                break
        self.assertIsNotNone(seen_at, "the callsign field did not follow during the close")
        self.assertTrue(self.wintool.wait_gone(self.window, 10000))
        gone_at = time.monotonic() - requested
        report(f"callsign updated {seen_at:.2f} s into a close of {gone_at:.2f} s")
        self.assertGreaterEqual(gone_at, SETUP_PATH_CLOSE_S)
        self.assertEqual(process.wait(timeout=15), 0)


if __name__ == "__main__":
    unittest.main()
