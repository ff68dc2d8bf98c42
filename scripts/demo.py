#!/usr/bin/env python3
"""A short scripted demo of Spotwright under Wine, for machines without a display.

The stand-in SSTV program shows a station; Spotwright mirrors it; 15 s later the spot goes to a
local PSK Reporter collector (UDP) and a local DX Summit host (HTTP), both on 127.0.0.1, which
print what they received. A screenshot is saved, then the stand-in closes and Spotwright with it.

Runs in the Wine prefix and on the X display that WINEPREFIX and DISPLAY name (a virtual display
is fine); scripts/run.sh and scripts/screenshot.sh prepare both, then start this.
"""

import argparse
import json
import subprocess
import sys
import time
from pathlib import Path

from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer
from wine_session.prefix import prepare_prefix, screenshot, wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES, TempProgramDir
from wine_session.programs import start, start_standin, stop_all
from wine_session.spotwright_form import CALLSIGN, LOG_CALL, PANEL, spotting_settings
from wine_session.wintool import WinTool

REPO = Path(__file__).resolve().parents[1]

CALLSIGN_FIELD = CALLSIGN


def say(text):
    print(f"[demo] {text}", flush=True)


def crop_to_windows(png, wintool, classes):
    boxes = [wintool.info(c)["rect"] for c in classes if wintool.find(c)]
    if not boxes:
        return
    left = max(0, min(b[0] for b in boxes) - 8)
    top = max(0, min(b[1] for b in boxes) - 8)
    right = max(b[2] for b in boxes) + 8
    bottom = max(b[3] for b in boxes) + 8
    subprocess.run(["convert", str(png), "-crop",
                    f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(png)],
                   check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", type=Path, default=REPO / "build" / "win64" / "bin",
                        help="the built Windows programs (Spotwright, the stand-in, wintool)")
    parser.add_argument("--screenshot", default=str(REPO / "build" / "demo" / "spotwright.png"))
    parser.add_argument("--callsign", default="F4XYZ/P")
    options = parser.parse_args()

    prepare_prefix()
    folder = TempProgramDir(*SPOTWRIGHT_FILES, "MMSSTV.EXE", source=options.bin,
                            prefix="spotwright-demo-")
    collector = ipfix.listen_udp(0)
    web = RecordingHttpServer(label="DX Summit host")
    udp_port, http_port = collector.port, web.port
    say(f"local PSK Reporter collector on udp 127.0.0.1:{udp_port}, "
        f"DX Summit host on http 127.0.0.1:{http_port}")

    (folder.path / "Spotwright.ini").write_text(spotting_settings(
        "DL0SWT", "JO62QM", f"127.0.0.1:{udp_port}", f"127.0.0.1:{http_port}",
        f"127.0.0.1:{http_port}", "PixelsPerInch=96", "NormPos=600,40,897,279"), encoding="ascii")

    wintool = WinTool(options.bin / "wintool.exe")
    try:
        start_standin(folder.file("MMSSTV.EXE"),
                      ["--freq", "14.230", "--rst", "595", "--call", ""])
        spotwright = start(folder.file("Spotwright.exe"))
        say("Spotwright started beside the stand-in SSTV program; show sequence (4 s)...")
        wintool.wait_spotwright()
        time.sleep(4.5)
        say(f"the stand-in SSTV program now shows {options.callsign} on 14.230 MHz, report 595")
        wintool.settext_path("TMmsstv", LOG_CALL, options.callsign)
        wait_until(lambda: wintool.gettext(CALLSIGN_FIELD) == options.callsign, 5)
        say(f"Spotwright mirrors callsign {wintool.gettext(CALLSIGN_FIELD)!r}; the spot goes out "
            "in 15 s")
        wait_until(lambda: web.request_lines, 20)
        time.sleep(0.5)
        picture = Path(options.screenshot)
        picture.parent.mkdir(parents=True, exist_ok=True)
        screenshot(picture)
        crop_to_windows(picture, wintool, ["TfrmMain", "TMmsstv"])
        say(f"screenshot saved to {picture}")
        spots = wintool.gettext(PANEL + "/Static#7")
        say(f'"Spots:" shows {spots}')

        say("closing the stand-in SSTV program; Spotwright follows it")
        wintool.close_window("TMmsstv")
        spotwright.wait(timeout=20)
        collector.wait_for(1, timeout=5)
        for datagram in collector.decoded():
            print("[PSK Reporter collector] " + json.dumps(
                {"receivers": datagram["receivers"], "senders": datagram["senders"]}), flush=True)
        ok = bool(web.request_lines) and bool(collector.datagrams())
        say("done" if ok else "a receiver got nothing")
        return 0 if ok else 1
    finally:
        stop_all()
        wintool.shutdown()
        web.close()
        collector.close()
        folder.cleanup()


if __name__ == "__main__":
    sys.exit(main())
