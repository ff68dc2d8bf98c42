"""The spot history window and the spotting settings dialog, end to end: Spotwright beside the
SSTV stand-in, spotting to a DX Summit host of the test's own.

The history opens with Ctrl+H, and its rows are read back from its list view (wintool reads a
list view of another process through a block in that process). A failed spot is spotted again
from there and arrives. The dialog, opened with Ctrl+comma, shows the gate switches on, names a
never-spot line that is no callsign and saves nothing until it is fixed; once saved, the next
spot of that call is skipped without a restart, and the callsign check switched off lets the
skipped TEST go when it is spotted again. A spot the host tells to come back later shows
"retrying" in its one row, and then how it ended. Spotwright.ini keeps a section Spotwright does
not know, and the history's size and place in its own [History] section. Also: the history opens from the system menu's item
with the main window minimised (after a log-off that was called off), and from a double-click on
the outcome mark; Esc closes it. An
open dialog never holds up the end of the Windows session: both windows close first, what the
dialog holds unconfirmed is not saved, and the close's steps run in time.
"""

import re
import time

from support.wine_test_case import WineTestCase
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LB_SPOTS, LOG_CALL, MAIN, PANEL
from wine_session.wintool import WinToolError, walk

MY_CALL = "DL1ABC"
HISTORY = "SpotwrightHistory"
HISTORY_LIST = HISTORY + "/SysListView32"
SETTINGS = "SpotwrightSpottingSettings"
SPOT_DUE_S = 45  # start-up pauses, the first poll tick and the 15 s send timer, with room

# The history's buttons and filters, by their captions.
SPOT_AGAIN = HISTORY + "/Button:Spot a&gain"
FAILED_FILTER = HISTORY + "/Button:&Failed or refused"
ALL_FILTER = HISTORY + "/Button:&All"
# The dialog's never-spot field, the line that names its problem, and its minutes (control ids).
NEVER_SPOT_EDIT, NEVER_SPOT_PROBLEM, REPEAT_EDIT = 202, 204, 206
# Its gate switches, by their captions.
CHECK_CALLSIGN = SETTINGS + "/Button:Spot only &callsigns"
CHECK_BANDS = SETTINGS + "/Button:Spot only frequencies on an amateur &band"
# How long a spot the host told to come back later waits for its second try, with room.
RETRY_DUE_S = 30 + 25

WS_MINIMIZE = 0x20000000
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
HISTORY_COMMAND = 0x0110  # the system menu's "Spot history..."
SETTINGS_COMMAND = 0x0120  # and "Spotting settings..."
WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016
# What Windows allows a program after WM_ENDSESSION before it is ended regardless.
SESSION_END_BUDGET_S = 5.0
WM_LBUTTONDBLCLK = 0x0203
UTF16_MARK = b"\xff\xfe"


def ini_sections(path):
    """{section: {key: value}} of the settings file, in whichever encoding it was written."""
    data = path.read_bytes()
    text = data[2:].decode("utf-16-le") if data.startswith(UTF16_MARK) else data.decode("cp1252")
    sections, current = {}, None
    for line in text.replace("\r\n", "\n").split("\n"):
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif current is not None and "=" in line:
            key, _, value = line.partition("=")
            current.setdefault(key.strip(), value.strip())
    return sections


