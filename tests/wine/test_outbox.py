"""The outbox, end to end: Spotwright-outbox.csv beside the journal keeps each report until its
outcome is final, so that a report still waiting when Spotwright is killed goes out at the next
start.

Spotwright spots a station to a PSK Reporter collector whose name does not resolve, and is killed
(TerminateProcess) while the report waits for it. Started again with the collector reachable
(the test's UDP listener on 127.0.0.1), it hands the report over again: it arrives once, read by
the strict IPFIX reader, with the time it was heard as its flowStartSeconds, and its journal row
says it was handed over again. An entry too old to report (a PSK Reporter report heard two hours
ago, a DX Summit spot twenty minutes old), or one the checks hold back as they are set now (no
callsign, another My Call, no band), or dated 2099, or a line that cannot be read, gets one row
and is never sent, however often Spotwright starts.
"""

import calendar
import csv
import io
import re
import time
import unittest

from support.wine_test_case import WineTestCase
from test_spot_outcomes import (CB_PSK_REPORTER, HEARD_CALL, ISO_UTC, JOURNAL, KILOHERTZ,
                                MEGAHERTZ, MY_CALL, MY_GRID, SPOT_DUE_S, read_journal)
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import spotting_settings

OUTBOX = "Spotwright-outbox.csv"
OUTBOX_HEADER = ["id", "destination", "state", "heard_utc", "first_due_utc", "callsign",
                 "frequency_hz", "frequency_khz", "my_call", "my_grid", "note"]
HANDED_OVER_AGAIN = " (handed over again after Spotwright stopped)"
TOO_OLD = "failed: not sent before Spotwright stopped; too old to report now"


def read_outbox(path):
    """The outbox's entries as dicts, read strictly as RFC 4180 CSV in UTF-8."""
    text = path.read_bytes().decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if rows[0] != OUTBOX_HEADER:
        raise AssertionError(f"the outbox's header is {rows[0]!r}")
    if not text.endswith("\r\n"):
        raise AssertionError(f"the outbox does not end with CRLF: {text!r}")
    return [dict(zip(OUTBOX_HEADER, row, strict=True)) for row in rows[1:]]


