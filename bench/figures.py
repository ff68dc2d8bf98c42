#!/usr/bin/env python3
"""Measures the figures that show how light Spotwright is, under Wine, and prints each with how
it was measured; ends with a Markdown table, also written to build/bench/figures.md.

These are measurements, not tests: nothing here passes or fails on a time. Targets are shown
beside the figures for the reader.

Runs the Windows programs of build/win64/bin in the Wine prefix and on the X display that
WINEPREFIX and DISPLAY name (scripts/bench.sh builds and prepares all three) and, for the PSK
Reporter figures, the native build's pskreporter_datagram_sizes and psk_send_rate_bench
(--native-build). The sizes of the 32-bit programs are read from build/win32/bin (--win32-bin).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import process_usage  # noqa: E402
from spotwright_run import REPO, SHOW_SEQUENCE_S, SpotwrightRun  # noqa: E402
from wine_session import ipfix  # noqa: E402
from wine_session.local_servers import RecordingHttpServer, SilentServer, unused_port  # noqa: E402
from wine_session.prefix import (bin_dir, bin_file, prepare_prefix, require_display,  # noqa: E402
                                 wine_env)
from wine_session.programs import DEFAULT_LEFTOVER_IMAGES, kill_images, stop_all  # noqa: E402
from wine_session.wintool import WinTool  # noqa: E402

HEARD_CALL = "K1ABC"
SPOT_DUE_S = 45            # show sequence, first poll tick and the 15 s send timer, with room
UNRESOLVABLE_HOST = "collector.unresolvable.invalid"  # .invalid never resolves (RFC 6761)
UDP_IP_HEADERS = 28        # IPv4 (20) and UDP (8) headers around each datagram
ALL_PARTS = "files,cpu,close,tick,responsiveness,psk"


class Figures:
    """The figures so far; each is printed as it is added."""

    def __init__(self):
        self.rows = []

    def add(self, area, figure, value, target, how):
        self.rows.append((area, figure, value, target, how))
        print(f"[{area}] {figure}: {value}" + (f"  (target {target})" if target else ""), flush=True)
        print(f"    measured: {how}", flush=True)

    def markdown(self):
        lines = ["| Area | Figure | Value | Target | How measured |", "|---|---|---|---|---|"]
        for row in self.rows:
            lines.append("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |")
        return "\n".join(lines) + "\n"


def say(text):
    print(f"== {text}", flush=True)


def timed(call):
    started = time.monotonic()
    call()
    return time.monotonic() - started


# --- CPU and memory beside the stand-in ------------------------------------------------------

def measure_show_idle_and_memory(figures, wintool, idle_seconds):
    """One run with both destinations on local receivers: CPU during the show sequence, the
    spot's round trips, then idle polling and memory. Returns the datagrams the collector got."""
    http_server = RecordingHttpServer()
    try:
        return _show_idle_and_memory(figures, wintool, idle_seconds, http_server)
    finally:
        http_server.close()


