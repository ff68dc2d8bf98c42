"""One Spotwright run under Wine for the benchmarks and the soak: a program folder of its own
with a Spotwright.ini that ticks the destinations and points [Servers] at local receivers, the
SSTV stand-in (and, when asked, the logbook stand-in) beside it.

Runs the Windows programs of build/win64/bin in the Wine prefix and on the X display that
WINEPREFIX and DISPLAY name (scripts/bench.sh and scripts/soak.sh prepare all three).
"""

import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "scripts"))
from wine_session.program_folders import SPOTWRIGHT_FILES, TempProgramDir  # noqa: E402
from wine_session.programs import (DEFAULT_LEFTOVER_IMAGES, kill_images, start,  # noqa: E402
                                   start_standin, stop_all)
from wine_session.spotwright_form import CALLSIGN, LOG_CALL, PANEL, spotting_settings  # noqa: E402

SPOTS_LABEL = PANEL + "/Static#7"   # the number after "Spots:"
CALLSIGN_FIELD = CALLSIGN
MY_CALL = "DL1ABC"
MY_GRID = "JO62QM"
FREQUENCY_MHZ = "14.230"
SHOW_SEQUENCE_S = 4.0
WM_NULL = 0


class SpotwrightRun:
    """Spotwright beside the stand-ins in a fresh folder. `report_host`, `dx_summit_host` and
    `web_host` are "host:port" texts for [Servers]; `omnirig` ticks "Control OmniRig"."""

    def __init__(self, wintool, report_host, dx_summit_host, web_host="127.0.0.1:9",
                 omnirig=False, with_logbook=False):
        self.wintool = wintool
        files = [*SPOTWRIGHT_FILES, "MMSSTV.EXE"] + (["Logbook.exe"] if with_logbook else [])
        self.folder = TempProgramDir(*files, prefix="spotwright-bench-")
        more_keys = ["cbOmnirig_Checked=True"] if omnirig else []
        self.folder.file("Spotwright.ini").write_text(spotting_settings(
            MY_CALL, MY_GRID, report_host, dx_summit_host, web_host, *more_keys), encoding="ascii")
        self.process = None
        self.window = 0
        self.mmsstv = None
        self.logbook = None

    def start_mmsstv(self, callsign):
        self.mmsstv, _record = start_standin(
            self.folder.file("MMSSTV.EXE"), ["--call", callsign, "--freq", FREQUENCY_MHZ])
        return self.mmsstv

    def start_logbook(self):
        self.logbook, _record = start_standin(self.folder.file("Logbook.exe"))
        return self.logbook

    def start_spotwright(self):
        """Starts Spotwright and waits for its window; returns the process."""
        self.process = start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright(15000)
        if not self.window:
            raise RuntimeError("Spotwright's window did not appear")
        return self.process

    def spot_count(self):
        return int(self.wintool.gettext(SPOTS_LABEL) or 0)

    def shown_callsign(self):
        return self.wintool.gettext(CALLSIGN_FIELD)

    def show_station(self, callsign):
        """The SSTV stand-in's Log group shows another callsign."""
        if not self.wintool.settext_path("TMmsstv", LOG_CALL, callsign):
            raise RuntimeError(f"the SSTV stand-in did not take {callsign}")

    def round_trip(self, timeout_ms=1000):
        """Sends the window an empty message (WM_NULL) and waits for its answer."""
        self.wintool.send(self.window, WM_NULL, timeout_ms=timeout_ms)

    def cleanup(self):
        stop_all()
        kill_images(DEFAULT_LEFTOVER_IMAGES, self.wintool)
        self.folder.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.cleanup()
