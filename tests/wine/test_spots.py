"""Spots end to end: Spotwright beside the SSTV stand-in, reporting to servers of the test's own.

The stand-in MMSSTV.EXE shows a callsign and a frequency; fifteen seconds after Spotwright reads
the callsign it reports the station to the PSK Reporter collector (a UDP listener here, which
decodes the IPFIX datagram) and to DX Summit (a local HTTP server here), and counts the spot.
The hosts come from [Servers] of the Spotwright.ini beside the exe.

Also checked: the window keeps answering while the DX Summit host refuses or never answers,
the program still ends promptly with a request hanging, and the map button hands the shell
the map page's address (a recording program stands in for the browser).
"""

import struct
import subprocess
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer, SilentServer, unused_port
from wine_session.prefix import to_windows_path, wait_until, wine_env
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LB_SPOTS, spotting_settings
from wine_session.wintool import WinToolError

MY_CALL = "DL1ABC"
MY_GRID = "JO31"
HEARD_CALL = "F4XYZ/P"
MEGAHERTZ = "14.2305"

# A station with a six-character call and locator (the receiver record then needs two bytes of
# padding) working the 10 GHz satellite transponder, beyond what four bytes of hertz can carry.
SIX_SIX_CALL = "DL1ABC"
SIX_SIX_GRID = "JO31AB"
MICROWAVE_MEGAHERTZ = "10489.540"
MICROWAVE_HEARD_CALL = "OK1XYZ"

SPOT_DUE_S = 45  # start-up pauses, the first poll tick and the 15 s send timer, with room
WM_NULL = 0


