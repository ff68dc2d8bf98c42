"""The end of a Windows session with Spotwright open: the system sends WM_QUERYENDSESSION and
then WM_ENDSESSION (wParam TRUE) and ends the process once the second returns, with no
WM_CLOSE. Sent here as Windows sends them; the close steps must have run by the time
WM_ENDSESSION returns: the settings changed in this run are in the file, the report still held
by the PSK Reporter library has reached the (local) collector, and the logbook stand-in has
received its switch-back, once, although a second close arrives in the middle. No box may
appear, even when a step fails. A close already under way when the session ends (here one
waiting for a silent DX Summit host, with a logbook that is busy a moment) has its remaining
steps finished by then, within Windows' patience, and the program ends soon after.

An ordinary close keeps the same order: the logbook's rig control is switched back right after
the library has stopped, before Spotwright waits for a silent DX Summit host's answers.
"""

import stat
import threading
import time
import unittest

import test_logbook
from test_spot_outcomes import JOURNAL, read_journal
from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import (LateServer, RecordingHttpServer, SilentServer,
                                        unused_port)
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LB_SPOTS, LOG_CALL, PANEL, spotting_settings
from wine_session.wintool import WinTool, WinToolError, walk

WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016
MY_GRID_EDIT = PANEL + "/Edit#2"
HEARD_CALL = "F4XYZ"
NEXT_CALL = "G0ABC"  # heard next: its report waits in the library for the spacing between datagrams
SPOT_DUE_S = 45
# What Windows allows a program after WM_ENDSESSION before it is ended regardless.
SESSION_END_BUDGET_S = 5.0


