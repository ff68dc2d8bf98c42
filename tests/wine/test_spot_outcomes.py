"""What became of each spot, end to end: Spotwright beside the SSTV stand-in, reporting to a
PSK Reporter collector (a UDP listener here) and to a DX Summit host of the test's own.

Each destination's outcome shows in its check box's tooltip (read from outside through the
common tooltip control) and, once known, as a line of Spotwright-spots.csv beside the settings
file. A DX Summit host that answers 200 gives "sent: HTTP 200", one that refuses the connection
is tried again ("retrying in 30 s: ...", and at close a row that says how far it got, and that
the spot stays in the outbox for the next start). A PSK Reporter report becomes sent, with the time, once its datagram has
left: the library's first datagram leaves at once, the next only minutes later or when
Spotwright closes, so a second report waits queued until the close. Also: a journal held open
by another program (as a spreadsheet holds it) keeps its rows waiting, with no box, takes them
once it is let go, and at close they go to a file beside it;
[Journal] Enabled=False writes no journal and stays in the settings file as it was; the callsign
field tells how MMSSTV is read while it is not running.
"""

import csv
import io
import re
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import LateServer, RecordingHttpServer, unused_port
from wine_session.prefix import wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import CALLSIGN, LB_SPOTS, LOG_CALL, spotting_settings

MY_CALL = "DL1ABC"
MY_GRID = "JO31"
HEARD_CALL = "F4XYZ/P"
MEGAHERTZ = "14.2305"
KILOHERTZ = "14230.5"

SPOT_DUE_S = 45  # start-up pauses, the first poll tick and the 15 s send timer, with room
LABEL_SPOTS = 106  # "Spots:"
CB_PSK_REPORTER = 401
CB_DX_SUMMIT = 402
JOURNAL = "Spotwright-spots.csv"
HEADER = ["utc", "callsign", "frequency_khz", "destination", "outcome"]
ISO_UTC = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"


def read_journal(path):
    """The journal's rows, read strictly as RFC 4180 CSV in UTF-8 (CRLF line ends)."""
    raw = path.read_bytes()
    text = raw.decode("utf-8")  # fails on anything but UTF-8
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    for row in rows:
        if len(row) != len(HEADER):
            raise AssertionError(f"a journal row without five columns: {row!r} in {text!r}")
    if not text.endswith("\r\n"):
        raise AssertionError(f"the journal does not end with CRLF: {text!r}")
    return rows


class SpotOutcomesTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)

    def start_programs(self, dx_summit_port, heard_call=HEARD_CALL, more_ini=(), with_sstv=True):
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.ini_text = spotting_settings(
            MY_CALL, MY_GRID, f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{dx_summit_port}",
            f"127.0.0.1:{unused_port()}") + "".join(line + "\r\n" for line in more_ini)
        self.folder.file("Spotwright.ini").write_text(self.ini_text, encoding="utf-8")
        if with_sstv:
            self.start_standin(self.folder.file("MMSSTV.EXE"),
                               ["--call", heard_call, "--freq", MEGAHERTZ])
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        if not self.window:
            ended = process.poll()
            box = self.wintool.messagebox("Spotwright")
            self.fail("Spotwright has no window ("
                      + (f"it ended with exit code {ended}" if ended is not None else "it runs")
                      + (f"; a box says {box['text']!r}" if box["hwnd"] else "") + ")")
        return process

    def tip(self, control_id):
        return self.wintool.tooltip(self.control(control_id))

    def wait_counted(self, count, timeout=SPOT_DUE_S):
        label = self.control(LB_SPOTS)
        self.assertEventually(lambda: self.wintool.gettext(label) == str(count), timeout,
                              f"the counter did not reach {count}")

    def wait_tip(self, control_id, pattern, timeout=15):
        """Waits until the control's tooltip matches; returns it."""
        seen = []

        def matching():
            seen[:] = [self.tip(control_id)]
            return seen[0] if seen[0] and re.search(pattern, seen[0]) else None
        if not wait_until(matching, timeout):
            self.fail(f"tooltip of {control_id} never matched {pattern!r} (it reads {seen!r})")
        return seen[0]

    def assert_tip_shown(self, control_id, expected, timeout=10):
        """Puts the mouse on the control and waits for a visible tooltip window of Spotwright
        that shows `expected`."""
        self.wintool.hover(self.control(control_id))
        pid = self.wintool.pid("Spotwright.exe")
        shown = []

        def showing():
            shown[:] = [w["text"] for w in self.wintool.windows("tooltips_class32")
                        if w["visible"] and w["pid"] == pid]
            return expected in shown
        if not wait_until(showing, timeout):
            self.fail(f"over control {control_id} no tooltip showed {expected!r} (shown: {shown!r})")

    def heard_in_datagrams(self):
        return [s["senderCallsign"] for d in self.udp.decoded() for s in d["senders"]]

    def close_spotwright(self, process):
        self.wintool.close_window(self.window)
        process.wait(timeout=20)

    # -- The tests ----------------------------------------------------------------------------

    def test_answering_host_gives_sent_and_the_report_becomes_sent_when_its_datagram_leaves(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        spotwright = self.start_programs(http_server.port)

        # Before any spot: the caption first, then what there is to tell.
        self.assertEqual(self.tip(CB_DX_SUMMIT),
                         "Send spot to DX Summit\r\nNo spot yet.\r\nDX Summit: 0 sent, 0 failed")
        spots_tip = self.tip(LABEL_SPOTS)
        self.assertIn("the number of spots made since Spotwright started", spots_tip)
        self.assertEqual(self.tip(LB_SPOTS), spots_tip)
        self.assertIsNone(self.tip_of_callsign(), "MMSSTV runs: the callsign field has no tip")

        self.wait_counted(1)
        dx_tip = self.wait_tip(CB_DX_SUMMIT, r"Outcome: sent: HTTP 200")
        self.assertRegex(dx_tip, r"^Send spot to DX Summit\r\nLast spot: F4XYZ/P on 14230\.5 kHz "
                                 r"at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC\r\nOutcome: sent: HTTP 200"
                                 r"\r\nDX Summit: 1 sent, 0 failed$")
        # The library's first datagram leaves at once; the report is then sent.
        psk_tip = self.wait_tip(CB_PSK_REPORTER, r"Outcome: sent: in a datagram at " + ISO_UTC)
        self.assertEqual(self.heard_in_datagrams(), [HEARD_CALL])
        self.assertTrue(psk_tip.startswith("Send spot to PSKReporter\r\nLast spot: F4XYZ/P"), psk_tip)
        self.assertTrue(psk_tip.endswith("\r\nPSK Reporter: 1 sent, 0 failed"), psk_tip)
        self.assertIn("Last spot: taken by every ticked destination (mark OK).", self.tip(LB_SPOTS))
        # The tips appear under the mouse, on a label as on a check box.
        self.assert_tip_shown(CB_DX_SUMMIT, dx_tip)
        self.assert_tip_shown(LABEL_SPOTS, self.tip(LABEL_SPOTS))

        journal = self.folder.file(JOURNAL)
        rows = read_journal(journal)
        self.assertEqual(rows[0], HEADER)
        self.assertRegex(rows[1][0], "^" + ISO_UTC + "$")
        by_destination = {row[3]: row for row in rows[1:]}
        self.assertEqual(len(rows), 3, rows)
        self.assertEqual(by_destination["DX Summit"], [rows[1][0], HEARD_CALL, KILOHERTZ,
                                                       "DX Summit", "sent: HTTP 200"])
        self.assertEqual(by_destination["PSK Reporter"][:4],
                         [rows[1][0], HEARD_CALL, KILOHERTZ, "PSK Reporter"])
        self.assertRegex(by_destination["PSK Reporter"][4], "^sent: in a datagram at " + ISO_UTC + "$")

        # The next datagram may leave only minutes later: a second station's report waits in
        # the queue, open, and is not journalled yet.
        self.wintool.settext_path("TMmsstv", LOG_CALL, "G0ABC")
        self.wait_counted(2, timeout=30)
        self.wait_tip(CB_DX_SUMMIT, r"DX Summit: 2 sent, 0 failed")
        psk_tip = self.wait_tip(CB_PSK_REPORTER, r"Outcome: waiting: queued for the next datagram")
        self.assertTrue(psk_tip.endswith("\r\nPSK Reporter: 1 sent, 0 failed, 1 waiting"), psk_tip)
        self.assertIn("Last spot: waiting for an answer (mark ...).", self.tip(LB_SPOTS))
        self.assertEqual(self.heard_in_datagrams(), [HEARD_CALL])
        self.assertEqual([row[1:4] for row in read_journal(journal)[3:]],
                         [["G0ABC", KILOHERTZ, "DX Summit"]])

        # Closing stops the library, which sends its last datagram; the report is then sent.
        self.close_spotwright(spotwright)
        self.assertTrue(self.udp.wait_for(2, timeout=15), "no second datagram reached the collector")
        self.assertEqual(self.heard_in_datagrams(), [HEARD_CALL, "G0ABC"])
        rows = read_journal(journal)
        self.assertEqual(len(rows), 5, rows)
        self.assertEqual(rows[4][1:4], ["G0ABC", KILOHERTZ, "PSK Reporter"])
        self.assertRegex(rows[4][4], "^sent: in a datagram at " + ISO_UTC + "$")

    # A hostile callsign (not spotted, but journalled in its column) is in test_spot_checks.
    def test_refusing_host_is_tried_again_and_the_close_tells_how_far_it_got(self):
        spotwright = self.start_programs(unused_port())
        self.wait_counted(1)
        dx_tip = self.wait_tip(CB_DX_SUMMIT, r"Outcome: retrying in ")
        self.assertTrue(dx_tip.startswith("Send spot to DX Summit\r\nLast spot: " + HEARD_CALL), dx_tip)
        self.assertIn("\r\nOutcome: retrying in 30 s: could not connect (refused or unreachable)\r\n",
                      dx_tip)
        self.assertTrue(dx_tip.endswith("\r\nDX Summit: 0 sent, 0 failed, 1 retrying"), dx_tip)
        self.assertIn("(mark ...)", self.tip(LABEL_SPOTS))

        self.close_spotwright(spotwright)
        rows = read_journal(self.folder.file(JOURNAL))
        by_destination = {row[3]: row for row in rows[1:]}
        self.assertEqual(sorted(by_destination), ["DX Summit", "PSK Reporter"], rows)
        self.assertEqual(by_destination["DX Summit"][1:],
                         [HEARD_CALL, KILOHERTZ, "DX Summit",
                          "failed: no final outcome when Spotwright closed (last known: retrying "
                          "in 30 s: could not connect (refused or unreachable)); kept in the "
                          "outbox for the next start"])
        self.assertEqual(by_destination["PSK Reporter"][1], HEARD_CALL)
        self.assertRegex(by_destination["PSK Reporter"][4], r"^(sent|held|refused|failed): ")

    def test_host_answering_after_the_close_leaves_the_journal_whole(self):
        late = LateServer()
        self.addCleanup(late.close)
        spotwright = self.start_programs(late.port)
        self.wait_counted(1)
        self.wait_tip(CB_DX_SUMMIT, r"Outcome: waiting: request sent, no answer yet")

        # The close waits a little for the answer, then writes the journal and ends; the host
        # answers while Spotwright is still ending.
        self.wintool.close_window(self.window)
        journal = self.folder.file(JOURNAL)
        self.assertTrue(wait_until(lambda: len(read_journal(journal)) == 3
                                   if journal.exists() else False, 10),
                        "the close wrote no line for each destination")
        late.release()
        spotwright.wait(timeout=20)
        self.assertTrue(wait_until(lambda: late.answered, 5), "the host never answered")

        rows = read_journal(journal)
        self.assertEqual(len(rows), 3, rows)
        dx_rows = [row for row in rows[1:] if row[3] == "DX Summit"]
        self.assertEqual(len(dx_rows), 1, rows)
        self.assertEqual(dx_rows[0][4], "failed: no final outcome when Spotwright closed "
                                        "(last known: waiting: request sent, no answer yet)")

    def test_a_journal_held_open_keeps_its_rows_in_order_and_never_shows_a_box(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        spotwright = self.start_programs(http_server.port)
        journal = self.folder.file(JOURNAL)
        # Held by a Windows program of the same prefix, with no sharing, as a spreadsheet does.
        held = self.folder.win(JOURNAL)
        self.wintool.run("hold-file", held)
        self.addCleanup(self.wintool.run, "release-file", held)
        waiting = r"{} journal rows waiting: Spotwright-spots\.csv is held by another program"

        # Two spots while it is held: spotting goes on, the rows wait and the tips say so.
        self.wait_counted(1)
        self.wait_tip(CB_DX_SUMMIT, waiting.format(2))
        self.wintool.settext_path("TMmsstv", LOG_CALL, "G0ABC")
        self.wait_counted(2, timeout=30)
        self.assertEqual(http_server.wait_for(2, 10)[1].split("&")[1], "dxCallSign=G0ABC")
        self.wait_tip(CB_DX_SUMMIT, waiting.format(3))
        self.assertRegex(self.tip(LB_SPOTS), waiting.format(3) + r" \(mark CSV!\)")
        self.assertEqual(journal.read_bytes(), b"", "a row got into the held file")
        self.assertFalse(self.wintool.messagebox("Spotwright")["hwnd"], "a box appeared")

        # Let go: the next try (every 30 s) appends them, each once, in the order they came.
        self.wintool.run("release-file", held)
        self.assertTrue(wait_until(
                            lambda: journal.read_bytes() and len(read_journal(journal)) == 4, 40),
                        f"the waiting rows never reached the journal: {journal.read_bytes()!r}")
        rows = read_journal(journal)
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(sorted(row[1:4] for row in rows[1:3]),
                         [[HEARD_CALL, KILOHERTZ, "DX Summit"], [HEARD_CALL, KILOHERTZ, "PSK Reporter"]])
        self.assertEqual(rows[3][1:], ["G0ABC", KILOHERTZ, "DX Summit", "sent: HTTP 200"])
        self.wait_tip(CB_DX_SUMMIT, r"^Send spot to DX Summit\r\nLast spot: G0ABC")
        self.assertNotIn("journal rows waiting", self.tip(CB_DX_SUMMIT))

        # Held again as Spotwright closes: the last row (the report the library sends as it
        # stops) goes to a new file beside the journal, with the header, and no box comes.
        self.wintool.run("hold-file", held)
        self.close_spotwright(spotwright)
        self.wintool.run("release-file", held)
        self.assertEqual(read_journal(journal), rows)
        beside = sorted(journal.parent.glob("Spotwright-spots-unwritten-*.csv"))
        self.assertEqual(len(beside), 1, beside)
        self.assertRegex(beside[0].name, r"^Spotwright-spots-unwritten-\d{8}T\d{6}Z\.csv$")
        unwritten = read_journal(beside[0])
        self.assertEqual(unwritten[0], HEADER)
        self.assertEqual([row[1:4] for row in unwritten[1:]], [["G0ABC", KILOHERTZ, "PSK Reporter"]])
        self.assertFalse(self.wintool.messagebox("Spotwright")["hwnd"], "a box at close")

    def test_journal_switched_off_writes_nothing_and_the_switch_stays(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        spotwright = self.start_programs(http_server.port, more_ini=("[Journal]", "Enabled=False"))
        self.wait_counted(1)
        self.wait_tip(CB_DX_SUMMIT, r"Outcome: sent: HTTP 200")
        self.close_spotwright(spotwright)
        self.assertFalse(self.folder.file(JOURNAL).exists(), "a journal was written")
        saved = self.folder.file("Spotwright.ini").read_bytes()
        text = saved.decode("utf-16") if saved.startswith(b"\xff\xfe") else saved.decode("utf-8")
        self.assertIn("[Journal]\r\nEnabled=False", text)

    def test_callsign_field_tells_how_to_start_mmsstv_when_it_was_not_running(self):
        spotwright = self.start_programs(unused_port(), with_sstv=False)
        expected = ("MMSSTV is not running: Spotwright reads it as soon as its window appears. "
                    "Start it, or pick MMSSTV.EXE with the \u2026 button to start it from there.")
        self.assertEventually(lambda: self.tip_of_callsign() == expected, 20,
                              f"the callsign field's tip reads {self.tip_of_callsign()!r}")
        self.close_spotwright(spotwright)

    def tip_of_callsign(self):
        return self.wintool.tooltip(CALLSIGN)


if __name__ == "__main__":
    unittest.main()
