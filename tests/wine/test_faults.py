"""Spotwright when things around it go wrong, end to end under Wine.

- The SSTV program hangs: the window keeps answering, its fields keep what they showed (no
  spurious spot), and mirroring resumes once the SSTV program answers again.
- The DX Summit host refuses, resets the connection, answers late or with garbage; the PSK
  Reporter collector does not resolve or nothing listens: no crash, no box, the window keeps
  answering, every spot is counted once and the program still ends promptly.
- A frequency that is not a number: one error box, none on the retries, a spot once it is one.
- PSKReporter.dll missing or not the library: a box naming the file, then the program ends.
- The settings file can not be written at close: one error box, the old file kept, the end.

Run from tests/wine under an X display with a Wine prefix of your own:
    SPOTWRIGHT_BIN=<build>/bin python3 -m unittest -v test_faults
"""

import socket
import struct
import threading
import time
import unittest

from support.wine_test_case import WineTestCase
from wine_session import ipfix
from wine_session.local_servers import AcceptingServer, unused_port
from wine_session.prefix import bin_file
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import (CALLSIGN, LB_SPOTS, LOG_CALL, LOG_FREQ, MAIN, PANEL,
                                          spotting_settings)
from wine_session.wintool import WinToolError, walk

MY_CALL = "DL1ABC"
MY_GRID = "JO31"
WM_NULL = 0
HANG = "HANG"  # WM_APP+1: the stand-in sleeps wParam milliseconds

# The show sequence (4 s), the first poll tick and the 15 s send timer, with room.
FIRST_SPOT_DUE_S = 30
# The send timer after a change, with room for a tick and a slow round trip.
NEXT_SPOT_DUE_S = 20
# Longest acceptable round trip of a message to Spotwright's window.
ANSWER_WITHIN_S = 1.2

NOT_WRITTEN = ("The settings could not be saved: Spotwright.ini beside the program can not be "
               "written.")


# -- Receivers --------------------------------------------------------------------------------

class ScriptedWebServer(AcceptingServer):
    """A DX Summit host on 127.0.0.1 that reads each request and then treats its n-th
    connection as behaviours[n] says (the last one repeats):

    "answer"   a proper HTTP reply
    "reset"    closes at once with SO_LINGER 0, so the client sees a reset
    "garbage"  sends bytes that are no HTTP reply at all, then closes
    "slow"     waits SLOW_S seconds, then answers properly
    """

    SLOW_S = 5.0
    GARBAGE = b"\x00\xff\x17\x80garbage\r\n\r\n" + bytes(range(256)) * 4

    def __init__(self, behaviours):
        self.behaviours = list(behaviours)
        self.request_lines = []
        self._lock = threading.Condition()
        self._connections = 0
        super().__init__()

    def wait_for(self, count, timeout):
        deadline = time.monotonic() + timeout
        with self._lock:
            while len(self.request_lines) < count and time.monotonic() < deadline:
                self._lock.wait(max(0.0, deadline - time.monotonic()))
            return list(self.request_lines)

    def on_connection(self, connection):
        behaviour = self.behaviours[min(self._connections, len(self.behaviours) - 1)]
        self._connections += 1
        threading.Thread(target=self._serve, args=(connection, behaviour), daemon=True).start()

    def _serve(self, connection, behaviour):
        with connection:
            connection.settimeout(10)
            head = b""
            try:
                while b"\r\n\r\n" not in head:
                    chunk = connection.recv(4096)
                    if not chunk:
                        break
                    head += chunk
            except OSError:
                pass
            with self._lock:
                self.request_lines.append(head.split(b"\r\n", 1)[0].decode("latin-1"))
                self._lock.notify_all()
            try:
                if behaviour == "reset":
                    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                          struct.pack("ii", 1, 0))
                elif behaviour == "garbage":
                    connection.sendall(self.GARBAGE)
                else:
                    if behaviour == "slow":
                        time.sleep(self.SLOW_S)
                    connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")
            except OSError:
                pass  # the client gave up first: that is its business


