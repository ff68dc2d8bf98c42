"""The main window under Wine, looked at from outside: its controls against the layout table,
the show sequence, mirroring of the SSTV program's Log group, and closing with it."""

import time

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