def reg(*arguments):
    """Runs Wine's reg.exe in the test's prefix."""
    subprocess.run(["wine", "reg", *arguments], env=wine_env(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


class SpotsTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.web_port = unused_port()
        self.saved_registry = None

    def tearDown(self):
        # Before the base class removes the program folder, which holds the saved key.
        if self.saved_registry:
            reg("import", to_windows_path(self.saved_registry))
        super().tearDown()

    # -- Starting the programs ------------------------------------------------------------------

    def start_programs(self, dx_summit_port, heard_call=HEARD_CALL, my_call=MY_CALL, my_grid=MY_GRID,
                       megahertz=MEGAHERTZ):
        """The SSTV stand-in showing the station, then Spotwright beside its settings file.
        Returns Spotwright's process."""
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.folder.file("Spotwright.ini").write_text(spotting_settings(
            my_call, my_grid, f"127.0.0.1:{self.udp.port}", f"127.0.0.1:{dx_summit_port}",
            f"127.0.0.1:{self.web_port}"), encoding="ascii")
        self.start_standin(self.folder.file("MMSSTV.EXE"),
                           ["--call", heard_call, "--freq", megahertz])
        spotwright = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return spotwright

    def spot_count(self):
        return self.wintool.gettext(self.spots_label)

    def watch_until_counted(self, count, timeout=SPOT_DUE_S, linger=2.0):
        """Sends WM_NULL to the window again and again (each must be answered within a second)
        until the counter shows `count`, and for `linger` seconds more. Returns the longest
        round trip overall and the longest in the second before the counter changed, when the
        spot went out; both in seconds, an upper bound on how long the message loop stalled."""
        self.spots_label = self.control(LB_SPOTS)
        round_trips = []  # (when it ended, how long it took)
        counted_at = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            started = time.monotonic()
            try:
                self.wintool.send(self.window, WM_NULL, timeout_ms=1000)
                ended = time.monotonic()
                shown = self.spot_count()
            except WinToolError as error:
                self.fail(f"the window stopped answering {time.monotonic() - started:.1f} s "
                          f"into a round trip: {error}")
            round_trips.append((ended, ended - started))
            if counted_at is None and shown == str(count):
                counted_at = time.monotonic()
            if counted_at is not None and time.monotonic() - counted_at >= linger:
                longest = max(took for _, took in round_trips)
                at_spot = max(took for ended, took in round_trips
                              if counted_at - 1.0 <= ended <= counted_at)
                return longest, at_spot
        self.fail(f"the counter did not reach {count} within {timeout} s "
                  f"(it shows {self.spot_count()!r})")

    def close_spotwright(self, process, timeout=20.0):
        """Closes the window as the operator would; returns how long the program took to end."""
        started = time.monotonic()
        self.wintool.close_window(self.window)
        process.wait(timeout=timeout)
        return time.monotonic() - started

    # -- The tests ----------------------------------------------------------------------------

    def test_spot_reaches_both_destinations_and_counts(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        spotwright = self.start_programs(http_server.port)

        self.watch_until_counted(1)
        self.assertEqual(http_server.wait_for(1, 10), [
            f"GET /SendSpot.aspx?callSign={MY_CALL}&dxCallSign={HEARD_CALL}"
            "&frequency=14230.5&info=SSTV HTTP/1.0"])

        self.close_spotwright(spotwright)
        self.assertTrue(self.udp.wait_for(1, timeout=15), "no datagram reached the collector")
        decoded = self.udp.decoded()
        receivers = [r for d in decoded for r in d["receivers"]]
        senders = [s for d in decoded for s in d["senders"]]
        self.assertTrue(receivers)
        self.assertEqual(receivers[0]["receiverCallsign"], MY_CALL)
        self.assertEqual(receivers[0]["receiverLocator"], MY_GRID)
        self.assertEqual(receivers[0]["decoderSoftware"], "Spotwright 1.0.0.6")
        self.assertEqual(len(senders), 1, senders)
        self.assertEqual(senders[0]["senderCallsign"], HEARD_CALL)
        self.assertEqual(senders[0]["frequency"], 14230500)
        self.assertEqual(senders[0]["mode"], "SSTV")
        self.assertEqual(senders[0]["informationSource"], 1)
        # Exactly one request: the counter does not send again for a callsign that stays.
        self.assertEqual(len(http_server.request_lines), 1)

    def test_six_six_station_on_the_10_ghz_transponder_decodes_strictly(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        spotwright = self.start_programs(http_server.port, heard_call=MICROWAVE_HEARD_CALL, my_call=SIX_SIX_CALL,
                                         my_grid=SIX_SIX_GRID, megahertz=MICROWAVE_MEGAHERTZ)
        self.watch_until_counted(1)
        self.close_spotwright(spotwright)
        self.assertTrue(self.udp.wait_for(1, timeout=15), "no datagram reached the collector")

        datagrams = self.udp.datagrams()
        self.assertEqual(len(datagrams), 1)
        data = datagrams[0][0]
        print(f"\n6/6 station on {MICROWAVE_MEGAHERTZ} MHz, {len(data)} bytes: {data.hex()}")
        decoded = ipfix.Decoder().decode(data)  # strict: raises on padding that reads as a record
        self.assertTrue(decoded["templates"], "the first datagram carries the templates")
        self.assertEqual(decoded["receivers"], [{
            "receiverCallsign": SIX_SIX_CALL, "receiverLocator": "JO31ab",
            "decoderSoftware": "Spotwright 1.0.0.6", "antennaInformation": ""}])
        self.assertEqual(len(decoded["senders"]), 1)
        sender = decoded["senders"][0]
        self.assertEqual(sender["senderCallsign"], MICROWAVE_HEARD_CALL)
        self.assertEqual(sender["frequency"], 10_489_540_000)
        self.assertEqual(sender["mode"], "SSTV")
        frequency_field = [f for t in decoded["templates"] for f in t["fields"] if f["name"] == "frequency"]
        self.assertEqual([f["length"] for f in frequency_field], [5])

    def test_refused_request_neither_holds_up_the_window_nor_the_count(self):
        spotwright = self.start_programs(unused_port())
        longest, at_spot = self.watch_until_counted(1)
        print(f"\nrefused host: longest WM_NULL round trip {longest * 1000:.0f} ms, "
              f"{at_spot * 1000:.0f} ms as the spot went out")
        self.assertLess(longest, 1.0)
        self.close_spotwright(spotwright)

    def test_silent_host_neither_holds_up_the_window_nor_the_exit(self):
        silent = SilentServer()
        self.addCleanup(silent.close)
        spotwright = self.start_programs(silent.port)
        longest, at_spot = self.watch_until_counted(1, linger=5.0)
        print(f"\nsilent host: longest WM_NULL round trip {longest * 1000:.0f} ms, "
              f"{at_spot * 1000:.0f} ms as the spot went out")
        self.assertLess(longest, 1.0)
        self.assertTrue(wait_until(lambda: silent.connections, 5), "no request was made")

        # The request hangs for up to 90 s; closing gives it a few seconds, not all of them.
        took = self.close_spotwright(spotwright)
        print(f"silent host: closed in {took:.1f} s with the request hanging")
        self.assertLess(took, 12)

    def test_map_button_opens_the_map_page_each_time_it_is_pressed(self):
        http_server = RecordingHttpServer()
        self.addCleanup(http_server.close)
        self.start_programs(http_server.port)
        recorded = self.install_url_recorder()

        button = "TfrmMain/TRzPanel/Button:Open PSKReporter"
        expected = f"http://127.0.0.1:{self.web_port}/pskmapn.html?{MY_CALL}"
        self.wintool.click(button)
        self.assertEventually(lambda: recorded.exists() and recorded.read_text().splitlines(), 15,
                              "the shell opened nothing")
        self.wintool.click(button)
        self.assertEventually(lambda: len(recorded.read_text().splitlines()) == 2, 15,
                              "the second press opened nothing")
        self.assertEqual(recorded.read_text().splitlines(), [expected, expected])

    def install_url_recorder(self):
        """Makes a shell script the prefix's handler of http: addresses for this test; it writes
        each address it is given as a line of a file, which is returned. Wine runs a Linux
        script named in a command line as it would a Windows program."""
        recorded = self.folder.file("opened.txt")
        script = self.folder.file("record_url.sh")
        script.write_text('#!/bin/sh\nprintf \'%s\\n\' "$1" >> "$(dirname "$0")/opened.txt"\n')
        script.chmod(0o755)

        key = r"HKCR\http\shell\open\command"
        saved = self.folder.file("http_command.reg")
        reg("export", key, to_windows_path(saved), "/y")
        self.saved_registry = saved
        reg("add", key, "/ve", "/d", f'"{to_windows_path(script)}" "%1"', "/f")
        return recorded


class StrictDecoderTest(unittest.TestCase):
    """The listener's decoder reads as strictly as RFC 7011 asks (no Wine needed)."""

    @staticmethod
    def datagram(scope_count, fields, record, padding):
        """One options template of PSK Reporter text fields and one data record of it."""
        template = struct.pack(">HHH", 0x9992, len(fields), scope_count) + b"".join(
            struct.pack(">HHI", 0x8000 | field, 0xFFFF, 30351) for field in fields)
        template += bytes(-(4 + len(template)) % 4)
        texts = b"".join(bytes([len(text)]) + text for text in record) + bytes(padding)
        body = struct.pack(">HH", 3, 4 + len(template)) + template + struct.pack(">HH", 0x9992, 4 + len(texts)) + texts
        return struct.pack(">HHIII", 10, 16 + len(body), 0, 0, 1) + body

    def test_padding_as_long_as_the_shortest_record_is_refused(self):
        # Three texts allow a 3-byte record: 3 bytes of padding would read as a second receiver.
        six_six = [b"DL1ABC", b"JO31ab", b"Spotwright 1.0.0.6"]
        with self.assertRaisesRegex(ipfix.IpfixError, "padding"):
            ipfix.Decoder().decode(self.datagram(1, [2, 4, 8], six_six, 3))
        # With a fourth text the shortest record is 4 bytes, longer than any padding.
        decoded = ipfix.Decoder().decode(self.datagram(1, [2, 4, 8, 9], six_six + [b""], 2))
        self.assertEqual(len(decoded["receivers"]), 1)

    def test_options_template_scope_count_zero_or_one(self):
        record = [b"DL1ABC", b"JO31", b"x", b""]
        for scope_count in (0, 1):
            ipfix.Decoder().decode(self.datagram(scope_count, [2, 4, 8, 9], record, 1))
        with self.assertRaises(ipfix.IpfixError):
            ipfix.Decoder().decode(self.datagram(2, [2, 4, 8, 9], record, 1))


if __name__ == "__main__":
    unittest.main()
