"""Hostile callsigns and frequencies from the SSTV program, end to end under Wine.

One Spotwright session beside the MMSSTV stand-in goes through a table of values: the test
puts each into the stand-in's Log group, waits for the spot (15 s after the callsign changed)
and checks what the window shows, what the DX Summit receiver got as its request line, and,
after the close, which reports the PSK Reporter collector decoded. A callsign that is not one,
or a frequency on no amateur band, is counted and sent nowhere. Frequencies that are not
numbers raise the error box once for each text; the send timer stays armed, so the next values
ride on its retries.

Run from tests/wine under an X display with a Wine prefix of your own:
    SPOTWRIGHT_BIN=<build>/bin python3 -m unittest -v test_hostile_values
"""

import time
import unittest
from typing import NamedTuple, Optional

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, unused_port
from wine_session.prefix import wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import CALLSIGN, LB_SPOTS, LOG_CALL, LOG_FREQ, spotting_settings
from wine_session.wintool import walk

MY_CALL = "DL1ABC"
MY_GRID = "JO31"
# The first tick after the show sequence (4 s), with room.
MIRRORED_WITHIN_S = 10
# The send timer after a change (or a retry), with room for a tick.
SPOT_DUE_S = 19
# How long a callsign too short to report is watched for a spot that must not come.
NO_SPOT_WATCH_S = 17


class Spot(NamedTuple):
    """A spot goes out: the DX Summit query's dxCallSign and frequency values, and the PSK
    Reporter sender (callsign, hertz or None when the report carries no frequency), or None
    when the library refuses the call."""
    dx_call: str
    kilohertz: str
    psk: Optional[tuple]


class Skipped(NamedTuple):
    """Not a callsign, or no amateur band: the spot is counted and sent nowhere."""


class NoSpot(NamedTuple):
    """The callsign is too short: nothing is sent or counted."""


class ErrorBox(NamedTuple):
    """The frequency is not a number: this error text, nothing sent; the timer retries."""
    text: str


class Case(NamedTuple):
    what: str
    call: Optional[str]   # put into the stand-in's callsign edit (None: left as it is)
    freq: Optional[str]   # put into its frequency box (None: left as it is)
    shown: str            # what Spotwright's callsign field then shows
    outcome: object


CASES = [
    Case("more than 19 characters", "dl1abcdefghijklmnopqrstu", "14.230", "DL1ABCDEFGHIJKLMNOP",
         Skipped()),
    Case("only blanks", "     ", None, "", NoSpot()),
    Case("control characters", "\x02k1\x01a\tb\x7f\x1f", "7.171", "K1\x01A\tB\x7f", Skipped()),
    Case("query characters and a blank", "w1&a#b%c?d e+f=g", "3.7305", "W1&A#B%C?D E+F=G",
         Skipped()),
    Case("Cyrillic and an emoji", "\u04367\u0430\u0431\U0001F4E1", "21.34",
         "\u04167\u0410\u0411\U0001F4E1", Skipped()),
    Case("exponent", "dl2xyz", "1e3", "DL2XYZ", Skipped()),  # 1000 MHz: on no band
    Case("negative", "dl3xyz", "-7", "DL3XYZ", Skipped()),
    Case("zero", "dl4xyz", "0", "DL4XYZ", Skipped()),
    # The field holds the frequency in capitals; the box quotes it trimmed.
    Case("decimal comma", "dl5xyz", " 14,230 ", "DL5XYZ",
         ErrorBox("'14,230' is not a valid floating point value")),
    Case("infinity", None, "inf", "DL5XYZ", ErrorBox("'INF' is not a valid floating point value")),
    Case("empty", None, "", "DL5XYZ", ErrorBox("'' is not a valid floating point value")),
    Case("a number again", None, " 28.680 ", "DL5XYZ",
         Spot("DL5XYZ", "28680", ("DL5XYZ", 28680000))),
]


class HostileValuesTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.web = RecordingHttpServer()
        self.addCleanup(self.web.close)

    def start_programs(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        folder.file("Spotwright.ini").write_text(spotting_settings(
            MY_CALL, MY_GRID, f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{self.web.port}",
            f"127.0.0.1:{unused_port()}"), encoding="ascii")
        self.start_standin(folder.file("MMSSTV.EXE"), ["--freq", "14.230"])
        process = self.start(folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        self.spots_label = next(node["hwnd"] for node, _ in walk(self.wintool.tree(self.window))
                                if node["id"] == LB_SPOTS and node["hwnd"] != self.window)
        return process

    def spot_count(self):
        return int(self.wintool.gettext(self.spots_label))

    def set_log(self, child, text):
        self.assertTrue(self.wintool.settext_path("TMmsstv", child, text))

    def wait_shown(self, text, timeout):
        shown = wait_until(lambda: self.wintool.gettext(CALLSIGN) == text, timeout)
        self.assertTrue(shown, f"the callsign field shows {self.wintool.gettext(CALLSIGN)!r}, "
                               f"not {text!r}")

    def test_hostile_callsigns_and_frequencies_give_well_formed_requests_and_reports(self):
        process = self.start_programs()
        expected_lines = []
        expected_senders = []
        first = True
        for case in CASES:
            with self.subTest(case.what):
                count = self.spot_count()
                if case.freq is not None:
                    self.set_log(LOG_FREQ, case.freq)
                if case.call is not None:
                    self.set_log(LOG_CALL, case.call)
                self.wait_shown(case.shown, MIRRORED_WITHIN_S if first else 3)
                first = False
                changed_at = time.monotonic()
                outcome = case.outcome

                if isinstance(outcome, Spot):
                    expected_lines.append(
                        f"GET /SendSpot.aspx?callSign={MY_CALL}&dxCallSign={outcome.dx_call}"
                        f"&frequency={outcome.kilohertz}&info=SSTV HTTP/1.0")
                    if outcome.psk:
                        expected_senders.append(outcome.psk)
                    counted = wait_until(lambda: self.spot_count() == count + 1, SPOT_DUE_S)
                    self.assertTrue(counted, "the spot was not counted")
                    self.assertTrue(wait_until(
                        lambda: len(self.web.request_lines) == len(expected_lines), 5),
                        "no request reached DX Summit")
                    self.assertEqual(self.web.request_lines[-1], expected_lines[-1])
                elif isinstance(outcome, Skipped):
                    counted = wait_until(lambda: self.spot_count() == count + 1, SPOT_DUE_S)
                    self.assertTrue(counted, "the skipped spot was not counted")
                elif isinstance(outcome, NoSpot):
                    time.sleep(max(0.0, NO_SPOT_WATCH_S - (time.monotonic() - changed_at)))
                    self.assertEqual(self.spot_count(), count)
                else:
                    box = self.wintool.wait_messagebox("Spotwright", SPOT_DUE_S * 1000)
                    self.assertTrue(box["hwnd"], "no error box")
                    self.assertEqual(box["text"], outcome.text)
                    self.assertEqual(self.spot_count(), count)
                    self.wintool.dismiss("Spotwright")
                    self.assertTrue(self.wintool.wait_gone(box["hwnd"], 3000))
                self.assertEqual(self.web.request_lines, expected_lines)
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)

        # The library sends its first report at once and the rest when it is stopped.
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=20), 0)
        wait_until(lambda: sum(len(d["senders"]) for d in self.udp.decoded())
                   >= len(expected_senders), 10)
        decoded = self.udp.decoded()
        senders = [(s["senderCallsign"], s.get("frequency")) for d in decoded for s in d["senders"]]
        # A datagram groups its reports by layout (with and without a frequency), not by time.
        self.assertEqual(sorted(senders, key=repr), sorted(expected_senders, key=repr))
        receivers = {r["receiverCallsign"] for d in decoded for r in d["receivers"]}
        self.assertEqual(receivers, {MY_CALL})
        self.assertEqual(self.web.request_lines, expected_lines)


if __name__ == "__main__":
    unittest.main()
