"""The spot history window and the spotting settings dialog driven by the keyboard alone, as an
operator who does not use the mouse would: every key of their tables in the user guide.

Keys go in through SendInput to whichever control has the focus (wintool's `keys` on the
top-level window leaves the focus where it is), and where the focus went is read back. Tab and
Shift+Tab go round every control, out of the multi-line never-spot list too; a label's access
key moves the focus to its field; a value typed by keys alone is saved by Enter, and Esc saves
nothing. In the history: the filters, the search, the list with its arrows, Home, End and
Ctrl+A, its menu from Shift+F10 and the menu key, Spot again, Copy and Open journal folder on
their keys, and Esc.
"""

import time
from datetime import datetime, timedelta, timezone

from support.wine_test_case import WineTestCase
from test_history import ini_sections
from wine_session.local_servers import unused_port
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import MAIN

HISTORY = "SpotwrightHistory"
HISTORY_LIST = HISTORY + "/SysListView32"
SETTINGS = "SpotwrightSpottingSettings"
POPUP_MENU = "#32768"

# The history's controls (ids).
ALL, FAILED_OR_REFUSED, SKIPPED, SEARCH, LIST, SPOT_AGAIN, COPY, OPEN_FOLDER = (
    101, 102, 103, 105, 108, 109, 110, 111)
# The dialog's fields, switches and buttons (ids), in reading order.
NEVER_SPOT, REPEAT, CHECK_CALLSIGN, CHECK_BANDS, JOURNAL = 202, 206, 209, 211, 213
REPORT_HOST, WEB_HOST, DX_SUMMIT_HOST, COMMENT, OK, CANCEL = 218, 221, 224, 227, 1, 2
# The DX cluster's node, login call and password ("Forget the stored password" is greyed with none
# stored, and the keyboard passes it by).
CLUSTER_NODE, CLUSTER_LOGIN, CLUSTER_PASSWORD = 233, 236, 239
DIALOG_ORDER = [NEVER_SPOT, REPEAT, CHECK_CALLSIGN, CHECK_BANDS, JOURNAL, REPORT_HOST, WEB_HOST,
                DX_SUMMIT_HOST, COMMENT, CLUSTER_NODE, CLUSTER_LOGIN, CLUSTER_PASSWORD, OK, CANCEL]


def journal_line(minutes_ago, call, outcome):
    utc = datetime.now(timezone.utc) - timedelta(minutes=minutes_ago)
    return f"{utc:%Y-%m-%dT%H:%M:%SZ},{call},14230,DX Summit,{outcome}\r\n"


class KeyboardTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.folder = self.program_dir(*SPOTWRIGHT_FILES)
        self.folder.file("Spotwright.ini").write_text("\r\n".join([
            "[TfrmMain]", "edMyCall_Text=DL1ABC", "edMyGrid_Text=JO31",
            "cbPSKReporter_Checked=False", "cbDXSummit_Checked=True",
            "[Servers]", f"ReportHost=127.0.0.1:{unused_port()}",
            f"DXSummitHost=127.0.0.1:{unused_port()}", f"WebHost=127.0.0.1:{unused_port()}",
            ""]), encoding="utf-8")
        self.folder.file("Spotwright-spots.csv").write_bytes((
            "utc,callsign,frequency_khz,destination,outcome\r\n"
            + journal_line(30, "K1ABC", "sent: HTTP 200")
            + journal_line(20, "F4XYZ", "refused: HTTP 403")
            + journal_line(10, "TEST", "skipped: the Callsign field does not hold a callsign")
        ).encode("utf-8"))
        self.spotwright = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")

    def press(self, window, *combinations):
        for combination in combinations:
            self.wintool.keys(window, combination)

    def focused(self, window):
        """The id of the control with the focus in `window`, once the keys before have been
        taken (the focus moves as the window takes its messages)."""
        time.sleep(0.15)
        return self.wintool.focus(window).get("id")

    def assertFocus(self, window, control_id, after):
        self.assertEventually(lambda: self.wintool.focus(window).get("id") == control_id, 5,
                              f"{after} did not move the focus to control {control_id} "
                              f"(it is on {self.wintool.focus(window).get('id')})")

    def rows(self):
        return self.wintool.listview(HISTORY_LIST)["rows"]

    def assertRows(self, predicate, message):
        self.assertEventually(lambda: predicate(self.rows()), 10, message)

    def popup_menu_opens_and_closes(self, combination):
        self.press(HISTORY, combination)
        self.assertTrue(self.wintool.wait_window(POPUP_MENU, 5000), f"{combination}: no menu")
        self.press(HISTORY, "escape")
        self.assertTrue(self.wintool.wait_gone(POPUP_MENU, 5000), "Esc left the menu open")
        self.assertTrue(self.wintool.exists(HISTORY), "Esc in the menu closed the window")

    def explorer_opens(self, combination):
        before = set(self.wintool.pids("explorer.exe"))
        self.press(HISTORY, combination)
        new = self.assertEventually(
            lambda: set(self.wintool.pids("explorer.exe")) - before, 40,
            f"{combination} opened no journal folder")
        for pid in new:  # the folder window this test opened
            self.wintool.kill(pid)

    def test_the_history_window_by_keyboard_alone(self):
        self.press(MAIN, "ctrl+h")
        self.assertTrue(self.wintool.wait_window(HISTORY, 10000), "Ctrl+H opened no history")
        self.assertRows(lambda rows: [row[1] for row in rows] == ["TEST", "F4XYZ", "K1ABC"],
                        "the journal's three spots are not listed")
        self.assertFocus(HISTORY, LIST, "opening")

        # The list: Home, End, the arrows, Ctrl+A.
        def selected():
            return self.wintool.listview(HISTORY_LIST)["selected"]
        for keys, expected in [("end", [2]), ("up", [1]), ("home", [0]), ("down", [1]),
                               ("ctrl+a", [0, 1, 2]), ("home", [0])]:
            self.press(HISTORY, keys)
            self.assertEventually(lambda: selected() == expected, 5,
                                  f"{keys} in the list did not select {expected}")

        # Tab goes round every control that can take the focus, and Shift+Tab back.
        order = [SPOT_AGAIN, COPY, OPEN_FOLDER, ALL, SEARCH, LIST]
        seen = []
        for _ in order:
            self.press(HISTORY, "tab")
            seen.append(self.focused(HISTORY))
        self.assertEqual(seen, order)
        seen = []
        for _ in order:
            self.press(HISTORY, "shift+tab")
            seen.append(self.focused(HISTORY))
        self.assertEqual(seen, list(reversed(order[:-1])) + [LIST])

        # The search: Alt+S and Ctrl+F take the focus to it; what is typed there filters.
        self.press(HISTORY, "alt+s")
        self.assertFocus(HISTORY, SEARCH, "Alt+S")
        self.press(HISTORY, "f", "4")
        self.assertRows(lambda rows: [row[1] for row in rows] == ["F4XYZ"],
                        "typing F4 in the search did not leave F4XYZ alone")
        self.press(HISTORY, "backspace", "backspace", "alt+l")
        self.assertFocus(HISTORY, LIST, "Alt+L")
        self.assertRows(lambda rows: len(rows) == 3, "an empty search did not show all again")
        self.press(HISTORY, "ctrl+f")
        self.assertFocus(HISTORY, SEARCH, "Ctrl+F")

        # The filters.
        for keys, button, calls in [("alt+f", FAILED_OR_REFUSED, ["F4XYZ"]),
                                    ("alt+k", SKIPPED, ["TEST"]),
                                    ("alt+a", ALL, ["TEST", "F4XYZ", "K1ABC"])]:
            self.press(HISTORY, keys)
            self.assertRows(lambda rows: [row[1] for row in rows] == calls,
                            f"{keys} did not show {calls}")
            self.assertEqual(self.focused(HISTORY), button)

        # Copy: Ctrl+C in the list, Alt+C from anywhere; the selected line as CSV.
        header = "utc,callsign,frequency_mhz,band,destination,outcome\r\n"
        for keys, line, call in [("ctrl+c", "home", "TEST"), ("alt+c", "end", "K1ABC")]:
            self.press(HISTORY, "alt+l", line, keys)
            self.assertEventually(
                lambda: f",{call},14.23,20m,DX Summit," in (self.wintool.clipboard() or ""), 5,
                f"{keys} did not copy the line of {call}")
            copied = self.wintool.clipboard()
            self.assertTrue(copied.startswith(header), copied)
            self.assertEqual(copied.count("\r\n"), 2, copied)

        # Spot again, on the skipped TEST: skipped again (the callsign check is on), a line each.
        self.press(HISTORY, "alt+l", "home", "ctrl+r")
        self.assertRows(lambda rows: len(rows) == 4, "Ctrl+R did not spot TEST again")
        self.press(HISTORY, "alt+g")
        self.assertRows(lambda rows: len(rows) == 5, "Alt+G did not spot TEST again")
        self.assertEqual([row[1] for row in self.rows()[:2]], ["TEST", "TEST"])

        # The list's menu, from Shift+F10 and from the menu key; Esc closes only the menu.
        self.press(HISTORY, "alt+l")
        self.popup_menu_opens_and_closes("shift+f10")
        self.popup_menu_opens_and_closes("apps")

        # The journal folder.
        self.explorer_opens("ctrl+o")
        self.explorer_opens("alt+d")

        self.press(HISTORY, "escape")
        self.assertTrue(self.wintool.wait_gone(HISTORY, 5000), "Esc did not close the history")

    def test_the_settings_dialog_by_keyboard_alone(self):
        self.press(MAIN, "ctrl+comma")
        self.assertTrue(self.wintool.wait_window(SETTINGS, 10000), "Ctrl+comma opened no dialog")
        # The focus starts on the first control; Tab goes round every one, out of the
        # never-spot list too, and Shift+Tab back.
        self.assertFocus(SETTINGS, NEVER_SPOT, "opening")
        seen = []
        for _ in DIALOG_ORDER:
            self.press(SETTINGS, "tab")
            seen.append(self.focused(SETTINGS))
        self.assertEqual(seen, DIALOG_ORDER[1:] + DIALOG_ORDER[:1])
        seen = []
        for _ in DIALOG_ORDER:
            self.press(SETTINGS, "shift+tab")
            seen.append(self.focused(SETTINGS))
        self.assertEqual(seen, list(reversed(DIALOG_ORDER)))

        # The labels' access keys take the focus to their fields.
        for keys, field in [("alt+r", REPEAT), ("alt+o", COMMENT), ("alt+p", REPORT_HOST),
                            ("alt+m", WEB_HOST), ("alt+d", DX_SUMMIT_HOST), ("alt+h", CLUSTER_NODE),
                            ("alt+l", CLUSTER_LOGIN), ("alt+w", CLUSTER_PASSWORD),
                            ("alt+n", NEVER_SPOT)]:
            self.press(SETTINGS, keys)
            self.assertFocus(SETTINGS, field, keys)

        # Typed into the never-spot list, Enter starts a new line there.
        self.press(SETTINGS, "g", "0", "a", "b", "c", "enter", "k", "1", "x", "y", "z")
        never_spot = self.dialog_control(NEVER_SPOT)
        self.assertEventually(lambda: self.wintool.gettext(never_spot) == "G0ABC\r\nK1XYZ", 5,
                              "the calls typed are not in the list")
        self.assertTrue(self.wintool.exists(SETTINGS), "Enter in the list closed the dialog")

        # The switches' access keys switch them.
        for keys, switch in [("alt+c", CHECK_CALLSIGN), ("alt+b", CHECK_BANDS),
                             ("alt+j", JOURNAL)]:
            button = self.dialog_control(switch)
            for state in (0, 1):
                self.press(SETTINGS, keys)
                self.assertEventually(lambda: self.wintool.check_state(button) == state, 5,
                                      f"{keys} did not switch control {switch}")

        # The minutes replaced by keys alone (the access key selects the field's text), and
        # Enter is OK: what was changed is saved.
        self.press(SETTINGS, "alt+r", "4", "5", "enter")
        self.assertTrue(self.wintool.wait_gone(SETTINGS, 5000), "Enter did not close the dialog")
        saved = {"NeverSpot": "G0ABC, K1XYZ", "RepeatMinutes": "45"}
        self.assertEqual(ini_sections(self.folder.file("Spotwright.ini"))["Spotting"], saved)

        # Esc is Cancel: a change is not saved.
        self.press(MAIN, "ctrl+comma")
        self.assertTrue(self.wintool.wait_window(SETTINGS, 10000))
        self.assertFocus(SETTINGS, NEVER_SPOT, "opening again")
        self.press(SETTINGS, "alt+r", "7", "escape")
        self.assertTrue(self.wintool.wait_gone(SETTINGS, 5000), "Esc did not close the dialog")
        self.assertEqual(ini_sections(self.folder.file("Spotwright.ini"))["Spotting"], saved)

        self.wintool.close_window(self.window)
        self.assertEqual(self.spotwright.wait(timeout=20), 0)

    def dialog_control(self, control_id):
        for child in self.wintool.tree(SETTINGS)["children"]:
            if child["id"] == control_id:
                return child["hwnd"]
        self.fail(f"no control {control_id} in the settings dialog")