def _show_idle_and_memory(figures, wintool, idle_seconds, http_server):
    with ipfix.listen_udp() as collector, SpotwrightRun(
            wintool, f"127.0.0.1:{collector.port}", f"127.0.0.1:{http_server.port}") as run:
        run.start_mmsstv(HEARD_CALL)
        spotwright = run.start_spotwright()
        pid = spotwright.pid
        at_window = process_usage.sample(pid)
        window_seen = time.monotonic()
        time.sleep(max(0.0, window_seen + SHOW_SEQUENCE_S + 0.3 - time.monotonic()))
        after_show = process_usage.sample(pid)
        show_wall = time.monotonic() - window_seen
        figures.add("CPU", "Show sequence", f"{after_show['cpu_s'] - at_window['cpu_s']:.2f} s CPU "
                    f"in {show_wall:.1f} s", "",
                    "CPU seconds (user+system, /proc/<pid>/stat of Spotwright's wine process) from "
                    f"its window appearing to the end of the 4 s show sequence; start-up of the "
                    f"process before the window: {at_window['cpu_s']:.2f} s")

        stall = watch_spot(run, "both destinations answering")
        if not http_server.wait_for(1, 10):
            raise RuntimeError("the spot did not reach the local DX Summit host")
        figures.add("Responsiveness", "Longest stall, both destinations answering",
                    stall_text(stall), "< 50 ms", stall["how"])

        time.sleep(2)
        wineserver = process_usage.wineserver_pid()
        before = process_usage.sample(pid)
        standin_before = process_usage.cpu_seconds(run.mmsstv.pid)
        server_before = process_usage.cpu_seconds(wineserver) if wineserver else None
        started = time.monotonic()
        say(f"idle polling for {idle_seconds} s")
        time.sleep(idle_seconds)
        after = process_usage.sample(pid)
        wall = time.monotonic() - started
        standin_used = process_usage.cpu_seconds(run.mmsstv.pid) - standin_before
        server_note = ""
        if server_before is not None:
            server_used = process_usage.cpu_seconds(wineserver) - server_before
            server_note = (f"; meanwhile Wine's server used {process_usage.percent_of_core(server_used, wall):.2f} % "
                           f"and the MMSSTV stand-in {process_usage.percent_of_core(standin_used, wall):.2f} % "
                           "(their share of the cross-process reads)")
        used = after["cpu_s"] - before["cpu_s"]
        figures.add("CPU", "Idle polling beside the SSTV stand-in",
                    f"{process_usage.percent_of_core(used, wall):.2f} % of one core "
                    f"({used:.2f} s in {wall:.0f} s)", "< 1-2 %",
                    "CPU seconds of Spotwright's wine process over the idle period after the spot, "
                    f"the poll timer reading MMSSTV's Log group once a second{server_note}")

        floor = watch_idle(run, 20)
        figures.add("Responsiveness", "Longest stall, no spot (noise floor)",
                    f"{floor['stall_ms']:.0f} ms", "", floor["how"])

        windows_pid = wintool.pid("Spotwright.exe")
        windows_view = wintool.cpu(windows_pid) if windows_pid else {}
        figures.add("Footprint", "Memory, steady", f"{after['rss_kib'] / 1024:.1f} MiB",
                    "", "VmRSS of Spotwright's wine process at the end of the idle period (includes "
                    "Wine's own libraries); Windows' view through wintool cpu: working set "
                    f"{windows_view.get('working_set', 0) / 1048576:.1f} MiB")
        figures.add("Footprint", "Memory, peak", f"{after['peak_rss_kib'] / 1024:.1f} MiB", "",
                    "VmHWM of Spotwright's wine process after start, spot and idle; wintool cpu: "
                    f"peak working set {windows_view.get('peak_working_set', 0) / 1048576:.1f} MiB")
        figures.add("Footprint", "Handles (proxy)",
                    f"{after['fds']} descriptors, {after['threads']} threads", "",
                    "open descriptors (/proc/<pid>/fd) and threads of the wine process; wintool cpu "
                    f"reports handles={windows_view.get('handles', 0)}, GDI="
                    f"{windows_view.get('gdi_objects', 0)}, USER={windows_view.get('user_objects', 0)}"
                    " (Wine 8 leaves these counts at 0)")

        took = timed(lambda: (wintool.close_window(run.window), spotwright.wait(timeout=20)))
        say(f"closed in {took:.1f} s")
        collector.wait_for(1, timeout=5)
        return collector.datagrams()


def measure_close_waits(figures, wintool):
    """Closing with the logbook stand-in open and "Control OmniRig" ticked: the close switches
    the logbook's rig control off and waits a second for it."""
    with SpotwrightRun(wintool, "127.0.0.1:9", "127.0.0.1:9", omnirig=True,
                       with_logbook=True) as run:
        run.start_logbook()
        run.start_mmsstv(HEARD_CALL)
        spotwright = run.start_spotwright()
        time.sleep(SHOW_SEQUENCE_S + 1.0)
        before = process_usage.cpu_seconds(spotwright.pid)
        started = time.monotonic()
        wintool.close_window(run.window)
        ended = process_usage.wait_unreaped(spotwright, 20)
        if ended is None:
            raise RuntimeError("Spotwright did not end within 20 s of the close")
        used = process_usage.cpu_seconds(spotwright.pid) - before
        spotwright.wait(timeout=5)
        wall = ended - started
        figures.add("CPU", "Close waits (logbook open, Control OmniRig ticked)",
                    f"{used:.2f} s CPU in {wall:.2f} s ({process_usage.percent_of_core(used, wall):.1f} % "
                    "of one core)", "",
                    "CPU seconds of Spotwright's wine process from WM_CLOSE to the process's end "
                    "(read from /proc before reaping it); the close waits 1 s for the logbook, then "
                    "Wine tears the process down")


