"""The main window under Wine, looked at from outside: its controls against the layout table,
the show sequence, mirroring of the SSTV program's Log group, and closing with it.

And the start-up around it: a start while another program holds Spotwright's one-per-session
lock shows a box rather than nothing, even beside another program's window of the same class
and caption; a start while a Spotwright is closing, or has no window left but is still ending,
waits for it and then starts; system DLLs planted beside the exe are not loaded."""

import contextlib
import os
import shutil
import tempfile
import time
from pathlib import Path, PureWindowsPath

from support.wine_test_case import WineTestCase
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import MAIN, PANEL

LOG = "TGroupBox:Log/"

# Win32 style bits.
WS_TABSTOP = 0x00010000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
ES_CENTER = 0x0001
ES_UPPERCASE = 0x0008
BS_TYPEMASK = 0x000F
BS_AUTOCHECKBOX = 0x0003

# (class, caption, left, top, width, height, station field); labels size themselves (None).
EXPECTED_CONTROLS = [
    ("Static", "My Call", 56, 5, None, None, False),
    ("Static", "My Grid", 54, 54, None, None, False),
    ("Static", "Callsign", 196, 5, None, None, False),
    ("Static", "RST", 201, 54, None, None, False),
    ("Static", "Freq", 200, 105, None, None, False),
    ("Static", "Spots:", 40, 155, None, None, False),
    ("Static", "0", 77, 155, None, None, False),
    ("Edit", "", 16, 24, 121, 24, True),
    ("Edit", "", 16, 73, 121, 24, True),
    ("Edit", "", 152, 24, 121, 24, True),
    ("Edit", "", 152, 73, 121, 24, True),
    ("Edit", "", 152, 121, 121, 24, True),
    ("Button", "Open PSKReporter", 111, 151, 162, 25, False),
    ("Button", "Send spot to PSKReporter", 8, 104, 145, 17, False),
    ("Button", "Send spot to DX Summit", 8, 120, 134, 17, False),
    ("Button", "Control OmniRig", 8, 136, 97, 17, False),
    ("Edit", "", 8, 184, 242, 21, False),
    ("Button", "...", 256, 183, 27, 25, False),
]

MY_CALL, MY_GRID, CALLSIGN, RST, FREQ, PATH = (f"{PANEL}/Edit#{n}" for n in range(1, 7))
SHOW_SEQUENCE_S = 4.0

LOCK = "Local\\Spotwright.OnePerSession"
LOCK_WAIT_S = 10.0
LOCK_HELD = ("Spotwright cannot start: another program holds Spotwright's lock (the named object "
             "Local\\Spotwright.OnePerSession), and no Spotwright window appeared within 10 "
             "seconds.\r\n\r\nClose the program that holds it, then start Spotwright again.")


@contextlib.contextmanager
def fonts_set_aside(pattern):
    """The prefix's fonts matching `pattern` moved out of C:\\windows\\Fonts meanwhile (a program
    started then does without them), and back afterwards."""
    fonts = Path(os.environ["WINEPREFIX"]) / "drive_c" / "windows" / "Fonts"
    aside = Path(tempfile.mkdtemp())
    moved = []
    try:
        for font in fonts.glob(pattern):
            shutil.move(str(font), aside / font.name)
            moved.append(font)
        yield
    finally:
        for font in moved:
            shutil.move(str(aside / font.name), font)
        shutil.rmtree(aside, ignore_errors=True)