class HistoryTest(WineTestCase):

    def start_programs(self, dx_summit_port, call="K1ABC", with_sstv=True):
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.folder.file("Spotwright.ini").write_text("\r\n".join([
            "[MyOwnNotes]", "Rig=IC-7300 ; kept by hand",
            "[TfrmMain]", f"edMyCall_Text={MY_CALL}", "edMyGrid_Text=JO31",
            "cbPSKReporter_Checked=False", "cbDXSummit_Checked=True",
            "[Servers]", f"ReportHost=127.0.0.1:{unused_port()}",
            f"DXSummitHost=127.0.0.1:{dx_summit_port}", f"WebHost=127.0.0.1:{unused_port()}",
            ""]), encoding="utf-8")
        if with_sstv:
            self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", call, "--freq", "14.230"])
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return process

    def spot(self, call, count):
        """Puts `call` in MMSSTV's Log group and waits until Spotwright has counted `count`."""
        if call is not None:
            self.assertTrue(self.wintool.settext_path("TMmsstv", LOG_CALL, call))
        label = self.control(LB_SPOTS)
        self.assertEventually(lambda: self.wintool.gettext(label) == str(count), SPOT_DUE_S,
                              f"the counter did not reach {count}")

    def rows(self):
        return self.wintool.listview(HISTORY_LIST)["rows"]

    def wait_rows(self, predicate, message, timeout=15):
        seen = []

        def matching():
            seen[:] = [self.rows()]
            return predicate(seen[0])
        try:
            self.assertEventually(matching, timeout, message)
        except AssertionError as failure:
            last = seen[0] if seen else None
            raise AssertionError(f"{failure} (the list last read {last!r})") from None
        return seen[0]

    def minimised(self):
        return bool(self.wintool.info(self.window)["style"] & WS_MINIMIZE)

    def dialog_control(self, control_id):
        for node, _depth in walk(self.wintool.tree(SETTINGS)):
            if node["id"] == control_id and node["class"].lower() != "spotwrightspottingsettings":
                return node["hwnd"]
        self.fail(f"no control {control_id} in the settings dialog")

    # -- The tests ----------------------------------------------------------------------------

    def test_history_shows_the_spots_spots_a_failed_one_again_and_the_dialog_changes_what_is_spotted(self):
        # K1ABC taken; F4XYZ's request read and no answer (it may have arrived): failed; the
        # spot again of F4XYZ taken, the spot again of TEST taken; W1AW told to come back later,
        # then taken.
        dx_summit = RecordingHttpServer(statuses=[200, None, 200, 200, 503])
        self.addCleanup(dx_summit.close)
        spotwright = self.start_programs(dx_summit.port)
        self.spot(None, 1)                 # K1ABC: sent
        self.spot("F4XYZ", 2)              # no answer: failed
        self.spot("TEST", 3)               # no callsign: skipped
        dx_summit.wait_for(2, timeout=10)

        self.wintool.keys(MAIN, "ctrl+h")
        history = self.wintool.wait_window(HISTORY, 10000)
        self.assertTrue(history, "Ctrl+H opened no history window")
        self.assertEqual(self.wintool.gettext(history), "Spotwright - Spot history")
        listing = self.wintool.listview(HISTORY_LIST)
        self.assertEqual(listing["columns"],
                         ["UTC", "Callsign", "MHz", "Band", "Destination", "Outcome"])
        rows = self.wait_rows(lambda rows: len(rows) == 3 and rows[1][5].startswith("failed"),
                              "the three spots are not in the list")
        for row in rows:
            self.assertRegex(row[0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual([row[1:5] for row in rows], [["TEST", "14.23", "20m", "DX Summit"],
                                                      ["F4XYZ", "14.23", "20m", "DX Summit"],
                                                      ["K1ABC", "14.23", "20m", "DX Summit"]])
        failed = rows[1][5]
        self.assertEqual([rows[0][5], rows[2][5]],
                         ["skipped: the Callsign field does not hold a callsign",
                          "sent: HTTP 200"])
        self.assertRegex(failed, r"^failed: (not a valid HTTP reply|connection reset or closed "
                                 r"before the answer came)$")
        self.assertFalse(self.wintool.info(SPOT_AGAIN)["enabled"], "nothing is selected yet")

        # The filter of failed or refused spots shows the one.
        self.wintool.click(FAILED_FILTER)
        rows = self.wait_rows(lambda rows: len(rows) == 1, "the filter did not leave one row")
        self.assertEqual(rows[0][1], "F4XYZ")
        self.wintool.click(ALL_FILTER)
        self.wait_rows(lambda rows: len(rows) == 3, "all three rows did not come back")

        # Spotted again: the request may have reached the cluster a minute ago, so Spotwright
        # asks once.
        self.assertTrue(self.wintool.listview_select(HISTORY_LIST, 1))
        self.assertEqual(self.wintool.listview(HISTORY_LIST)["selected"], [1])
        self.assertEventually(lambda: self.wintool.info(SPOT_AGAIN)["enabled"], 5,
                              "Spot again stayed disabled on the failed row")
        self.wintool.click(SPOT_AGAIN)
        question = self.wintool.wait_messagebox("Spotwright", 10000)
        self.assertIn("F4XYZ was spotted on 20m at ", question["text"])
        self.assertIn("Spot F4XYZ to DX Summit again all the same?", question["text"])
        self.assertEqual(self.wintool.dismiss("Spotwright", "&Yes")["id"], 6)  # IDYES
        requests = dx_summit.wait_for(3, timeout=15)
        self.assertEqual(len(requests), 3, requests)
        self.assertEqual(requests[2], requests[1], "the spot again is not the same request")
        rows = self.wait_rows(lambda rows: len(rows) == 4 and rows[0][5] == "sent: HTTP 200",
                              "the spot again did not arrive in the list")
        self.assertEqual(rows[0][1], "F4XYZ")
        self.assertEqual(rows[2][5], failed, "the failed row stays as it was")
        self.assertEqual(self.wintool.gettext(self.control(LB_SPOTS)), "4")

        # The dialog shows the gate switches as the file has them (on), names a never-spot line
        # that is no callsign and saves nothing until it is fixed.
        self.wintool.keys(MAIN, "ctrl+comma")
        dialog = self.wintool.wait_window(SETTINGS, 10000)
        self.assertTrue(dialog, "Ctrl+comma opened no settings dialog")
        self.assertEqual(self.wintool.gettext(dialog), "Spotwright - Spotting settings")
        self.assertEqual(self.wintool.check_state(CHECK_CALLSIGN), 1)
        self.assertEqual(self.wintool.check_state(CHECK_BANDS), 1)
        never_spot = self.dialog_control(NEVER_SPOT_EDIT)
        self.assertTrue(self.wintool.settext(never_spot, "G0ABC\r\nQRZ?"))
        self.wintool.click(CHECK_CALLSIGN)
        self.assertEventually(lambda: self.wintool.check_state(CHECK_CALLSIGN) == 0, 5,
                              "the callsign check did not switch off")
        self.wintool.click(SETTINGS + "/Button:OK")
        problem = self.dialog_control(NEVER_SPOT_PROBLEM)
        self.assertEventually(
            lambda: self.wintool.gettext(problem) == 'Not a callsign: "QRZ?" (line 2).', 5,
            "the line that is no callsign was not named")
        self.assertTrue(self.wintool.visible(dialog))
        self.assertNotIn("Spotting", ini_sections(self.folder.file("Spotwright.ini")))
        self.assertTrue(self.wintool.settext(never_spot, "g0abc"))
        self.wintool.click(SETTINGS + "/Button:OK")
        self.assertTrue(self.wintool.wait_gone(SETTINGS, 5000), "OK did not close the dialog")
        sections = ini_sections(self.folder.file("Spotwright.ini"))
        self.assertEqual(sections["Spotting"], {"NeverSpot": "G0ABC", "CheckCallsign": "False"})
        self.assertEqual(sections["MyOwnNotes"], {"Rig": "IC-7300 ; kept by hand"})

        # With the callsign check off, the skipped TEST goes when spotted again, unasked, and
        # its row says what let it through.
        self.assertTrue(self.wintool.listview_select(HISTORY_LIST, 1))
        self.assertEqual(self.rows()[1][1], "TEST")
        self.assertEventually(lambda: self.wintool.info(SPOT_AGAIN)["enabled"], 5,
                              "Spot again stayed disabled on the skipped row")
        self.wintool.click(SPOT_AGAIN)
        self.assertEqual(len(dx_summit.wait_for(4, timeout=15)), 4, "TEST did not go again")
        self.assertIn("dxCallSign=TEST&", dx_summit.request_lines[3])
        rows = self.wait_rows(
            lambda rows: len(rows) == 5 and rows[0][1] == "TEST" and rows[0][5].startswith("sent"),
            "the spot again of TEST did not arrive in the list")
        self.assertEqual(rows[0][5], "sent: HTTP 200 (let through with the callsign check off)")

        # The next spot of the never-spot call is skipped, at once, without a restart.
        self.spot("G0ABC", 6)
        rows = self.wait_rows(lambda rows: len(rows) == 6, "the skipped spot is not in the list")
        self.assertEqual(rows[0][1], "G0ABC")
        self.assertEqual(rows[0][5], "skipped: G0ABC is on the never-spot list of the spotting settings")
        self.assertEqual(len(dx_summit.request_lines), 4, "the never-spot call went out")

        # Told to come back later: the row says it is retrying, and then how it ended, in the
        # same one row.
        self.spot("W1AW", 7)
        rows = self.wait_rows(lambda rows: len(rows) == 7 and rows[0][5].startswith("retrying"),
                              "the spot told to come back later does not show retrying")
        self.assertEqual(rows[0][1], "W1AW")
        self.assertEqual(rows[0][5], "retrying in 30 s: HTTP 503 (come back later)")
        rows = self.wait_rows(lambda rows: rows[0][5].startswith("sent"),
                              "the retried spot did not arrive", timeout=RETRY_DUE_S)
        self.assertEqual(len(rows), 7, "the retried spot has more than its one row")
        self.assertEqual(rows[0][1:], ["W1AW", "14.23", "20m", "DX Summit",
                                       "sent: HTTP 200 (2nd try)"])
        self.assertEqual(len(dx_summit.request_lines), 6)

        # The close closes the history first and keeps its layout beside the unknown section.
        self.wintool.close_window(self.window)
        self.assertEqual(spotwright.wait(timeout=20), 0)
        sections = ini_sections(self.folder.file("Spotwright.ini"))
        self.assertEqual(sections["MyOwnNotes"], {"Rig": "IC-7300 ; kept by hand"})
        self.assertEqual(sections["Spotting"], {"NeverSpot": "G0ABC", "CheckCallsign": "False"})
        self.assertEqual(set(sections["History"]), {"Left", "Top", "Width", "Height", "Columns"})
        self.assertRegex(sections["History"]["Columns"], r"^\d+(,\d+){5}$")
        self.assertEqual(sections["TfrmMain"]["edMyCall_Text"], MY_CALL)
        journal = self.folder.file("Spotwright-spots.csv").read_bytes().decode("utf-8")
        self.assertEqual(len(re.findall(r",F4XYZ,14230,DX Summit,sent: HTTP 200\r\n", journal)), 1)
        self.assertEqual(re.findall(r",W1AW,14230,DX Summit,([^\r]*)\r\n", journal),
                         ["sent: HTTP 200 (2nd try)"])

    def test_the_history_opens_from_the_minimised_windows_menu_and_the_mark_and_keeps_its_size(self):
        spotwright = self.start_programs(unused_port(), with_sstv=False)
        # A log-off that another program called off: the session goes on, and so do the windows.
        self.assertEqual(self.wintool.send(self.window, WM_QUERYENDSESSION, 0, 0), 1)
        self.wintool.send(self.window, WM_ENDSESSION, 0, 0)
        # Minimised to the taskbar: the system menu's item brings the window back with it.
        self.wintool.post(self.window, WM_SYSCOMMAND, SC_MINIMIZE, 0)
        self.assertEventually(lambda: self.minimised(), 5, "the main window did not minimise")
        self.wintool.post(self.window, WM_SYSCOMMAND, HISTORY_COMMAND, 0)
        history = self.wintool.wait_window(HISTORY, 10000)
        self.assertTrue(history, "the system menu's item opened no history window")
        self.assertEventually(lambda: self.wintool.visible(history), 5)
        self.assertFalse(self.minimised(), "the main window stayed minimised")
        self.assertEqual(self.rows(), [])
        self.wintool.keys(HISTORY_LIST, "escape")
        self.assertTrue(self.wintool.wait_gone(HISTORY, 5000), "Esc did not close the history")
        kept = ini_sections(self.folder.file("Spotwright.ini"))["History"]

        # A double-click on the mark, left of "Spots:", opens it again, as it was kept.
        self.wintool.post(PANEL, WM_LBUTTONDBLCLK, 0, (160 << 16) | 20)
        history = self.wintool.wait_window(HISTORY, 10000)
        self.assertTrue(history, "a double-click on the mark opened no history window")
        rect = self.wintool.info(history)["rect"]
        self.assertEqual([rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]],
                         [int(kept["Left"]), int(kept["Top"]), int(kept["Width"]),
                          int(kept["Height"])])
        # A second open brings the one window forward.
        self.wintool.post(self.window, WM_SYSCOMMAND, HISTORY_COMMAND, 0)
        time.sleep(1)
        self.assertEqual(len(self.wintool.windows(HISTORY)), 1)
        self.wintool.close_window(self.window)
        self.assertEqual(spotwright.wait(timeout=20), 0)

    def test_an_open_dialog_does_not_hold_up_the_end_of_the_session(self):
        spotwright = self.start_programs(unused_port(), with_sstv=False)
        self.wintool.post(self.window, WM_SYSCOMMAND, HISTORY_COMMAND, 0)
        self.assertTrue(self.wintool.wait_window(HISTORY, 10000), "no history window")
        self.wintool.post(self.window, WM_SYSCOMMAND, SETTINGS_COMMAND, 0)
        dialog = self.wintool.wait_window(SETTINGS, 10000)
        self.assertTrue(dialog, "the system menu's item opened no settings dialog")
        self.assertEventually(lambda: not self.wintool.info(self.window)["enabled"], 5,
                              "the main window is not held while the dialog is open")
        self.assertTrue(self.wintool.settext(self.dialog_control(REPEAT_EDIT), "5"))

        self.assertEqual(self.wintool.send(self.window, WM_QUERYENDSESSION, 0, 0, timeout_ms=5000),
                         1, "WM_QUERYENDSESSION must let the session end")
        started = time.monotonic()
        try:
            self.wintool.send(self.window, WM_ENDSESSION, 1, 0, timeout_ms=20000)
        except WinToolError:
            pass  # the window may be destroyed before the answer is read
        took = time.monotonic() - started
        print(f"\n    [session end] WM_ENDSESSION returned after {took:.2f} s", end=" ")
        self.assertLess(took, SESSION_END_BUDGET_S)
        sections = ini_sections(self.folder.file("Spotwright.ini"))
        self.assertNotIn("Spotting", sections, "the dialog's unconfirmed minutes were saved")
        self.assertIn("Columns", sections["History"])
        self.assertEqual(sections["TfrmMain"]["edMyCall_Text"], MY_CALL)
        self.assertEqual(sections["MyOwnNotes"], {"Rig": "IC-7300 ; kept by hand"})
        self.assertEqual(spotwright.wait(timeout=15), 0)
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a message box appeared")