def spot_request(heard_call, kilohertz):
    return (f"GET /SendSpot.aspx?callSign={MY_CALL}&dxCallSign={heard_call}"
            f"&frequency={kilohertz}&info=SSTV HTTP/1.0")


# -- The tests ----------------------------------------------------------------------------------

class FaultsTest(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)

    # Starting and watching the programs.

    def make_folder(self, report_host=None, dx_summit_host="127.0.0.1:1", with_ini=True):
        names = [*SPOTWRIGHT_FILES, "MMSSTV.EXE"]
        self.folder = self.program_dir(*names)
        if with_ini:
            self.folder.file("Spotwright.ini").write_text(spotting_settings(
                MY_CALL, MY_GRID, report_host or f"127.0.0.1:{self.udp.port}", dx_summit_host,
                f"127.0.0.1:{unused_port()}"), encoding="ascii")
        return self.folder

    def start_programs(self, call, freq, **hosts):
        """The SSTV stand-in showing `call` on `freq`, then Spotwright beside its settings."""
        folder = self.make_folder(**hosts)
        self.start_standin(folder.file("MMSSTV.EXE"), ["--call", call, "--freq", freq])
        process = self.start(folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        self.spots_label = next(node["hwnd"] for node, _ in walk(self.wintool.tree(self.window))
                                if node["id"] == LB_SPOTS and node["hwnd"] != self.window)
        return process

    def set_log(self, child, text):
        self.assertTrue(self.wintool.settext_path("TMmsstv", child, text))

    def spot_count(self):
        return self.wintool.gettext(self.spots_label)

    def ping(self):
        """One WM_NULL round trip to Spotwright's window; fails unless answered in time.
        Returns how long it took."""
        started = time.monotonic()
        try:
            self.wintool.send(self.window, WM_NULL, timeout_ms=int(ANSWER_WITHIN_S * 1000))
        except WinToolError as error:
            self.fail(f"Spotwright's window did not answer within {ANSWER_WITHIN_S} s: {error}")
        took = time.monotonic() - started
        self.assertLess(took, ANSWER_WITHIN_S + 0.3, "the round trip took too long")
        return took

    def keep_pinging(self, seconds=None, until=None, timeout=None, check=None):
        """Pings the window over and over, for `seconds`, or until `until()` is true (failing
        after `timeout`). `check()` runs after every ping. Returns the longest round trip."""
        deadline = time.monotonic() + (seconds if seconds is not None else timeout)
        longest = 0.0
        while True:
            longest = max(longest, self.ping())
            if check:
                check()
            if until and until():
                return longest
            if time.monotonic() >= deadline:
                if until:
                    self.fail(f"not reached within {timeout} s; the counter shows "
                              f"{self.spot_count()!r}")
                return longest
            time.sleep(0.1)

    def wait_for_count(self, count, timeout=NEXT_SPOT_DUE_S):
        return self.keep_pinging(until=lambda: self.spot_count() == str(count), timeout=timeout)

    def close_spotwright(self, process, timeout=20.0):
        """Closes the window as the operator would; returns how long the program took to end."""
        started = time.monotonic()
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=timeout), 0)
        return time.monotonic() - started

    def error_boxes(self):
        return [w for w in self.wintool.windows("#32770") if w["visible"] and w["text"] == "Spotwright"]

    def assert_no_box(self):
        self.assertEqual(self.error_boxes(), [], "a message box appeared")

    # a. The SSTV program hangs.

    def test_a_hung_sstv_program_neither_stalls_the_window_nor_blanks_its_fields(self):
        web = ScriptedWebServer(["answer"])
        self.addCleanup(web.close)
        process = self.start_programs("F4XYZ", "14.230", dx_summit_host=f"127.0.0.1:{web.port}")
        self.wait_for_count(1, FIRST_SPOT_DUE_S)
        self.assertEqual(web.wait_for(1, 5), [spot_request("F4XYZ", "14230")])

        # Beyond five seconds Wine also counts the stand-in as hung, a second regime of
        # SMTO_ABORTIFHUNG; the hang covers both.
        hang_ms = 6000
        self.wintool.post("TMmsstv", HANG, hang_ms, 0)
        hung_at = time.monotonic()
        time.sleep(0.3)
        with self.assertRaises(WinToolError, msg="the stand-in did not hang"):
            self.wintool.send("TMmsstv", WM_NULL, timeout_ms=300)
        shown = []
        longest = self.keep_pinging(seconds=hang_ms / 1000 + 1,
                                    check=lambda: shown.append(self.wintool.gettext(CALLSIGN)))
        print(f"\nhung SSTV program: longest round trip {longest * 1000:.0f} ms")
        self.assertEqual(set(shown), {"F4XYZ"}, "the callsign field changed during the hang")

        # Had the field flickered, the send timer would have been armed and a spot sent by now.
        self.wintool.send("TMmsstv", WM_NULL, timeout_ms=10000)  # the stand-in answers again
        self.keep_pinging(seconds=max(0.0, 16.5 - (time.monotonic() - hung_at)))
        self.assertEqual(self.spot_count(), "1")
        self.assertEqual(len(web.request_lines), 1, web.request_lines)

        self.set_log(LOG_CALL, "g0abc")
        self.keep_pinging(until=lambda: self.wintool.gettext(CALLSIGN) == "G0ABC", timeout=2.5)
        self.close_spotwright(process)

    # b. Network faults.

    def test_dx_summit_resetting_garbling_and_answering_late_changes_nothing_visible(self):
        web = ScriptedWebServer(["reset", "garbage", "slow"])
        self.addCleanup(web.close)
        process = self.start_programs("F4XYZ", "14.230", dx_summit_host=f"127.0.0.1:{web.port}")

        spots = [("F4XYZ", None, "14230"), ("F5ABC", "7.171", "7171"), ("F6DEF", "3.7305", "3730.5")]
        for count, (call, freq, kilohertz) in enumerate(spots, start=1):
            with self.subTest(behaviour=web.behaviours[count - 1]):
                if freq is not None:
                    self.set_log(LOG_FREQ, freq)
                    self.set_log(LOG_CALL, call)
                self.wait_for_count(count, FIRST_SPOT_DUE_S if count == 1 else NEXT_SPOT_DUE_S)
                self.assertEqual(web.wait_for(count, 5)[count - 1], spot_request(call, kilohertz))
        self.assert_no_box()

        # The slow reply is still on its way: the close waits for it only a little.
        took = self.close_spotwright(process)
        print(f"\nDX Summit faults: closed in {took:.1f} s with a late reply pending")
        self.assertLess(took, 8)
        self.assertEqual(len(web.request_lines), len(spots), "a spot went out twice")

    def test_report_collector_unresolvable_or_unreachable_spots_still_count_and_exit_is_prompt(self):
        cases = [  # (what is wrong, ReportHost, DX Summit host answers)
            ("collector name does not resolve, DX Summit refuses", "no-such-host.invalid", False),
            ("nothing listens at the collector", f"127.0.0.1:{unused_port(socket.SOCK_DGRAM)}", True),
        ]
        for fault, report_host, dx_summit_answers in cases:
            with self.subTest(fault=fault):
                self.stop_leftovers()
                web = ScriptedWebServer(["answer"]) if dx_summit_answers else None
                if web:
                    self.addCleanup(web.close)
                dx_summit_host = f"127.0.0.1:{web.port if web else unused_port()}"
                process = self.start_programs("F4XYZ", "14.230", report_host=report_host,
                                              dx_summit_host=dx_summit_host)
                self.wait_for_count(1, FIRST_SPOT_DUE_S)
                # A second report waits in the library until the close sends it.
                self.set_log(LOG_CALL, "F5ABC")
                self.wait_for_count(2)
                self.keep_pinging(seconds=2)
                self.assertEqual(self.spot_count(), "2")
                self.assert_no_box()
                if web:
                    self.assertEqual(web.wait_for(2, 5), [spot_request("F4XYZ", "14230"),
                                                          spot_request("F5ABC", "14230")])
                took = self.close_spotwright(process)
                print(f"\n{fault}: closed in {took:.1f} s")
                self.assertLess(took, 6)

    # c. The error box of the send timer.

    def test_a_frequency_that_is_no_number_gives_one_error_box_and_silent_retries(self):
        web = ScriptedWebServer(["answer"])
        self.addCleanup(web.close)
        process = self.start_programs("F4XYZ", " abc ", dx_summit_host=f"127.0.0.1:{web.port}")
        # The box quotes the field as it holds the text: in capitals, trimmed.
        expected_text = "'ABC' is not a valid floating point value"

        box = self.wintool.wait_messagebox("Spotwright", FIRST_SPOT_DUE_S * 1000)
        self.assertTrue(box["hwnd"], "no error box")
        self.assertEqual(box["text"], expected_text)
        # The 15 s retry falls due while the box is open: no second box on top of it.
        self.keep_pinging(seconds=17)
        self.assertEqual([b["hwnd"] for b in self.error_boxes()], [box["hwnd"]])
        self.assertEqual(self.spot_count(), "0")

        self.assertTrue(self.wintool.dismiss("Spotwright")["hwnd"])
        self.assertTrue(self.wintool.wait_gone(box["hwnd"], 3000))
        # The retries go on without a box: the operator was told about this text once. The
        # mark before "Spots:" reads Freq?, and the count's tip tells what the field reads.
        self.keep_pinging(seconds=17)
        self.assertEqual(self.error_boxes(), [])
        self.assertEqual(self.spot_count(), "0")
        self.assertIn('The next spot waits for a frequency: the Freq field reads "ABC", which is '
                      'no number (mark Freq?).', self.wintool.tooltip(self.spots_label))

        # With a number in the field the next retry sends, and counts once.
        self.set_log(LOG_FREQ, "14.230")
        self.keep_pinging(until=lambda: self.wintool.gettext(PANEL + "/Edit#5") == "14.230",
                          timeout=3)
        self.wait_for_count(1)
        self.assertEqual(web.wait_for(1, 5), [spot_request("F4XYZ", "14230")])
        self.keep_pinging(seconds=2)
        self.assert_no_box()
        self.assertEqual(self.spot_count(), "1")
        self.assertNotIn("waits for a frequency", self.wintool.tooltip(self.spots_label))
        self.close_spotwright(process)

    # d. PSKReporter.dll missing or not the library.

    def test_a_missing_or_foreign_reporter_library_is_named_in_a_box_before_anything_else(self):
        load_failure = "Put PSKReporter.dll beside Spotwright.exe."
        foreign = "Put the PSKReporter.dll that came with Spotwright beside it."
        cases = [  # (what lies beside the exe as PSKReporter.dll, bytes or a file to copy, ending)
            ("nothing", None, load_failure),
            ("an empty file", b"", load_failure),
            ("a text file", b"This is not a library.\r\n", load_failure),
            ("another program", "MMSSTV.EXE", foreign),
        ]
        for what, content, advice in cases:
            with self.subTest(library=what):
                self.stop_leftovers()
                folder = self.program_dir("Spotwright.exe")
                dll = folder.file("PSKReporter.dll")
                if isinstance(content, bytes):
                    dll.write_bytes(content)
                elif content:
                    dll.write_bytes(bin_file(content).read_bytes())
                process = self.start(folder.file("Spotwright.exe"))

                box = self.wintool.wait_messagebox("Spotwright", 15000)
                self.assertTrue(box["hwnd"], "no message box")
                self.assertEqual(box["title"], "Spotwright")
                head = (f'Spotwright cannot start: the PSK Reporter library '
                        f'"{folder.win("PSKReporter.dll")}" ')
                self.assertTrue(box["text"].startswith(head), box["text"])
                if advice == foreign:
                    self.assertEqual(box["text"], head + "is damaged or of another kind: it has "
                                     "no function ReporterInitialize.\r\n\r\n" + foreign)
                else:
                    middle = box["text"][len(head):]
                    self.assertTrue(middle.startswith("could not be loaded.\r\n\r\n"), middle)
                    self.assertTrue(middle.endswith("\r\n\r\n" + advice), middle)
                    reason = middle[len("could not be loaded.\r\n\r\n"):-len("\r\n\r\n" + advice)]
                    self.assertTrue(reason.strip(), "the system's reason is missing")
                    self.assertNotRegex(reason, r"%[0-9]", "the reason has an unfilled insert")
                self.assertEqual([button["text"] for button in box["buttons"]], ["OK"])
                self.assertEqual(self.wintool.find(MAIN), 0, "the main window was made")
                self.assertEqual(len(self.error_boxes()), 1)

                self.wintool.dismiss("Spotwright")
                self.assertEqual(process.wait(timeout=10), 1)
                self.assert_no_box()

    # e. The settings file can be neither replaced nor written in place at close.

    def test_an_unwritable_settings_file_is_reported_once_at_close_and_kept(self):
        old_ini = f"[TfrmMain]\r\nedMyCall_Text={MY_CALL}\r\n".encode("ascii")
        kept = b"kept as it was\r\n"

        def ini_is_a_folder(folder):
            folder.file("Spotwright.ini").mkdir()
            folder.file("Spotwright.ini").joinpath("inside.txt").write_bytes(kept)
            return lambda: folder.file("Spotwright.ini").joinpath("inside.txt").read_bytes() == kept

        def copy_name_taken_by_a_folder_and_the_file_locked(folder):
            # The save's copy is named after the process, so the folder is made once Spotwright
            # runs and its process id is known. The file itself cannot be written in place
            # either: with only one of the two, the save goes the other way.
            folder.file("Spotwright.ini").write_bytes(old_ini)
            if not folder.make_immutable("Spotwright.ini"):
                self.skipTest("this file system cannot make a file immutable (chattr +i)")
            copy = {}

            def taken():
                pid = next(w["pid"] for w in self.wintool.windows("TfrmMain"))
                copy["path"] = folder.file(f"Spotwright.ini.{pid}.saving")
                copy["path"].mkdir()
                copy["path"].joinpath("inside.txt").write_bytes(kept)
            self.after_start = taken
            return lambda: (folder.file("Spotwright.ini").read_bytes() == old_ini
                            and copy["path"].joinpath("inside.txt").read_bytes() == kept)

        cases = [("Spotwright.ini is a folder", ini_is_a_folder),
                 ("a folder is named like the save's copy, and the file is locked",
                  copy_name_taken_by_a_folder_and_the_file_locked)]
        for what, prepare in cases:
            with self.subTest(case=what):
                self.stop_leftovers()
                folder = self.program_dir(*SPOTWRIGHT_FILES)
                self.after_start = None
                unchanged = prepare(folder)
                process = self.start(folder.file("Spotwright.exe"))
                self.window = self.wintool.wait_spotwright()
                self.assertTrue(self.window, "Spotwright has no window")
                if self.after_start:
                    self.after_start()
                self.ping()
                self.assert_no_box()

                self.wintool.close_window(self.window)
                box = self.wintool.wait_messagebox("Spotwright", 15000)
                self.assertTrue(box["hwnd"], "no error box at close")
                self.assertEqual(box["text"], NOT_WRITTEN)
                time.sleep(1)
                self.assertEqual(len(self.error_boxes()), 1)
                self.wintool.dismiss("Spotwright")
                self.assertEqual(process.wait(timeout=15), 0)
                self.assert_no_box()
                self.assertTrue(unchanged(), "the old settings were not kept")


if __name__ == "__main__":
    unittest.main()