class WindowTest(WineTestCase):

    def start_spotwright(self, folder):
        process = self.start(folder.file("Spotwright.exe"))
        self.assertTrue(self.wintool.wait_spotwright(), "Spotwright's window did not appear")
        return process

    def start_mmsstv(self, folder, *args):
        return self.start_standin(folder.file("MMSSTV.EXE"), args)

    def set_log(self, child, text):
        self.assertTrue(self.wintool.settext_path("TMmsstv", LOG + child, text))

    def test_controls_places_captions_and_styles_follow_the_layout(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES)
        self.start_spotwright(folder)
        tree = self.wintool.tree(MAIN)

        self.assertEqual(tree["text"], "Spotwright")
        self.assertEqual(tree["client"], [291, 214])
        self.assertTrue(tree["style"] & WS_SYSMENU)
        self.assertFalse(tree["style"] & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME))
        [panel] = tree["children"]
        self.assertEqual((panel["class"], panel["text"]), ("TRzPanel", "RzPanel1"))
        self.assertEqual(panel["rect"], [0, 0, 291, 214])

        controls = panel["children"]
        self.assertEqual(len(controls), len(EXPECTED_CONTROLS))
        for control, expected in zip(controls, EXPECTED_CONTROLS):
            window_class, caption, left, top, width, height, station_field = expected
            with self.subTest(caption=caption, left=left, top=top):
                self.assertEqual(control["class"], window_class)
                self.assertEqual(control["text"], caption)
                self.assertEqual(control["rect"][:2], [left, top])
                if width is not None and caption.startswith(("Send spot", "Control")):
                    # A check box grows to the right where its caption needs the room (the
                    # layout test checks it stays clear of its neighbours).
                    self.assertGreaterEqual(control["rect"][2], left + width)
                    self.assertEqual(control["rect"][3], top + height)
                elif width is not None:
                    self.assertEqual(control["rect"][2:], [left + width, top + height])
                else:  # a label as wide as its caption
                    self.assertGreater(control["rect"][2], left)
                self.assertFalse(control["style"] & WS_TABSTOP, "no control is a tab stop")
                if window_class == "Edit":
                    centred_upper = ES_CENTER | ES_UPPERCASE
                    self.assertEqual(control["style"] & centred_upper,
                                     centred_upper if station_field else 0)
                if caption.startswith(("Send spot", "Control")):
                    self.assertEqual(control["style"] & BS_TYPEMASK, BS_AUTOCHECKBOX)

    def test_every_caption_is_whole_and_no_control_overlaps_another_at_96_and_144_dpi(self):
        # Under the prefix's own fonts (Wine's Tahoma, wider than Windows'), and with DejaVu
        # Sans standing in for Tahoma (as on a Wine that has not found its own fonts), read
        # from outside: each button's and check box's own idea of the width its caption needs,
        # in the font it has; and the controls' rectangles, which overlap only in the rows
        # where the layout's own do (its check boxes, 17 pixels high 16 apart).
        for fonts in ("Wine's Tahoma", "DejaVu Sans for Tahoma"):
            folder = self.program_dir(*SPOTWRIGHT_FILES)
            with self.subTest(fonts=fonts):
                if fonts == "Wine's Tahoma":
                    process = self.start_spotwright(folder)
                else:
                    with fonts_set_aside("tahoma*.ttf"):  # only while Spotwright starts
                        process = self.start_spotwright(folder)
                for dpi in (96, 144):
                    if dpi != 96:
                        self.wintool.dpi_changed(MAIN, dpi)
                    self.expect_captions_whole_and_apart(fonts, dpi)
            self.wintool.close_window(MAIN)
            process.wait(timeout=20)

    def expect_captions_whole_and_apart(self, fonts, dpi):
        def scaled(value):  # as MulDiv rounds
            return (value * dpi + 48) // 96
        tree = self.wintool.tree(MAIN)
        self.assertEqual(tree["client"], [scaled(291), scaled(214)])
        controls = tree["children"][0]["children"]
        placed = []
        for control, expected in zip(controls, EXPECTED_CONTROLS):
            window_class, caption, left, top, width, height, _ = expected
            with self.subTest(fonts=fonts, dpi=dpi, caption=caption or window_class):
                rect = control["rect"]
                self.assertEqual(rect[:2], [scaled(left), scaled(top)])
                if window_class == "Button":
                    ideal = self.wintool.ideal_size(control["hwnd"])
                    self.assertLessEqual(ideal["cx"], rect[2] - rect[0], "caption cut")
                designed = None
                if width is not None:
                    designed = [scaled(left), scaled(top), scaled(left + width),
                                scaled(top + height)]
                placed.append((caption or window_class, rect, designed))
        for i, (name, rect, designed) in enumerate(placed):
            for other, other_rect, other_designed in placed[i + 1:]:
                rows = (max(rect[1], other_rect[1]), min(rect[3], other_rect[3]))
                columns = (max(rect[0], other_rect[0]), min(rect[2], other_rect[2]))
                if rows[0] >= rows[1] or columns[0] >= columns[1]:
                    continue
                with self.subTest(fonts=fonts, dpi=dpi, overlap=(name, other)):
                    self.assertTrue(designed and other_designed, "they overlap")
                    designed_rows = (max(designed[1], other_designed[1]),
                                     min(designed[3], other_designed[3]))
                    designed_columns = (max(designed[0], other_designed[0]),
                                        min(designed[2], other_designed[2]))
                    self.assertTrue(designed_columns[0] < designed_columns[1]
                                    and designed_rows[0] <= rows[0] and rows[1] <= designed_rows[1],
                                    f"{name} and {other} overlap beyond the layout's rows")

    def test_mirrors_the_log_group_and_follows_its_changes(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.start_mmsstv(folder, "--freq", " 14.230 ", "--rst", " 595 ", "--call", " dl1abc ")
        self.start_spotwright(folder)

        # Polling starts after the show sequence; then the fields follow within a tick.
        self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "DL1ABC",
                              SHOW_SEQUENCE_S + 4)
        self.assertEqual(self.wintool.gettext(FREQ), " 14.230 ")  # untrimmed
        self.assertEqual(self.wintool.gettext(RST), "595")         # trimmed

        cases = [  # (Log child, text set in MMSSTV, what Spotwright's field shows)
            ("TEdit#5", "f4xyz/p", CALLSIGN, "F4XYZ/P"),
            ("TComboBox#3", "59", RST, "59"),
            ("TComboBox#1", "7.171", FREQ, "7.171"),
            ("TEdit#5", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", CALLSIGN, "ABCDEFGHIJKLMNOPQRS"),
            ("TEdit#5", "     ", CALLSIGN, ""),
            ("TEdit#5", "\u0436\u04307\u0430\u0431", CALLSIGN, "\u0416\u04107\u0410\u0411"),
            ("TEdit#5", "K1\U0001F4E1X", CALLSIGN, "K1\U0001F4E1X"),
        ]
        for child, text, field, shown in cases:
            with self.subTest(text=text):
                self.set_log(child, text)
                started = time.monotonic()
                self.assertEventually(lambda: self.wintool.gettext(field) == shown, 2.5,
                                      f"{field} did not become {shown!r}")
                self.assertLess(time.monotonic() - started, 2.5)
        # The decoys around the targets never reach Spotwright.
        for field in (CALLSIGN, RST, FREQ):
            self.assertNotIn("DECOY", self.wintool.gettext(field))

    def test_closes_itself_when_the_sstv_window_goes(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        self.start_mmsstv(folder, "--call", "DL1ABC", "--freq", "14.230")
        spotwright = self.start_spotwright(folder)
        self.assertEventually(lambda: self.wintool.gettext(CALLSIGN) == "DL1ABC",
                              SHOW_SEQUENCE_S + 4)

        self.wintool.close_window("TMmsstv")
        closed = time.monotonic()
        self.assertTrue(self.wintool.wait_gone(MAIN, 5000))
        self.assertLess(time.monotonic() - closed, 2.5)
        self.assertEqual(spotwright.wait(timeout=10), 0)
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "closing showed a message box")
        # ... with its settings saved.
        settings = folder.file("Spotwright.ini").read_bytes().decode("utf-16").splitlines()
        self.assertIn("[TfrmMain]", settings)
        self.assertTrue(any(line.startswith("NormPos=") for line in settings), settings)

    def test_without_sstv_program_it_sits_idle_and_does_not_poll(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")
        spotwright = self.start_spotwright(folder)
        time.sleep(SHOW_SEQUENCE_S + 1.5)
        self.assertIsNone(spotwright.poll(), "Spotwright ended on its own")
        self.assertEqual(self.wintool.messagebox("")["hwnd"], 0, "an error box appeared")

        # MMSSTV started after the show sequence is not polled: the timer never started.
        self.start_mmsstv(folder, "--call", "DL1ABC", "--freq", "14.230")
        time.sleep(3)
        self.assertEqual(self.wintool.gettext(CALLSIGN), "")
        self.assertEqual(self.wintool.gettext(FREQ), "")

        self.wintool.close_window(MAIN)
        self.assertEqual(spotwright.wait(timeout=10), 0)

    # -- Start-up -------------------------------------------------------------------------

    def hold_lock(self, seconds):
        """Plays another program holding Spotwright's lock; wintool's end lets it go."""
        self.addCleanup(self.wintool.shutdown)
        self.assertEqual(self.wintool.run("hold-mutex", LOCK, seconds),
                         {"held": True, "existed": False}, "the lock was held before the test")

    def test_a_start_while_another_program_holds_the_lock_shows_a_box_and_ends(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES)
        self.hold_lock(120)
        # Beside another program's window of Spotwright's class and caption, which is no
        # Spotwright to bring forward.
        foreign = self.wintool.run("make-window", MAIN, "Spotwright")
        started = time.monotonic()
        process = self.start(folder.file("Spotwright.exe"))
        box = self.wintool.wait_messagebox("Spotwright", int((LOCK_WAIT_S + 30) * 1000))
        waited = time.monotonic() - started
        self.assertTrue(box["hwnd"], "no box (the start ended with exit code "
                                     f"{process.poll()})")
        self.assertEqual(box["text"], LOCK_HELD)
        self.assertGreaterEqual(waited, LOCK_WAIT_S - 0.5)
        self.assertEqual([w["hwnd"] for w in self.wintool.windows(MAIN)], [foreign])
        # Nothing was read or written: no settings file, no journal.
        self.assertEqual(sorted(path.name for path in folder.path.iterdir()),
                         sorted(SPOTWRIGHT_FILES))
        self.wintool.dismiss("Spotwright")
        self.assertEqual(process.wait(timeout=10), 1)

    def test_a_start_while_spotwright_is_closing_or_ending_waits_for_it_and_starts(self):
        # Closing: the settings file cannot be saved (it is a folder), so the close stops at
        # its box with the window still there. A start meanwhile must neither bring that
        # window forward nor end: it waits for the lock.
        folder = self.program_dir(*SPOTWRIGHT_FILES)
        # Local hosts, so that the close's library stop is quick once the box is gone; the
        # file held with no sharing, so that the close cannot save it and stops at its box.
        folder.file("Spotwright.ini").write_text(
            "[Servers]\r\nReportHost=127.0.0.1:9\r\nWebHost=127.0.0.1:9\r\n"
            "DXSummitHost=127.0.0.1:9\r\n", encoding="ascii")
        first = self.start_spotwright(folder)
        self.assertTrue(self.wintool.run("hold-file", folder.win("Spotwright.ini")))
        closing = self.wintool.find(MAIN)
        self.wintool.close_window(closing)
        self.assertTrue(self.wintool.wait_messagebox("Spotwright", 15000)["hwnd"],
                        "the close did not stop at its box")
        second = self.start(folder.file("Spotwright.exe"))
        # Its wait for the lock is 10 s in all; the close still has to stop the library (up to
        # 3 s with the collector out of reach) and end once its box is gone, so the box goes
        # soon (a start that does not wait has ended well within 2 s).
        time.sleep(2)
        self.assertIsNone(second.poll(), "the start ended while Spotwright was closing")
        self.assertEqual([w["hwnd"] for w in self.wintool.windows(MAIN)], [closing])
        self.wintool.dismiss("Spotwright")
        self.wintool.run("release-file", folder.win("Spotwright.ini"))
        self.assertEqual(first.wait(timeout=15), 0)
        window = self.wintool.wait_spotwright()
        self.assertTrue(window, "the start that waited has no window")
        self.assertNotEqual(window, closing)
        self.assertIsNone(second.poll())
        self.wintool.close_window(window)
        self.wintool.wait_messagebox("Spotwright", 15000)
        self.wintool.dismiss("Spotwright")
        self.assertEqual(second.wait(timeout=15), 0)

        # Ending: the lock still held, with no window, for 3 s (played by wintool), as by a
        # Spotwright whose window has gone and whose process has not ended yet.
        self.hold_lock(3)
        started = time.monotonic()
        third = self.start(folder.file("Spotwright.exe"))
        self.assertTrue(self.wintool.wait_spotwright(), "the start after the wait has no window")
        self.assertGreaterEqual(time.monotonic() - started, 2.5)
        self.assertIsNone(third.poll())
        self.assertEqual(self.wintool.messagebox("Spotwright")["hwnd"], 0)

        # And plainly: closed, and started again at once, as an operator might.
        window = self.wintool.find(MAIN)
        self.wintool.close_window(window)
        fourth = self.start(folder.file("Spotwright.exe"))
        self.assertEqual(third.wait(timeout=15), 0)
        self.assertTrue(self.wintool.wait_spotwright(), "the start right after a close has no window")
        self.assertIsNone(fourth.poll())

    def test_system_dlls_planted_beside_the_exe_are_not_loaded(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES)
        planted = ("winhttp.dll", "msimg32.dll")
        for name in planted:  # any DLL will do as the planted one
            folder.file(name).write_bytes(folder.file("PSKReporter.dll").read_bytes())
        # Wine loads its own DLL of such a name whatever lies beside the exe; with these
        # overrides it takes a file found there first, as Windows does.
        self.start(folder.file("Spotwright.exe"),
                   env={"WINEDLLOVERRIDES": "mscoree,mshtml=;winhttp,msimg32=n,b"})
        self.assertTrue(self.wintool.wait_spotwright(), "Spotwright's window did not appear")
        modules = self.wintool.run("modules", self.wintool.pid("Spotwright.exe"))
        by_name = {PureWindowsPath(path).name.lower(): path for path in modules}
        system = "c:\\windows\\system32\\"
        for name in planted:
            with self.subTest(dll=name):
                self.assertIn(name, by_name, modules)
                self.assertTrue(by_name[name].lower().startswith(system), by_name[name])
        beside = [path for path in modules
                  if str(PureWindowsPath(path).parent).lower() == folder.win().lower()]
        self.assertEqual(sorted(PureWindowsPath(path).name for path in beside),
                         ["PSKReporter.dll", "Spotwright.exe"])

    def test_a_second_close_request_during_the_close_is_ignored(self):
        folder = self.program_dir(*SPOTWRIGHT_FILES)
        spotwright = self.start_spotwright(folder)
        time.sleep(SHOW_SEQUENCE_S + 0.5)
        for _ in range(3):
            self.wintool.post(MAIN, 0x0010)  # WM_CLOSE
        self.assertEqual(spotwright.wait(timeout=10), 0)
        ini = folder.path / "Spotwright.ini"
        text = ini.read_bytes().decode("utf-16") if ini.exists() else ""
        self.assertEqual(text.count("[TfrmMain]"), 1)
