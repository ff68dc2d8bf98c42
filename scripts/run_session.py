#!/usr/bin/env python3
"""Spotwright under Wine for an operator at a desktop; scripts/run.sh starts it.

Spotwright runs from FOLDER (Spotwright.exe and PSKReporter.dll, and the stand-in MMSSTV.EXE,
which is started beside it unless --no-standin is given). Before the start, the [Servers]
section of FOLDER/Spotwright.ini is set for the run; the rest of the file (the operator's
choices, which Spotwright saves at close) is kept.

  default         all three hosts are local receivers on 127.0.0.1, which print what they
                  get: spots of the stand-in's invented stations never leave the machine
  --live          PSK Reporter's test port (report.pskreporter.info:14739), which checks
                  reports and files none, and the real map page; DX Summit has no test
                  service, so its spots still go to the local receiver
  --live --live   the real networks: PSK Reporter, its map page and DX Summit

--print-settings prints the [Servers] section a run would use and stops (nothing is started).
A run uses the Wine prefix and the X display that WINEPREFIX and DISPLAY name; scripts/run.sh
prepares both, then starts this.
"""

import argparse
import subprocess
import sys
import time
from pathlib import Path

from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer
from wine_session.programs import start_standin, stop_all

REPO = Path(__file__).resolve().parents[1]

SETTINGS_FILE = "Spotwright.ini"
SERVERS_SECTION = "Servers"
# PSK Reporter's report host and its test port, which checks reports but files none.
REPORT_HOST = "report.pskreporter.info"
REPORT_TEST_PORT = 14739
WEB_HOST = "pskreporter.info"
DX_SUMMIT_HOST = "www.dxsummit.fi"


def say(text):
    print(f"[run] {text}", flush=True)


def servers_settings(live, udp_port, http_port):
    """The [Servers] keys for a run: `live` is how often --live was given."""
    local_http = f"127.0.0.1:{http_port}"
    if live == 0:
        return {"ReportHost": f"127.0.0.1:{udp_port}", "WebHost": local_http,
                "DXSummitHost": local_http}
    if live == 1:
        return {"ReportHost": f"{REPORT_HOST}:{REPORT_TEST_PORT}", "WebHost": WEB_HOST,
                "DXSummitHost": local_http}
    return {"ReportHost": REPORT_HOST, "WebHost": WEB_HOST, "DXSummitHost": DX_SUMMIT_HOST}


def section_text(servers):
    return "\r\n".join([f"[{SERVERS_SECTION}]", *(f"{k}={v}" for k, v in servers.items())]) + "\r\n"


def read_settings(path):
    """The file's text and the encoding to write it back in (Spotwright saves UTF-16)."""
    if not path.exists():
        return "", "utf-16"
    data = path.read_bytes()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        return data.decode("utf-16"), "utf-16"
    if data[:3] == b"\xef\xbb\xbf":
        return data[3:].decode("utf-8"), "utf-8-sig"
    return data.decode("cp1252", errors="replace"), "cp1252"


def with_servers(text, servers):
    """`text` of an INI file with its [Servers] section replaced by `servers`."""
    kept = []
    skipping = False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            skipping = stripped[1:-1].strip().lower() == SERVERS_SECTION.lower()
        if not skipping:
            kept.append(line)
    while kept and not kept[-1].strip():
        kept.pop()
    body = "\r\n".join(kept) + ("\r\n" if kept else "")
    return body + section_text(servers)


def write_servers(folder, servers):
    path = folder / SETTINGS_FILE
    text, encoding = read_settings(path)
    path.write_bytes(with_servers(text, servers).encode(encoding))
    return path


def print_new_reports(collector, shown):
    """Prints the reports of datagrams that arrived since the last call; returns the count."""
    decoded = collector.decoded()
    for datagram in decoded[shown:]:
        for receiver in datagram["receivers"]:
            print("[local PSK Reporter collector] receiver "
                  f"{receiver.get('receiverCallsign')} {receiver.get('receiverLocator')}", flush=True)
        for sender in datagram["senders"]:
            print(f"[local PSK Reporter collector] heard {sender.get('senderCallsign')} on "
                  f"{sender.get('frequency')} Hz, mode {sender.get('mode')}", flush=True)
    return len(decoded)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folder", default=str(REPO / "build" / "run"))
    parser.add_argument("--live", action="count", default=0)
    parser.add_argument("--no-standin", action="store_true",
                        help="do not start the stand-in SSTV program (your own MMSSTV is used)")
    parser.add_argument("--print-settings", action="store_true")
    options = parser.parse_args()
    folder = Path(options.folder).resolve()

    collector = ipfix.listen_udp(0)
    # Stands in for DX Summit and the PSK Reporter web site: prints each request.
    web = RecordingHttpServer(
        label="local web host",
        body=b"OK (local web host of scripts/run.sh; nothing was sent anywhere)")
    servers = servers_settings(options.live, collector.port, web.port)
    if options.print_settings:
        collector.close()
        web.close()
        sys.stdout.write(section_text(servers).replace("\r\n", "\n"))
        return 0

    settings = write_servers(folder, servers)
    say(f"settings: {settings} (its [Servers] section is set for this run)")
    for key, value in servers.items():
        say(f"  {key}={value}")
    if options.live == 0:
        say("spots go to the local receivers only; they print what they get below")
    elif options.live == 1:
        say("PSK Reporter reports go to its TEST port (checked, not filed); DX Summit stays local")
    else:
        say("LIVE: spots go to the real PSK Reporter and DX Summit")

    shown = 0
    try:
        if not options.no_standin:
            start_standin(folder / "MMSSTV.EXE", ["--freq", "14.230", "--rst", "595"])
            say("the stand-in SSTV program is running: type a callsign into its Log group")
        spotwright = subprocess.Popen(["wine", str(folder / "Spotwright.exe")], cwd=str(folder),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        say("Spotwright is running; close its window to end")
        while spotwright.poll() is None:
            time.sleep(0.5)
            shown = print_new_reports(collector, shown)
        shown = print_new_reports(collector, shown)
        return 0
    finally:
        stop_all()
        web.close()
        collector.close()


if __name__ == "__main__":
    sys.exit(main())
