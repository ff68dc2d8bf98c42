"""What Spotwright will not spot, end to end under Wine, and one Spotwright per session.

One Spotwright session beside the SSTV stand-in goes through one sequence: junk in the Call
box, the operator's own call, two stations, the first again on the same band, the second on a
new band, and a frequency typed in kilohertz. Every spot counts; the test shows exactly which
DX Summit GETs reach the local HTTP receiver, which reports the PSK Reporter collector decodes
(strictly), and which rows the journal gets, skipped ones with their reason.

A second start finds the first: it ends by itself, with no box, and one window stays, restored
from the taskbar. That first Spotwright starts beside a long journal whose last rows say a
station was spotted to DX Summit minutes ago: the station is not spotted to DX Summit again.

Run from tests/wine under an X display with a Wine prefix of your own:
    SPOTWRIGHT_BIN=<build>/bin python3 -m unittest -v test_spot_checks
"""

import csv
import datetime
import io
import re
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.prefix import wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LB_SPOTS, LOG_CALL, LOG_FREQ, MAIN, spotting_settings

MY_CALL = "DL1ABC"
MY_GRID = "JO31"
JUNK = 'F4"X,Y\u0416'  # a quote, a comma and a Cyrillic letter
JOURNAL = "Spotwright-spots.csv"
HEADER = ["utc", "callsign", "frequency_khz", "destination", "outcome"]
ISO_UTC = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"
FIRST_SPOT_DUE_S = 45  # start-up pauses, the first poll tick and the 15 s send timer, with room
NEXT_SPOT_DUE_S = 20
CB_DX_SUMMIT = 402
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
WS_MINIMIZE = 0x20000000

# Each outcome as a regular expression.
NOT_A_CALL = re.escape("skipped: the Callsign field does not hold a callsign")
OWN_CALL = re.escape(f"skipped: {MY_CALL}/P is your own call (My Call {MY_CALL})")
NO_BAND = re.escape("skipped: 14230 looks like kHz; MMSSTV's Freq box holds MHz")
REPEAT = (r"skipped: K1ABC was spotted on 20m at \d\d:\d\d UTC, less than 30 minutes ago "
          r"\(Repeat minutes in the spotting settings\)")
PSK_SENT = "sent: in a datagram at " + ISO_UTC
PSK_REPEAT = r"skipped: already reported at \d\d:\d\dZ"


def journal_rows(path):
    """The journal read strictly as RFC 4180 CSV in UTF-8, header checked and left out."""
    text = path.read_bytes().decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if rows[0] != HEADER or any(len(row) != len(HEADER) for row in rows) or not text.endswith("\r\n"):
        raise AssertionError(f"a malformed journal: {text!r}")
    return rows[1:]


def spot_request(call, kilohertz):
    return (f"GET /SendSpot.aspx?callSign={MY_CALL}&dxCallSign={call}"
            f"&frequency={kilohertz}&info=SSTV HTTP/1.0")


class SpotChecksTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.web = RecordingHttpServer()
        self.addCleanup(self.web.close)

    def start_programs(self, call, freq, journal=None):
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.folder.file("Spotwright.ini").write_text(spotting_settings(
            MY_CALL, MY_GRID, f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{self.web.port}",
            f"127.0.0.1:{unused_port()}"), encoding="ascii")
        if journal is not None:
            self.folder.file(JOURNAL).write_bytes(journal)
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", call, "--freq", freq])
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        self.spots_label = self.control(LB_SPOTS)
        return process

    def wait_counted(self, count, timeout):
        self.assertEventually(lambda: self.wintool.gettext(self.spots_label) == str(count), timeout,
                              f"the counter did not reach {count}")

    def set_log(self, child, text):
        self.assertTrue(self.wintool.settext_path("TMmsstv", child, text))

    def test_junk_own_call_repeats_and_kilohertz_are_counted_journalled_and_not_sent(self):
        process = self.start_programs(JUNK, "14.230")
        self.wait_counted(1, FIRST_SPOT_DUE_S)
        # (callsign, frequency in MHz or None to leave it)
        for count, (call, freq) in enumerate([(MY_CALL + "/P", None), ("K1ABC", None), ("W1AW", None),
                                              ("K1ABC", None), ("W1AW", "7.171"),
                                              ("N1XYZ", "14230")], start=2):
            if freq is not None:
                self.set_log(LOG_FREQ, freq)
            self.set_log(LOG_CALL, call)
            self.wait_counted(count, NEXT_SPOT_DUE_S)
        self.assertTrue(self.wintool.messagebox("Spotwright")["hwnd"] == 0, "a box came")
        dx_tip = self.wintool.tooltip(self.control(CB_DX_SUMMIT))
        self.assertTrue(dx_tip.endswith("\r\nDX Summit: 3 sent, 4 skipped, 0 failed"), dx_tip)
        self.assertIn("(mark skip)", self.wintool.tooltip(self.spots_label))

        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=20), 0)
        self.assertEqual(self.web.request_lines, [spot_request("K1ABC", "14230"),
                                                  spot_request("W1AW", "14230"),
                                                  spot_request("W1AW", "7171")])
        # The first datagram leaves at once, the rest at the close.
        wait_until(lambda: sum(len(d["senders"]) for d in self.udp.decoded()) >= 3, 10)
        senders = [(s["senderCallsign"], s["frequency"]) for d in self.udp.decoded() for s in d["senders"]]
        self.assertEqual(sorted(senders), [("K1ABC", 14230000), ("W1AW", 7171000), ("W1AW", 14230000)])

        rows = journal_rows(self.folder.file(JOURNAL))
        spot_times = sorted({row[0] for row in rows})
        self.assertEqual(len(spot_times), 7, rows)
        expected = [  # per spot, in order: (callsign, kHz, PSK Reporter outcome, DX Summit outcome)
            (JUNK, "14230", NOT_A_CALL, NOT_A_CALL),
            (MY_CALL + "/P", "14230", OWN_CALL, OWN_CALL),
            ("K1ABC", "14230", PSK_SENT, "sent: HTTP 200"),
            ("W1AW", "14230", PSK_SENT, "sent: HTTP 200"),
            ("K1ABC", "14230", PSK_REPEAT, REPEAT),
            ("W1AW", "7171", PSK_SENT, "sent: HTTP 200"),
            ("N1XYZ", "14230000", NO_BAND, NO_BAND),
        ]
        self.assertEqual(len(rows), 2 * len(expected), rows)
        for spot_time, (call, kilohertz, psk, dx_summit) in zip(spot_times, expected):
            with self.subTest(call=call, kilohertz=kilohertz):
                of_spot = {row[3]: row for row in rows if row[0] == spot_time}
                self.assertEqual(sorted(of_spot), ["DX Summit", "PSK Reporter"], rows)
                for destination, outcome in (("PSK Reporter", psk), ("DX Summit", dx_summit)):
                    row = of_spot[destination]
                    self.assertEqual(row[1:3], [call, kilohertz])
                    self.assertRegex(row[4], "^" + outcome + "$")

    def test_a_second_start_brings_the_first_forward_and_ends_and_the_guard_reads_the_journal(self):
        now = datetime.datetime.now(datetime.timezone.utc)
        stamp = lambda minutes_ago: (now - datetime.timedelta(minutes=minutes_ago)).strftime("%Y-%m-%dT%H:%M:%SZ")
        # Older rows enough to pass the part of the file read at start-up, then the last run's.
        journal = ",".join(HEADER) + "\r\n"
        journal += f"{stamp(600)},G0OLD,14230,DX Summit,sent: HTTP 200\r\n" * 3000
        journal += (f"{stamp(5)},K1ABC,14230.5,DX Summit,sent: HTTP 200\r\n"
                    f"{stamp(4)},K2ABC,14230,DX Summit,skipped: not a callsign\r\n")
        self.assertGreater(len(journal), 100 * 1024)
        first = self.start_programs("K1ABC", "14.230", journal=journal.encode("ascii"))

        # Minimised, then started again: the second ends by itself and shows the first.
        self.wintool.post(self.window, WM_SYSCOMMAND, SC_MINIMIZE)
        self.assertEventually(lambda: self.wintool.info(self.window)["style"] & WS_MINIMIZE, 5,
                              "the window did not minimise")
        second = self.start(self.folder.file("Spotwright.exe"))
        self.assertEqual(second.wait(timeout=20), 0)
        self.assertEventually(lambda: not self.wintool.info(self.window)["style"] & WS_MINIMIZE, 5,
                              "the first window was not restored")
        self.assertEqual([w["hwnd"] for w in self.wintool.windows(MAIN)], [self.window])
        self.assertEqual(len(self.wintool.pids("Spotwright.exe")), 1)
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)

        # K1ABC went to DX Summit 5 minutes ago in the last run: this spot goes to PSK Reporter only.
        self.wait_counted(1, FIRST_SPOT_DUE_S)
        self.wintool.close_window(self.window)
        self.assertEqual(first.wait(timeout=20), 0)
        self.assertEqual(self.web.request_lines, [])
        self.assertTrue(self.udp.wait_for(1, timeout=10), "no datagram reached the collector")
        rows = journal_rows(self.folder.file(JOURNAL))[3002:]
        self.assertEqual(sorted(row[3] for row in rows), ["DX Summit", "PSK Reporter"], rows)
        dx_summit = next(row for row in rows if row[3] == "DX Summit")
        self.assertEqual(dx_summit[1:3], ["K1ABC", "14230"])
        self.assertRegex(dx_summit[4], "^" + REPEAT + "$")
        self.assertIn(f"at {stamp(5)[11:16]} UTC", dx_summit[4])


if __name__ == "__main__":
    unittest.main()
