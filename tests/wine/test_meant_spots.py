"""Only the spot the operator meant goes out, end to end under Wine beside the SSTV stand-in and
local receivers (PSK Reporter's collector decoded strictly, DX Summit's GETs recorded).

One Spotwright session, started before MMSSTV: the stand-in started 20 s later is read and
spotted; a callsign typed into its Call box a letter every 4 s is spotted once, whole, with the
comment the settings give it ("SSTV {RST}" goes as "SSTV 595"); Esc (Don't spot) stops a waiting
spot, which sends nothing and is journalled "skipped: by the operator"; Ctrl+Enter (Spot now)
sends one at once; a frequency typed in kHz is skipped saying so, and spotted once when corrected
to MHz while the callsign stands.

A second session: a My Call that is no callsign sends nothing anywhere and its field says why;
corrected, the next spot goes; its DX Summit spot, refused by a dead host, waits for its next try,
and goes to the host corrected in the spotting settings meanwhile. Spotwright is then started
again beside the same station: PSK Reporter does not get the station a second time.

Run from tests/wine under an X display with a Wine prefix of your own:
    SPOTWRIGHT_BIN=<build>/bin python3 -m unittest -v test_meant_spots
"""

import csv
import io
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.prefix import wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import CALLSIGN, LB_SPOTS, LOG_CALL, LOG_FREQ, MAIN, spotting_settings
from wine_session.wintool import walk

MY_GRID = "JO31"
JOURNAL = "Spotwright-spots.csv"
ED_MY_CALL = 201
SETTINGS = "SpotwrightSpottingSettings"
DX_SUMMIT_HOST_EDIT = 224  # the dialog's DX Summit field
SPOT_DUE_S = 45  # start-up pauses, the first poll tick and the 15 s countdown, with room
NEXT_SPOT_DUE_S = 25
RETRY_DUE_S = 30 + 25  # a spot that could not connect is tried again after 30 s


def journal_rows(path):
    """The journal's rows, read strictly as RFC 4180 CSV, the header left out."""
    text = path.read_bytes().decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))[1:]


def reported(udp):
    """(callsign, hertz) of every report the collector decoded."""
    return [(s["senderCallsign"], s["frequency"]) for d in udp.decoded() for s in d["senders"]]


class MeantSpotsTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.web = RecordingHttpServer()
        self.addCleanup(self.web.close)

    def make_folder(self, my_call, dx_summit_port, *spotting):
        """Spotwright's folder, with the stand-in beside it and its settings."""
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        text = spotting_settings(my_call, MY_GRID, f"127.0.0.1:{self.udp.port}",
                                 f"127.0.0.1:{dx_summit_port}", f"127.0.0.1:{unused_port()}")
        if spotting:
            text += "\r\n".join(["[Spotting]", *spotting, ""])
        self.folder.file("Spotwright.ini").write_text(text, encoding="ascii")

    def start_spotwright(self):
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        self.count = self.control(LB_SPOTS)
        return process

    def set_log(self, child, text):
        self.assertTrue(self.wintool.settext_path("TMmsstv", child, text))

    def counted(self):
        return int(self.wintool.gettext(self.count))

    def wait_counted(self, count, timeout):
        self.assertEventually(lambda: self.counted() == count, timeout,
                              f"the counter did not reach {count}")

    def wait_countdown(self, call):
        """Until the tip on the count names the spot waiting for `call`."""
        self.assertEventually(lambda: f"s: {call} on " in self.wintool.tooltip(self.count), 10,
                              f"no countdown for {call}")

    def close(self, process):
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=30), 0)

    def dx_calls(self):
        return [line.split("dxCallSign=")[1].split("&")[0] for line in self.web.request_lines]

    def test_a_late_mmsstv_a_call_typed_letter_by_letter_dont_spot_spot_now_and_khz_corrected(self):
        self.make_folder("DL1ABC", self.web.port, "Comment=SSTV {RST}")
        process = self.start_spotwright()
        started = time.monotonic()
        self.assertEventually(
            lambda: "as soon as its window appears" in (self.wintool.tooltip(CALLSIGN) or ""), 15,
            "the callsign field does not say MMSSTV is looked for")
        time.sleep(max(0.0, 20 - (time.monotonic() - started)))
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--freq", "14.230", "--rst", "595"])

        # A letter every 4 s: nothing goes until the whole call has stood 5 s, then one spot.
        for letters in ("K", "K1", "K1A", "K1AB", "K1ABC"):
            self.set_log(LOG_CALL, letters)
            if letters == "K":
                self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "K", 10,
                                      "the MMSSTV started 20 s later is not read")
            time.sleep(4)
        self.wait_counted(1, NEXT_SPOT_DUE_S)
        # Counted as the request is handed on; it reaches the host a moment later.
        self.assertEqual(self.web.wait_for(1, 10),
                         ["GET /SendSpot.aspx?callSign=DL1ABC&dxCallSign=K1ABC&frequency=14230"
                          "&info=SSTV%20595 HTTP/1.0"])

        # Don't spot: the waiting spot is stopped, journalled, not counted.
        self.set_log(LOG_CALL, "W1AW")
        self.wait_countdown("W1AW")
        self.assertIn("to PSK Reporter and DX Summit", self.wintool.tooltip(self.count))
        self.wintool.keys(MAIN, "escape")
        self.assertEventually(lambda: "Spot in" not in self.wintool.tooltip(self.count), 5,
                              "Esc did not stop the waiting spot")

        # Spot now: at once, long before the 15 s.
        self.set_log(LOG_CALL, "N1XYZ")
        self.wait_countdown("N1XYZ")
        asked = time.monotonic()
        self.wintool.keys(MAIN, "ctrl+enter")
        self.wait_counted(2, 5)
        self.assertLess(time.monotonic() - asked, 5)

        # A frequency in kHz: skipped saying so; once it holds MHz, the standing call is spotted.
        self.set_log(LOG_FREQ, "14230")
        self.set_log(LOG_CALL, "G4ABC")
        self.wait_counted(3, NEXT_SPOT_DUE_S)
        time.sleep(3)  # the same kHz text is not tried again
        self.assertEqual(self.counted(), 3)
        self.set_log(LOG_FREQ, "14.230")
        self.wait_counted(4, 10)
        time.sleep(3)
        self.assertEqual(self.counted(), 4)
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0, "a box came")
        self.close(process)

        self.assertEqual(self.dx_calls(), ["K1ABC", "N1XYZ", "G4ABC"])
        self.assertTrue(wait_until(lambda: len(reported(self.udp)) >= 3, 10))
        self.assertEqual(sorted(reported(self.udp)),
                         [("G4ABC", 14230000), ("K1ABC", 14230000), ("N1XYZ", 14230000)])
        rows = [(row[1], row[2], row[3], row[4]) for row in journal_rows(self.folder.file(JOURNAL))]
        stopped = [row for row in rows if row[0] == "W1AW"]
        self.assertEqual(sorted(stopped), [("W1AW", "14230", "DX Summit", "skipped: by the operator"),
                                           ("W1AW", "14230", "PSK Reporter", "skipped: by the operator")])
        khz = "skipped: 14230 looks like kHz; MMSSTV's Freq box holds MHz"
        self.assertEqual(sorted(row for row in rows if row[3] == khz),
                         [("G4ABC", "14230000", "DX Summit", khz), ("G4ABC", "14230000", "PSK Reporter", khz)])
        self.assertFalse(any(row[0] in ("K", "K1", "K1A", "K1AB") for row in rows), rows)

    def dialog_control(self, control_id):
        for node, _depth in walk(self.wintool.tree(SETTINGS)):
            if node["id"] == control_id and node["class"].lower() != SETTINGS.lower():
                return node["hwnd"]
        self.fail(f"no control {control_id} in the settings dialog")

    def test_a_wrong_my_call_a_host_corrected_while_retrying_and_a_restart_two_minutes_later(self):
        self.make_folder("DLOSWT", unused_port())
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--freq", "14.230", "--call", "K1ABC"])
        process = self.start_spotwright()
        my_call = self.control(ED_MY_CALL)
        self.assertIn("My Call DLOSWT is not a callsign (the letter O where a zero belongs?)",
                      self.wintool.tooltip(my_call) or "")
        self.wait_counted(1, SPOT_DUE_S)
        time.sleep(1)
        self.assertEqual(self.udp.datagrams(), [])

        # Corrected where it is typed: the field's tip goes, and the next station goes out.
        self.assertTrue(self.wintool.settext(my_call, "DL0SWT"))
        self.assertEventually(lambda: not self.wintool.tooltip(my_call), 5,
                              "the corrected My Call still says it is wrong")
        self.set_log(LOG_CALL, "W1AW")
        self.wait_counted(2, NEXT_SPOT_DUE_S)
        self.assertTrue(self.udp.wait_for(1, timeout=10), "no datagram reached the collector")
        # The dead host refused it; the host is corrected before its next try.
        self.wintool.keys(MAIN, "ctrl+comma")
        self.assertTrue(self.wintool.wait_window(SETTINGS, 10000), "no settings dialog")
        self.assertTrue(self.wintool.settext(self.dialog_control(DX_SUMMIT_HOST_EDIT),
                                             f"127.0.0.1:{self.web.port}"))
        self.wintool.click(SETTINGS + "/Button:OK")
        self.assertTrue(self.wintool.wait_gone(SETTINGS, 5000), "OK did not close the dialog")
        self.assertTrue(self.web.wait_for(1, RETRY_DUE_S), "the retry did not reach the new host")
        self.assertEqual(self.dx_calls(), ["W1AW"])
        self.close(process)

        # Started again at once, well within 2 minutes, beside the same station.
        process = self.start_spotwright()
        self.wait_counted(1, SPOT_DUE_S)
        self.close(process)
        time.sleep(1)
        self.assertEqual([call for call, _ in reported(self.udp)], ["W1AW"])
        self.assertEqual(self.dx_calls(), ["W1AW"])
        rows = journal_rows(self.folder.file(JOURNAL))
        wrong = [row[3:] for row in rows if row[1] == "K1ABC"]
        reason = ("skipped: My Call DLOSWT is not a callsign (the letter O where a zero belongs?): "
                  "nothing goes out under it; correct My Call in the main window")
        self.assertEqual(sorted(wrong), [["DX Summit", reason], ["PSK Reporter", reason]])
        last = {row[3]: row[4] for row in rows[-2:]}
        self.assertRegex(last["PSK Reporter"], r"^skipped: already reported at \d\d:\d\dZ$")
        self.assertTrue(last["DX Summit"].startswith("skipped: W1AW was spotted on 20m"), last)


if __name__ == "__main__":
    unittest.main()
