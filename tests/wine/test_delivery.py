"""What Spotwright does when a DX Summit spot does not get through at the first try, end to end:
Spotwright beside the SSTV stand-in, spotting to a DX Summit host of the test's own.

A host that refuses connections when the spot falls due and comes back 40 s later gets the spot
once, on its third try (after 30 s and 60 s more), and the row says so; the same station a few
minutes later is then a repeat. A journal whose last try for a station could not connect does not
make the station a repeat at the next start. A host that answers with a redirect is not followed:
the spot is refused, and the address it pointed at gets nothing.
"""

import datetime
import time
import unittest

from support.wine_test_case import WineTestCase
from test_spot_outcomes import (CB_DX_SUMMIT, HEARD_CALL, JOURNAL, KILOHERTZ, MEGAHERTZ, MY_CALL,
                                MY_GRID, SPOT_DUE_S, read_journal)
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.prefix import wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LB_SPOTS, LOG_CALL, spotting_settings

OTHER_CALL = "G0ABC"


class DxSummitSpottingCase(WineTestCase):
    """Spotwright beside the SSTV stand-in, with a local PSK Reporter collector, spotting to a
    DX Summit host the test names."""

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")

    def start_spotting_to(self, dx_summit_host, journal_rows=()):
        self.folder.file("Spotwright.ini").write_text(spotting_settings(
            MY_CALL, MY_GRID, f"127.0.0.1:{self.udp.port}", dx_summit_host,
            f"127.0.0.1:{unused_port()}"), encoding="utf-8")
        if journal_rows:
            self.folder.file(JOURNAL).write_bytes(
                ("utc,callsign,frequency_khz,destination,outcome\r\n" +
                 "".join(row + "\r\n" for row in journal_rows)).encode("utf-8"))
        self.start_standin(self.folder.file("MMSSTV.EXE"),
                           ["--call", HEARD_CALL, "--freq", MEGAHERTZ])
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return process

    def dx_tip(self):
        return self.wintool.tooltip(self.control(CB_DX_SUMMIT))

    def close_spotwright(self, process):
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=20), 0)

    def dx_rows(self):
        return [row for row in read_journal(self.folder.file(JOURNAL))[1:] if row[3] == "DX Summit"]


class DeliveryTest(DxSummitSpottingCase):

    def start_programs(self, dx_summit_port, journal_rows=()):
        return self.start_spotting_to(f"127.0.0.1:{dx_summit_port}", journal_rows)

    def counted(self):
        return self.wintool.gettext(self.control(LB_SPOTS))

    def test_a_host_back_after_an_outage_gets_the_spot_once_and_the_station_is_then_a_repeat(self):
        port = unused_port()
        process = self.start_programs(port)
        self.assertEventually(lambda: "Outcome: retrying in 30 s: could not connect" in self.dx_tip(),
                              SPOT_DUE_S, "the refused spot is not waiting for its next try")
        refused_at = time.monotonic()
        self.assertIn("DX Summit: 0 sent, 0 failed, 1 retrying", self.dx_tip())
        # The host comes back 40 s after the first try: the try after 30 s still finds it down.
        time.sleep(max(0.0, 40 - (time.monotonic() - refused_at)))
        host = RecordingHttpServer(port=port)
        self.addCleanup(host.close)
        self.assertEqual(len(host.wait_for(1, 90)), 1, "the spot did not reach the host that came back")
        self.assertEventually(lambda: "Outcome: sent: HTTP 200 (3rd try)" in self.dx_tip(), 15)

        # The same station again a little later: a repeat, not sent.
        self.wintool.settext_path("TMmsstv", LOG_CALL, OTHER_CALL)
        self.assertEventually(lambda: self.counted() == "2", 30)
        self.wintool.settext_path("TMmsstv", LOG_CALL, HEARD_CALL)
        self.assertEventually(lambda: self.counted() == "3", 30)
        self.assertEventually(lambda: "was spotted on 20m" in self.dx_tip(), 10)
        self.close_spotwright(process)

        # The host got the first station once and the other station once; nothing more.
        requests = host.wait_for(3, 2)
        self.assertEqual(len(requests), 2, requests)
        self.assertIn(f"dxCallSign={HEARD_CALL}&", requests[0])
        self.assertIn(f"dxCallSign={OTHER_CALL}&", requests[1])
        self.assertEqual([row[1:] for row in self.dx_rows()][:2], [
            [HEARD_CALL, KILOHERTZ, "DX Summit", "sent: HTTP 200 (3rd try)"],
            [OTHER_CALL, KILOHERTZ, "DX Summit", "sent: HTTP 200"]])
        self.assertRegex(self.dx_rows()[2][4], "^skipped: F4XYZ/P was spotted on 20m at ")

    def test_a_journal_whose_last_try_could_not_connect_makes_no_repeat(self):
        host = RecordingHttpServer()
        self.addCleanup(host.close)
        ten_minutes_ago = (datetime.datetime.now(datetime.timezone.utc) -
                           datetime.timedelta(minutes=10)).strftime("%Y-%m-%dT%H:%M:%SZ")
        process = self.start_programs(host.port, [
            f"{ten_minutes_ago},{HEARD_CALL},{KILOHERTZ},DX Summit,"
            '"failed: could not connect (refused or unreachable); gave up after 10 min, 5 tries"'])
        self.assertEqual(len(host.wait_for(1, SPOT_DUE_S + 15)), 1,
                         "the station was taken for a repeat")
        self.close_spotwright(process)
        self.assertEqual(self.dx_rows()[-1][4], "sent: HTTP 200")

    def test_a_redirect_is_not_followed(self):
        elsewhere = RecordingHttpServer()
        self.addCleanup(elsewhere.close)
        bouncing = RecordingHttpServer(status=302,
                                       location=f"http://127.0.0.1:{elsewhere.port}/SendSpot")
        self.addCleanup(bouncing.close)
        process = self.start_programs(bouncing.port)
        self.assertEqual(len(bouncing.wait_for(1, SPOT_DUE_S + 15)), 1)
        self.assertTrue(wait_until(lambda: "Outcome: refused: HTTP 302" in self.dx_tip(), 15),
                        self.dx_tip())
        time.sleep(2)
        self.assertEqual(elsewhere.request_lines, [], "the redirect was followed")
        self.close_spotwright(process)
        self.assertEqual(self.dx_rows()[-1][4], "refused: HTTP 302 (redirect not followed)")
        self.assertEqual(len(bouncing.request_lines), 1, "the refused spot was tried again")


if __name__ == "__main__":
    unittest.main()