class SessionEndTest(WineTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.original_flag = test_logbook.read_flag()

    def setUp(self):
        super().setUp()
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE", "Logbook.exe")
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.http = RecordingHttpServer()
        self.addCleanup(self.http.close)

    def tearDown(self):
        self.stop_leftovers()
        self.set_flag(self.original_flag)
        ini = self.folder.file("Spotwright.ini")
        if ini.exists():
            ini.chmod(stat.S_IRUSR | stat.S_IWUSR)
        super().tearDown()

    def set_flag(self, text):
        change = ["--remove-flag"] if text is None else ["--set-flag", text]
        process = self.start(self.folder.file("Logbook.exe"),
                             [*change, "--flag-only", "--log", self.folder.win("flag.log")])
        self.assertEqual(process.wait(timeout=60), 0)

    def start_programs(self, with_logbook=True, dx_summit_port=None, logbook_options=()):
        """MMSSTV showing a station, the logbook with its setup dialog open and its rig window
        hidden, and Spotwright spotting to local servers with "Control OmniRig" ticked.
        Returns Spotwright's process and the logbook's record (None without the logbook)."""
        self.set_flag("True")
        self.folder.file("Spotwright.ini").write_text(spotting_settings(
            "DL1ABC", "JO31", f"127.0.0.1:{self.udp.port}",
            f"127.0.0.1:{dx_summit_port or self.http.port}",
            f"127.0.0.1:{unused_port()}", f"cbOmnirig_Checked={with_logbook}"), encoding="ascii")
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", HEARD_CALL])
        record = None
        if with_logbook:
            _, record = self.start_standin(self.folder.file("Logbook.exe"),
                                           ["--setup-open", "--rig-hidden", *logbook_options,
                                            "--log", self.folder.win("logbook.log")])
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright's window did not appear")
        return process, record

    def spots_counted(self):
        for node, _depth in walk(self.wintool.tree(self.window)):
            if node["id"] == LB_SPOTS and node["hwnd"] != self.window:
                return self.wintool.gettext(node["hwnd"])
        return None

    def end_session(self, second_close_after_s=None, record=None, mark=0):
        """Sends the two messages as Windows does, the second from a thread of its own so that
        a close can be posted while it runs. Returns WM_QUERYENDSESSION's answer, the seconds
        WM_ENDSESSION took to return, and what was done by then (Windows ends the process
        there): {"settings": lines of the file, "reported": calls the collector got,
        "logbook": the logbook's record since `mark`, "journal": the spot journal's rows}."""
        answer = self.wintool.send(self.window, WM_QUERYENDSESSION, 0, 0, timeout_ms=5000)
        took = []
        done = {}

        def send_end_session():
            with WinTool() as own_tool:
                own_tool.exists(self.window)  # started before the clock runs
                started = time.monotonic()
                try:
                    own_tool.send(self.window, WM_ENDSESSION, 1, 0, timeout_ms=20000)
                except WinToolError:
                    pass  # the window may be destroyed before the answer is read
                took.append(time.monotonic() - started)
            done["settings"] = self.read_settings()
            done["reported"] = self.reported_calls()
            done["logbook"] = record.since(mark) if record else []
            journal = self.folder.file(JOURNAL)
            done["journal"] = read_journal(journal) if journal.exists() else []

        sender = threading.Thread(target=send_end_session)
        sender.start()
        if second_close_after_s is not None:
            time.sleep(second_close_after_s)
            self.wintool.close_window(self.window)
        sender.join(timeout=60)
        return answer, took[0], done

    def spot_two_stations(self):
        """Two spots: the first report goes out at once, the next waits in the library."""
        self.assertEventually(lambda: self.spots_counted() == "1", SPOT_DUE_S,
                              "the spot was not counted")
        self.assertEventually(lambda: self.reported_calls() == [HEARD_CALL], 10)
        self.wintool.settext("TMmsstv/" + LOG_CALL, NEXT_CALL)
        self.assertEventually(lambda: self.spots_counted() == "2", SPOT_DUE_S,
                              "the second spot was not counted")

    def reported_calls(self):
        return [s["senderCallsign"] for d in self.udp.decoded() for s in d["senders"]]

    def read_settings(self):
        data = self.folder.file("Spotwright.ini").read_bytes()
        # Spotwright writes UTF-16; the file the test wrote is ASCII.
        text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("ascii")
        return text.splitlines()

    def test_session_end_saves_flushes_and_switches_the_logbook_back_once(self):
        process, record = self.start_programs()
        self.spot_two_stations()
        time.sleep(1)
        self.assertEqual(self.reported_calls(), [HEARD_CALL], "the second report was not held")
        self.wintool.settext(MY_GRID_EDIT, "jo32")  # a setting changed in this run
        mark = record.mark()

        # The second close comes while the switch-back waits (its first wait is 500 ms).
        answer, took, done = self.end_session(1.2, record, mark)

        print(f"\n    [session end] WM_ENDSESSION returned after {took:.2f} s", end=" ")
        self.assertEqual(answer, 1, "WM_QUERYENDSESSION must let the session end")
        self.assertLess(took, SESSION_END_BUDGET_S)
        self.assertEqual(process.wait(timeout=15), 0)
        self.assertIn("edMyGrid_Text=JO32", done["settings"])
        self.assertIn("cbOmnirig_Checked=True", done["settings"])
        self.assertEqual(done["reported"], [HEARD_CALL, NEXT_CALL])
        expected_logbook = [test_logbook.UNREADABLE_SETUP_COMMAND,
                            *test_logbook.SETUP_DIALOG_CLICKS, test_logbook.HIDDEN_RIG_CLOSED]
        self.assertEqual(done["logbook"], expected_logbook)
        # The close posted in the middle ran nothing again.
        time.sleep(1)
        self.assertEqual(record.since(mark), expected_logbook)
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a message box appeared")

    def test_the_spot_journal_is_complete_when_the_session_ends(self):
        # No logbook: nothing waits after the library has stopped, so the outcomes it gave
        # while stopping are journalled by the close steps themselves or not at all.
        process, _ = self.start_programs(with_logbook=False)
        self.spot_two_stations()

        answer, took, done = self.end_session()

        self.assertEqual(answer, 1)
        self.assertLess(took, SESSION_END_BUDGET_S)
        self.assertEqual(process.wait(timeout=15), 0)
        self.assertEqual(done["reported"], [HEARD_CALL, NEXT_CALL])
        psk_outcomes = {row[1]: row[4].split(":")[0] for row in done["journal"][1:]
                        if row[3] == "PSK Reporter"}
        self.assertEqual(psk_outcomes, {HEARD_CALL: "sent", NEXT_CALL: "sent"}, done["journal"])

    def test_a_failing_step_shows_no_box_and_the_next_steps_still_run(self):
        process, record = self.start_programs()
        self.assertEventually(lambda: self.spots_counted() == "1", SPOT_DUE_S,
                              "the spot was not counted")
        # The settings file cannot be written: at a normal close this is an error box.
        self.folder.file("Spotwright.ini").chmod(stat.S_IRUSR)
        mark = record.mark()

        answer, took, done = self.end_session(None, record, mark)

        self.assertEqual(answer, 1)
        self.assertLess(took, SESSION_END_BUDGET_S)
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a message box appeared")
        self.assertEqual(process.wait(timeout=15), 0)
        self.assertEqual(done["reported"], [HEARD_CALL])
        self.assertIn(test_logbook.HIDDEN_RIG_CLOSED, done["logbook"])


    def test_a_close_switches_the_logbook_back_before_it_waits_for_dx_summit(self):
        silent = SilentServer()  # takes the requests and never answers them
        self.addCleanup(silent.close)
        process, record = self.start_programs(dx_summit_port=silent.port)
        self.assertEventually(lambda: self.spots_counted() == "1", SPOT_DUE_S,
                              "the spot was not counted")
        self.assertEventually(lambda: self.reported_calls() == [HEARD_CALL], 10)
        self.assertEventually(lambda: silent.connections, 10, "DX Summit got no request")
        mark = record.mark()

        self.wintool.close_window(self.window)
        closed = time.monotonic()
        first = record.wait_for(test_logbook.UNREADABLE_SETUP_COMMAND, 10, mark)
        took = time.monotonic() - closed

        print(f"\n    [close] rig control switched back after {took:.2f} s", end=" ")
        self.assertIsNotNone(first, "the logbook's rig control was not switched back")
        self.assertLess(took, 1.5, "the switch-back waited for DX Summit's answer")
        self.assertEqual(process.wait(timeout=20), 0)
        self.assertEqual(record.since(mark), [test_logbook.UNREADABLE_SETUP_COMMAND,
                                              *test_logbook.SETUP_DIALOG_CLICKS,
                                              test_logbook.HIDDEN_RIG_CLOSED])
        rows = {(row[1], row[3]): row[4] for row in read_journal(self.folder.file(JOURNAL))[1:]}
        self.assertEqual(rows[HEARD_CALL, "DX Summit"], "failed: no final outcome when Spotwright "
                         "closed (last known: waiting: request sent, no answer yet)")

    def test_a_close_under_way_is_finished_in_time_with_dx_summit_silent_and_the_logbook_busy(self):
        silent = LateServer()  # takes the requests and never answers them
        self.addCleanup(silent.close)
        process, record = self.start_programs(dx_summit_port=silent.port,
                                              logbook_options=("--busy-on-command", "1"))
        self.spot_two_stations()
        self.wintool.settext(MY_GRID_EDIT, "jo32")
        mark = record.mark()

        # The operator closes; a second later, while the close waits for DX Summit's answers,
        # the session ends.
        self.wintool.close_window(self.window)
        time.sleep(1.0)
        answer, took, done = self.end_session(record=record, mark=mark)
        ended = time.monotonic()

        print(f"\n    [session end] during a close: WM_ENDSESSION returned after {took:.2f} s",
              end=" ")
        self.assertEqual(answer, 1)
        self.assertLess(took, SESSION_END_BUDGET_S)
        self.assertIn("edMyGrid_Text=JO32", done["settings"])
        self.assertEqual(done["reported"], [HEARD_CALL, NEXT_CALL])
        rows = {(row[1], row[3]): row[4] for row in done["journal"][1:]}
        self.assertEqual(len(done["journal"]), 5, done["journal"])
        for call in (HEARD_CALL, NEXT_CALL):
            self.assertRegex(rows[call, "PSK Reporter"], "^sent: in a datagram at ")
            self.assertEqual(rows[call, "DX Summit"], "failed: no final outcome when Spotwright "
                             "closed (last known: waiting: request sent, no answer yet)")
        self.assertEqual(done["logbook"], [
            test_logbook.UNREADABLE_SETUP_COMMAND, "TfmEditNewQso busy 1 s",
            "TfmEditNewQso answering again", *test_logbook.SETUP_DIALOG_CLICKS,
            test_logbook.HIDDEN_RIG_CLOSED])
        # After the window has gone the program ends within the same patience, and the close
        # that was interrupted runs nothing again.
        self.assertEqual(process.wait(timeout=15), 0)
        self.assertLess(time.monotonic() - ended, SESSION_END_BUDGET_S)
        self.assertEqual(record.since(mark), done["logbook"])
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "a message box appeared")


if __name__ == "__main__":
    unittest.main()