def iso_utc(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


def unix_of(iso):
    return calendar.timegm(time.strptime(iso, "%Y-%m-%dT%H:%M:%SZ"))


class OutboxTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")

    def write_settings(self, report_host, dx_summit_host, dx_summit_ticked=True):
        text = spotting_settings(MY_CALL, MY_GRID, report_host, dx_summit_host,
                                 f"127.0.0.1:{unused_port()}")
        if not dx_summit_ticked:
            text = text.replace("cbDXSummit_Checked=True", "cbDXSummit_Checked=False")
        self.folder.file("Spotwright.ini").write_text(text, encoding="utf-8")

    def start_spotwright(self):
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return process

    def psk_tip(self):
        return self.wintool.tooltip(self.control(CB_PSK_REPORTER))

    def journal_rows(self):
        journal = self.folder.file(JOURNAL)
        return read_journal(journal)[1:] if journal.exists() and journal.read_bytes() else []

    def close_spotwright(self, process):
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=20), 0)

    def test_a_report_left_by_a_kill_arrives_once_at_the_next_start_with_its_time_heard(self):
        self.write_settings("no-such-host.invalid", f"127.0.0.1:{unused_port()}",
                            dx_summit_ticked=False)
        self.start_standin(self.folder.file("MMSSTV.EXE"),
                           ["--call", HEARD_CALL, "--freq", MEGAHERTZ])
        process = self.start_spotwright()
        self.assertEventually(lambda: "Outcome: failed: collector name not resolved, will retry"
                              in self.psk_tip(), SPOT_DUE_S + 30,
                              "the report is not waiting for the collector")
        entries = read_outbox(self.folder.file(OUTBOX))
        self.assertEqual(len(entries), 1, entries)
        entry = entries[0]
        self.assertEqual([entry[key] for key in ("destination", "state", "callsign", "frequency_hz",
                                                 "frequency_khz", "my_call", "my_grid", "note")],
                         ["PSK Reporter", "to send", HEARD_CALL, "14230500", KILOHERTZ, MY_CALL,
                          MY_GRID, ""])
        heard_at = unix_of(entry["heard_utc"])

        # Killed as a crash kills it: no close, no row.
        self.wintool.kill(self.wintool.pid("Spotwright.exe"))
        process.wait(timeout=20)
        self.wintool.kill_image("MMSSTV.EXE")  # no new spot at the next start
        self.assertEqual(self.journal_rows(), [])
        self.assertEqual(read_outbox(self.folder.file(OUTBOX)), entries)
        time.sleep(max(0.0, heard_at + 5 - time.time()))

        self.write_settings(f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{unused_port()}",
                            dx_summit_ticked=False)
        restarted_at = time.time()
        process = self.start_spotwright()
        self.assertEqual(len(self.udp.wait_for(1, 30)), 1, "the report did not arrive")
        decoded = self.udp.decoded()  # strict: raises on anything RFC 7011 does not allow
        senders = [sender for datagram in decoded for sender in datagram["senders"]]
        self.assertEqual([(s["senderCallsign"], s["frequency"], s["mode"]) for s in senders],
                         [(HEARD_CALL, 14230500, "SSTV")])
        self.assertEqual(senders[0]["flowStartSeconds"], heard_at)
        self.assertLess(heard_at, restarted_at - 4)
        self.assertEqual(decoded[0]["receivers"][0]["receiverCallsign"], MY_CALL)

        self.assertEventually(lambda: self.journal_rows(), 15, "no journal row")
        rows = self.journal_rows()
        self.assertEqual(len(rows), 1, rows)
        self.assertEqual(rows[0][:4], [entry["heard_utc"], HEARD_CALL, KILOHERTZ, "PSK Reporter"])
        self.assertRegex(rows[0][4],
                         "^sent: in a datagram at " + ISO_UTC + re.escape(HANDED_OVER_AGAIN) + "$")
        self.assertEqual(read_outbox(self.folder.file(OUTBOX)), [])

        self.close_spotwright(process)
        self.assertEqual(len(self.udp.wait_for(2, 3)), 1, "the report went out twice")
        self.assertEqual(len(self.journal_rows()), 1)

    def test_entries_too_old_or_tampered_with_are_journalled_once_and_never_sent(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        self.write_settings(f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{http_server.port}")
        now = int(time.time())
        psk_heard = iso_utc(now - 2 * 3600)
        dx_heard = iso_utc(now - 20 * 60)
        fresh = iso_utc(now - 60)
        future = "2099-01-01T00:00:00Z"
        self.folder.file(OUTBOX).write_bytes((
            ",".join(OUTBOX_HEADER) + "\r\n" +
            f"4,PSK Reporter,to send,{psk_heard},{psk_heard},G0ABC,14230000,14230,DL1ABC,JO31,\r\n"
            f"5,DX Summit,to send,{dx_heard},{dx_heard},F4XYZ/P,14230500,14230.5,DL1ABC,JO31,\r\n"
            # What a tampered file, or checks and My Call changed between runs, may hold.
            f"6,DX Summit,to send,{fresh},{fresh},TEST,14230000,14230,DL1ABC,JO31,\r\n"
            f"7,DX Summit,to send,{fresh},{fresh},K1ABC,14230000,14230,W1AW,FN31,\r\n"
            f"8,PSK Reporter,to send,{fresh},{fresh},K1ABC,99999999000,99999999,DL1ABC,JO31,\r\n"
            f"9,DX Summit,to send,{future},{future},K1ABC,14230000,14230,DL1ABC,JO31,\r\n"
            f'10,DX Summit,"to send,{fresh},{fresh},K2ABC,14230000,14230,DL1ABC,JO31,\r\n'
        ).encode("utf-8"))

        for start in range(2):
            process = self.start_spotwright()
            if start == 0:
                self.assertEventually(lambda: len(self.journal_rows()) == 7, 15,
                                      f"the entries were not journalled: {self.journal_rows()}")
            time.sleep(3)
            self.close_spotwright(process)

        rows = self.journal_rows()
        self.assertEqual(len(rows), 7, rows)
        # The line that could not be read first, then the entries in their order.
        self.assertRegex(rows[0][4], "^failed: line 8 of Spotwright-outbox.csv could not be read")
        self.assertEqual(rows[1:3], [
            [psk_heard, "G0ABC", "14230", "PSK Reporter", TOO_OLD],
            [dx_heard, HEARD_CALL, KILOHERTZ, "DX Summit", TOO_OLD]])
        self.assertEqual([row[4].split(":")[0] for row in rows[3:7]],
                         ["skipped", "skipped", "skipped", "failed"])
        self.assertIn("made under My Call W1AW", rows[4][4])
        self.assertIn("is later than now", rows[6][4])
        self.assertNotEqual(rows[6][0], future)
        self.assertEqual(self.udp.datagrams(), [])
        self.assertEqual(http_server.request_lines, [])
        self.assertEqual(read_outbox(self.folder.file(OUTBOX)), [])


if __name__ == "__main__":
    unittest.main()