# --- Poll tick ---------------------------------------------------------------------------------

def measure_poll_tick(figures, wintool, ticks):
    with SpotwrightRun(wintool, "127.0.0.1:9", "127.0.0.1:9") as run:
        run.start_mmsstv(HEARD_CALL)
        bench = bin_file("poll_tick_bench.exe")
        completed = subprocess.run(["wine", str(bench), str(ticks)], env=wine_env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    output = completed.stdout.decode("utf-8", "replace").replace("\r", "")
    print(output, end="", flush=True)
    found = re.search(r"median_us=(\d+) p95_us=(\d+) worst_us=(\d+)", output)
    if completed.returncode != 0 or not found:
        raise RuntimeError(f"poll_tick_bench failed: {output.strip()}")
    median, p95, worst = (int(v) for v in found.groups())
    how = (f"poll_tick_bench.exe: ReadLogPanel through the real Win32Desktop against the MMSSTV "
           f"stand-in, {ticks} ticks back to back, QueryPerformanceCounter around each")
    figures.add("Poll tick", "Median", f"{median / 1000:.2f} ms", "", how)
    figures.add("Poll tick", "95th percentile / worst", f"{p95 / 1000:.2f} ms / {worst / 1000:.2f} ms",
                "", "same run; at one tick a second the median is "
                f"{median / 10000:.2f} % of the time on the UI thread")


# --- Responsiveness ----------------------------------------------------------------------------

def watch_spot(run, label, baseline_rounds=40, linger_s=2.0):
    """After the show sequence: the idle round trip of an empty message (WM_NULL) sent to the
    window, then round trips in a tight loop until the spot is counted and `linger_s` more. The
    stall is the longest round trip minus the idle median; the longest in the second before the
    counter changed is the spot's own. Every few rounds the counter is read, which is itself a
    message to the window's thread and is timed the same way."""
    time.sleep(SHOW_SEQUENCE_S + 0.5)
    baseline = [timed(run.round_trip) for _ in range(baseline_rounds)]
    idle = statistics.median(baseline)
    trips = []  # (when it ended, how long it took)
    counted_at = None
    deadline = time.monotonic() + SPOT_DUE_S
    while time.monotonic() < deadline:
        trips.append((time.monotonic(), timed(run.round_trip)))
        if len(trips) % 5 == 0:
            started = time.monotonic()
            count = run.spot_count()
            ended = time.monotonic()
            trips.append((ended, ended - started))
            if counted_at is None and count >= 1:
                counted_at = time.monotonic()
        if counted_at is not None and time.monotonic() - counted_at >= linger_s:
            break
    if counted_at is None:
        raise RuntimeError(f"{label}: the spot was not counted within {SPOT_DUE_S} s")
    longest_ended, longest = max(trips, key=lambda trip: trip[1])
    at_spot = max(took for ended, took in trips if counted_at - 1.0 <= ended <= counted_at)
    stall_ms = max(0.0, longest - idle) * 1000
    load = os.getloadavg()[0]
    how = (f"{len(trips)} WM_NULL round trips (wintool send, SendMessageTimeout) in a tight loop "
           f"from the show sequence's end until {linger_s:.0f} s after the spot was counted; "
           f"longest {longest * 1000:.0f} ms ({longest_ended - counted_at:+.1f} s from the count) "
           f"minus the idle median {idle * 1000:.1f} ms; longest in the second before the counter "
           f"changed (the spot going out) {at_spot * 1000:.0f} ms; load average {load:.1f} on "
           f"{os.cpu_count()} cores")
    say(f"{label}: longest round trip {longest * 1000:.0f} ms at {longest_ended - counted_at:+.1f} s "
        f"from the count, at the spot {at_spot * 1000:.0f} ms, idle {idle * 1000:.1f} ms, "
        f"load {load:.1f}")
    return {"stall_ms": stall_ms, "at_spot_ms": max(0.0, at_spot - idle) * 1000, "how": how}


def stall_text(stall):
    return f"{stall['stall_ms']:.0f} ms overall, {stall['at_spot_ms']:.0f} ms as the spot went out"


def watch_idle(run, seconds):
    """The same tight loop of round trips with nothing happening but the poll timer: the noise
    floor the stalls above are read against."""
    idle = statistics.median(timed(run.round_trip) for _ in range(40))
    longest = 0.0
    rounds = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        longest = max(longest, timed(run.round_trip))
        rounds += 1
    return {"stall_ms": max(0.0, longest - idle) * 1000,
            "how": f"{rounds} WM_NULL round trips in a tight loop for {seconds:.0f} s after the idle "
                   f"period, no spot due, the poll timer running; longest {longest * 1000:.0f} ms "
                   f"minus the idle median {idle * 1000:.1f} ms; load average "
                   f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores"}


def measure_unreachable_destinations(figures, wintool):
    scenarios = [
        ("DX Summit host not listening", lambda: (None, f"127.0.0.1:{unused_port()}", None)),
        ("DX Summit host accepting but silent", silent_dx_summit),
        ("PSK Reporter host unresolvable", unresolvable_collector),
    ]
    for label, prepare in scenarios:
        say(label)
        closer, dx_summit, report = prepare()
        try:
            with ipfix.listen_udp() as collector, SpotwrightRun(
                    wintool, report or f"127.0.0.1:{collector.port}", dx_summit) as run:
                run.start_mmsstv(HEARD_CALL)
                spotwright = run.start_spotwright()
                stall = watch_spot(run, label)
                took = timed(lambda: (wintool.close_window(run.window), spotwright.wait(timeout=30)))
                figures.add("Responsiveness", f"Longest stall, {label}", stall_text(stall),
                            "< 50 ms", stall["how"] + f"; the program then closed in {took:.1f} s")
        finally:
            if closer:
                closer()


def silent_dx_summit():
    silent = SilentServer()
    return silent.close, f"127.0.0.1:{silent.port}", None


def unresolvable_collector():
    http_server = RecordingHttpServer()
    return http_server.close, f"127.0.0.1:{http_server.port}", f"{UNRESOLVABLE_HOST}:4739"


# --- Footprint and PSK Reporter -----------------------------------------------------------------

MIB = 1024 * 1024
PAIR = ("Spotwright.exe", "PSKReporter.dll")


def kib(size):
    return f"{size / 1024:.1f} KiB ({size:,} bytes)"


def measure_files(figures, bins):
    """Each program file's size and each bitness's pair: the stripped Release binaries that the
    release zips hold (scripts/package.sh builds them the same way)."""
    for bitness, folder in bins.items():
        paths = [folder / name for name in PAIR]
        missing = [str(path) for path in paths if not path.is_file()]
        if missing:
            say(f"{bitness} not built, no sizes: {', '.join(missing)} missing")
            continue
        sizes = [path.stat().st_size for path in paths]
        for name, size in zip(PAIR, sizes):
            figures.add("Footprint", f"{name} size, {bitness}", kib(size), "",
                        f"file size in {folder} (Release, as in the release zips: optimized for "
                        "size, C++ runtime linked in, stripped)")
        pair = sum(sizes)
        figures.add("Footprint", f"Spotwright.exe + PSKReporter.dll, {bitness}",
                    f"{kib(pair)}, {'under' if pair < MIB else 'over'} 1 MiB", "< 1 MiB",
                    "the two file sizes above added up")


def measure_psk_reporter(figures, native_build, captured):
    sizes = subprocess.run([str(native_build / "pskreporter" / "pskreporter_datagram_sizes")],
                           stdout=subprocess.PIPE, check=True, text=True, timeout=60).stdout
    print(sizes, end="", flush=True)
    parsed = {}
    for reports, kind, size in re.findall(r"(\d+) report\(s\), (with|without) templates\s*:\s*(\d+) bytes",
                                          sizes):
        parsed[(int(reports), kind)] = int(size)
    for reports in (1, 50):
        with_t, without_t = parsed[(reports, "with")], parsed[(reports, "without")]
        figures.add("PSK Reporter", f"Datagram, {reports} report{'s' if reports > 1 else ''}",
                    f"{with_t} bytes with templates, {without_t} without", "",
                    "UDP payload from pskreporter_datagram_sizes (six-character calls, SSTV, 20 m); "
                    f"on the wire add {UDP_IP_HEADERS} bytes of IPv4 and UDP headers")
    if captured:
        first = captured[0][0]
        senders = len(ipfix.decode(first)["senders"])
        figures.add("PSK Reporter", "Datagram captured from Spotwright",
                    f"{len(first)} bytes ({senders} report, templates included)", "",
                    "the first datagram Spotwright sent to a local collector (ipfix.listen_udp) in "
                    "the CPU run, as received")

    rate = subprocess.run([str(native_build / "bench" / "psk_send_rate_bench"), "60", "4"],
                          stdout=subprocess.PIPE, check=True, text=True, timeout=60).stdout
    print(rate, end="", flush=True)
    hours = re.findall(r"hour=(\d+) datagrams=(\d+) with_templates=(\d+) bytes=(\d+)", rate)
    summary = re.search(r"shortest_gap_s=(-?\d+) sooner_than_spacing=(\d+)", rate)
    per_hour = ", ".join(f"h{h}: {d} ({b} bytes)" for h, d, _t, b in hours)
    figures.add("PSK Reporter", "Datagrams per hour, one QSO a minute",
                f"{max(int(d) for _h, d, _t, _b in hours)} per hour ({per_hour})",
                "<= 12 per hour (one per 5 min unless full)",
                "psk_send_rate_bench: the library's SendPolicy with a simulated clock, a new "
                "station every 60 s for 4 h, polled every second; shortest gap between datagrams "
                f"{summary.group(1)} s, {summary.group(2)} datagrams sooner than 300 s after the "
                "previous")


# --- Main ---------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--native-build", type=Path, default=REPO / "build" / "native")
    parser.add_argument("--win32-bin", type=Path, default=REPO / "build" / "win32" / "bin",
                        help="the 32-bit programs, for their sizes (the 64-bit ones: SPOTWRIGHT_BIN)")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--ticks", type=int, default=500)
    parser.add_argument("--parts", default=ALL_PARTS,
                        help=f"comma-separated subset of {ALL_PARTS}")
    parser.add_argument("--out", type=Path, default=REPO / "build" / "bench" / "figures.md")
    options = parser.parse_args()

    require_display()
    prepare_prefix()
    parts = set(options.parts.split(","))
    figures = Figures()
    captured = []
    wintool = WinTool()
    try:
        kill_images(DEFAULT_LEFTOVER_IMAGES, wintool)
        if "files" in parts:
            say("footprint on disk")
            measure_files(figures, {"win64": bin_dir(), "win32": options.win32_bin})
        if "cpu" in parts:
            say("CPU during the show sequence, a spot, idle polling; memory")
            captured = measure_show_idle_and_memory(figures, wintool, options.idle_seconds)
        if "close" in parts:
            say("CPU during the close waits")
            measure_close_waits(figures, wintool)
        if "tick" in parts:
            say("poll tick")
            measure_poll_tick(figures, wintool, options.ticks)
        if "responsiveness" in parts:
            say("responsiveness with a destination unreachable")
            measure_unreachable_destinations(figures, wintool)
        if "psk" in parts:
            say("PSK Reporter traffic")
            measure_psk_reporter(figures, options.native_build, captured)
    finally:
        stop_all()
        wintool.shutdown()

    table = figures.markdown()
    options.out.parent.mkdir(parents=True, exist_ok=True)
    options.out.write_text(table)
    print("\n" + table, end="")
    print(f"(written to {options.out})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
