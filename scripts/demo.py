#!/usr/bin/env python3
"""A short scripted demo of Spotwright under Wine, for machines without a display.

The stand-in SSTV program shows a station; Spotwright mirrors it; 15 s later the spot goes to a
local PSK Reporter collector (UDP) and a local DX Summit host (HTTP), both on 127.0.0.1, which
print what they received. A screenshot is saved, then the stand-in closes and Spotwright with it.
With --window-screenshots the spot history (beside a few spots of an earlier run, from the
journal) and the spotting settings dialog are opened and saved as well, each on its own, beside
the screenshot: <name>-history.png and <name>-spotting-settings.png.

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
from wine_session.local_node import LocalNode
from wine_session.local_servers import RecordingHttpServer
from wine_session.prefix import prepare_prefix, screenshot, wait_until
from wine_session.program_folders import SPOTWRIGHT_FILES, TempProgramDir
from wine_session.programs import start, start_standin, stop_all
from wine_session.spotwright_form import CALLSIGN, LOG_CALL, PANEL, spotting_settings
from wine_session.wintool import WinTool

REPO = Path(__file__).resolve().parents[1]

CALLSIGN_FIELD = CALLSIGN
WM_SYSCOMMAND = 0x0112
HISTORY_COMMAND, SETTINGS_COMMAND = 0x0110, 0x0120  # the system menu's items

# An earlier run's spots, as the journal keeps them.
EARLIER_SPOTS = (
    "utc,callsign,frequency_khz,destination,outcome\r\n"
    "2026-12-15T16:02:41Z,VK2XYZ,14230,PSK Reporter,sent: in a datagram at 2026-12-15T16:02:41Z\r\n"
    "2026-12-15T16:02:41Z,VK2XYZ,14230,DX Summit,failed: timed out\r\n"
    "2026-12-15T16:09:03Z,TEST,14230,PSK Reporter,skipped: the Callsign field does not hold a "
    "callsign\r\n"
    "2026-12-15T16:09:03Z,TEST,14230,DX Summit,skipped: the Callsign field does not hold a "
    "callsign\r\n"
    "2026-12-15T16:15:08Z,OK1ABC,7171,PSK Reporter,sent: in a datagram at 2026-12-15T16:20:12Z\r\n"
    "2026-12-15T16:15:08Z,OK1ABC,7171,DX Summit,sent: HTTP 200\r\n")


def say(text):
    print(f"[demo] {text}", flush=True)


def crop_to_windows(png, wintool, classes, margin=8):
    boxes = [wintool.info(c)["rect"] for c in classes if wintool.find(c)]
    if not boxes:
        return
    left = max(0, min(b[0] for b in boxes) - margin)
    top = max(0, min(b[1] for b in boxes) - margin)
    right = max(b[2] for b in boxes) + margin
    bottom = max(b[3] for b in boxes) + margin
    subprocess.run(["convert", str(png), "-crop",
                    f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(png)],
                   check=True)


def screenshot_of(window_class, picture, wintool):
    """Waits for the window, lets it paint, and saves it alone."""
    wait_until(lambda: wintool.find(window_class), 10)
    time.sleep(1.0)
    screenshot(picture)
    crop_to_windows(picture, wintool, [window_class], margin=0)  # the window alone
    say(f"screenshot of {window_class} saved to {picture}")


def window_screenshots(picture, wintool):
    main_window = wintool.find("TfrmMain")
    wintool.post(main_window, WM_SYSCOMMAND, HISTORY_COMMAND, 0)
    history = picture.with_name(picture.stem + "-history.png")
    screenshot_of("SpotwrightHistory", history, wintool)
    wintool.close_window("SpotwrightHistory")
    wintool.post(main_window, WM_SYSCOMMAND, SETTINGS_COMMAND, 0)
    settings = picture.with_name(picture.stem + "-spotting-settings.png")
    screenshot_of("SpotwrightSpottingSettings", settings, wintool)
    wintool.close_window("SpotwrightSpottingSettings")
    wait_until(lambda: not wintool.find("SpotwrightSpottingSettings"), 5)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", type=Path, default=REPO / "build" / "win64" / "bin",
                        help="the built Windows programs (Spotwright, the stand-in, wintool)")
    parser.add_argument("--screenshot", default=str(REPO / "build" / "demo" / "spotwright.png"))
    parser.add_argument("--callsign", default="F4XYZ/P")
    parser.add_argument("--window-screenshots", action="store_true",
                        help="also save the spot history and the spotting settings dialog")
    options = parser.parse_args()

    prepare_prefix()
    folder = TempProgramDir(*SPOTWRIGHT_FILES, "MMSSTV.EXE", source=options.bin,
                            prefix="spotwright-demo-")
    collector = ipfix.listen_udp(0)
    web = RecordingHttpServer(label="DX Summit host")
    node = LocalNode("spider", label="DX cluster node")
    udp_port, http_port = collector.port, web.port
    say(f"local PSK Reporter collector on udp 127.0.0.1:{udp_port}, "
        f"DX Summit host on http 127.0.0.1:{http_port}, "
        f"DX cluster node on telnet 127.0.0.1:{node.port}")

    (folder.path / "Spotwright.ini").write_text(spotting_settings(
        "DL0SWT", "JO62QM", f"127.0.0.1:{udp_port}", f"127.0.0.1:{http_port}",
        f"127.0.0.1:{http_port}", "PixelsPerInch=96", "NormPos=600,40,897,279")
        + f"[Cluster]\r\nNode=127.0.0.1:{node.port}\r\n", encoding="ascii")
    if options.window_screenshots:
        (folder.path / "Spotwright-spots.csv").write_bytes(EARLIER_SPOTS.encode("ascii"))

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
        wait_until(lambda: node.commands, 10)
        time.sleep(1.5)  # the node's echo
        picture = Path(options.screenshot)
        picture.parent.mkdir(parents=True, exist_ok=True)
        screenshot(picture)
        crop_to_windows(picture, wintool, ["TfrmMain", "TMmsstv"])
        say(f"screenshot saved to {picture}")
        if options.window_screenshots:
            time.sleep(2)  # the PSK Reporter report leaves in the library's first datagram
            window_screenshots(picture, wintool)
        spots = wintool.gettext(PANEL + "/Static#7")
        say(f'"Spots:" shows {spots}')

        say("closing the stand-in SSTV program; Spotwright follows it")
        wintool.close_window("TMmsstv")
        spotwright.wait(timeout=20)
        collector.wait_for(1, timeout=5)
        for datagram in collector.decoded():
            print("[PSK Reporter collector] " + json.dumps(
                {"receivers": datagram["receivers"], "senders": datagram["senders"]}), flush=True)
        journal = (folder.path / "Spotwright-spots.csv").read_text(encoding="utf-8")
        for row in journal.splitlines():
            if ",DX cluster," in row:
                print(f"[journal] {row}", flush=True)
        confirmed = ",DX cluster,sent: confirmed by the node" in journal
        ok = bool(web.request_lines) and bool(collector.datagrams()) and confirmed
        say("done" if ok else "a receiver got nothing")
        return 0 if ok else 1
    finally:
        stop_all()
        wintool.shutdown()
        web.close()
        node.close()
        collector.close()
        folder.cleanup()


if __name__ == "__main__":
    sys.exit(main())
