#!/usr/bin/env python3
"""A bounded soak of Spotwright under Wine (not part of the default test run: scripts/soak.sh).

Spotwright runs beside the SSTV stand-in with both destinations ticked, reporting to local
receivers (a UDP collector for PSK Reporter, an HTTP server for DX Summit). Every 20 s the
stand-in shows another station, a callsign never used before in the run (the PSK Reporter
library drops a callsign repeated on the same band within the hour). Every minute Spotwright's
memory, descriptors, threads and wintool's view of it are sampled. At the end the stand-in
closes and Spotwright follows it, flushing its last datagram.

Checked: every station was received exactly once by each receiver (one DX Summit request, one
PSK Reporter sender record across all datagrams), the counter shows every spot, the program
ended by itself with exit code 0, and memory, descriptors and threads are flat from the first
minute's sample to the last. Exit code 0 when all holds, 1 otherwise.

    bench/soak.py [--minutes N]   the length of the run (default 20)
"""

import argparse
import collections
import sys
import time
import urllib.parse
from pathlib import Path

import process_usage
from spotwright_run import REPO, SHOW_SEQUENCE_S, SpotwrightRun
from wine_session import ipfix
from wine_session.local_servers import RecordingHttpServer
from wine_session.prefix import prepare_prefix, require_display, wait_until
from wine_session.programs import DEFAULT_LEFTOVER_IMAGES, kill_images
from wine_session.wintool import WinTool

STATION_INTERVAL_S = 20
SAMPLE_INTERVAL_S = 60
SPOT_DELAY_S = 15
# Flat means: resident memory grows by at most this much from the first sample to the last,
# and descriptors and threads come back to where they were.
RSS_GROWTH_ALLOWED_KIB = 1024
FDS_GROWTH_ALLOWED = 2


def callsign(n):
    """A well-formed callsign of its own for every n: K1AAA, K1AAB, ... K1AZZ, K2AAA, ... K9AZZ
    (6084 of them, a station every 20 s for 33 hours)."""
    prefix_digit = 1 + (n // 676) % 9
    return f"K{prefix_digit}A" + chr(ord("A") + n // 26 % 26) + chr(ord("A") + n % 26)


def say(text):
    print(f"[soak {time.strftime('%H:%M:%S')}] {text}", flush=True)


class Sampler:
    """Spotwright's usage, once a minute: /proc of its wine process and wintool's cpu."""

    def __init__(self, wintool, process):
        self.wintool = wintool
        self.process = process
        self.started = time.monotonic()
        self.samples = []

    def take(self, label):
        usage = process_usage.sample(self.process.pid)
        windows_pid = self.wintool.pid("Spotwright.exe")
        windows = self.wintool.cpu(windows_pid) if windows_pid else {}
        usage.update(label=label, minute=(time.monotonic() - self.started) / 60,
                     working_set=windows.get("working_set", 0),
                     handles=windows.get("handles", 0),
                     windows_cpu_s=windows.get("cpu_100ns", 0) / 1e7)
        self.samples.append(usage)
        say(f"sample {label}: RSS {usage['rss_kib']} KiB (peak {usage['peak_rss_kib']}), "
            f"{usage['fds']} fds, {usage['threads']} threads, CPU {usage['cpu_s']:.2f} s, "
            f"working set {usage['working_set'] // 1024} KiB, handles {usage['handles']}")
        return usage

    def due(self):
        measured = [s for s in self.samples if s["label"] != "start"]
        last = measured[-1]["minute"] if measured else 0.0
        return (time.monotonic() - self.started) / 60 - last >= SAMPLE_INTERVAL_S / 60 - 0.01


def run_soak(minutes, wintool):
    failures = []
    http_server = RecordingHttpServer()
    collector = ipfix.listen_udp()
    run = None
    try:
        run = SpotwrightRun(wintool, f"127.0.0.1:{collector.port}", f"127.0.0.1:{http_server.port}")
        stations = [callsign(0)]
        run.start_mmsstv(stations[0])
        spotwright = run.start_spotwright()
        if not wait_until(lambda: run.shown_callsign() == stations[0], SHOW_SEQUENCE_S + 6):
            raise RuntimeError("Spotwright did not show the first station")
        sampler = Sampler(wintool, spotwright)
        sampler.take("start")
        began = time.monotonic()
        say(f"{minutes} min: a new station every {STATION_INTERVAL_S} s, a sample every "
            f"{SAMPLE_INTERVAL_S} s")

        # The last station changes early enough for its spot to go out within the run.
        while began + len(stations) * STATION_INTERVAL_S + SPOT_DELAY_S + 3 <= began + minutes * 60:
            time.sleep(max(0.0, began + len(stations) * STATION_INTERVAL_S - time.monotonic()))
            if sampler.due():
                sampler.take(f"{(time.monotonic() - began) / 60:.1f} min")
            stations.append(callsign(len(stations)))
            run.show_station(stations[-1])
            if not wait_until(lambda: run.shown_callsign() == stations[-1], 5):
                failures.append(f"Spotwright did not show {stations[-1]} within 5 s")

        counted = wait_until(lambda: run.spot_count() == len(stations), SPOT_DELAY_S + 10)
        if not counted:
            failures.append(f"the counter shows {run.spot_count()}, not {len(stations)}")
        time.sleep(max(0.0, began + minutes * 60 - time.monotonic()))
        last = sampler.take("end")
        soak_wall = time.monotonic() - began

        say("closing the SSTV stand-in; Spotwright follows it")
        wintool.close_window("TMmsstv")
        closed = time.monotonic()
        exit_code = spotwright.wait(timeout=30)
        close_s = time.monotonic() - closed
        if exit_code != 0:
            failures.append(f"Spotwright ended with exit code {exit_code}")
        http_server.wait_for(len(stations), 5)
        time.sleep(1.0)  # the datagram flushed at close is on its way

        failures += check_receivers(stations, collector, http_server)
        failures += check_flat(sampler.samples)
        report(minutes, stations, sampler.samples, collector, soak_wall, close_s,
               last["cpu_s"] - sampler.samples[0]["cpu_s"])
        return failures
    finally:
        if run:
            run.cleanup()
        collector.close()
        http_server.close()


def check_receivers(stations, collector, http_server):
    failures = []
    decoded = collector.decoded()
    senders = collections.Counter(s["senderCallsign"] for d in decoded for s in d["senders"])
    requested = collections.Counter()
    for line in http_server.request_lines:
        query = urllib.parse.urlparse(line.split()[1]).query
        requested.update(urllib.parse.parse_qs(query).get("dxCallSign", ["?"]))
    for name, received in (("PSK Reporter", senders), ("DX Summit", requested)):
        missing = [c for c in stations if received[c] == 0]
        repeated = {c: n for c, n in received.items() if n > 1}
        unexpected = [c for c in received if c not in stations]
        say(f"{name}: {sum(received.values())} reports of {len(received)} stations, "
            f"{len(stations)} expected")
        if missing:
            failures.append(f"{name} never received {', '.join(missing)}")
        if repeated:
            failures.append(f"{name} received some more than once: {repeated}")
        if unexpected:
            failures.append(f"{name} received stations never shown: {unexpected}")
    return failures


def check_flat(samples):
    """First sample after the first minute against the last one."""
    measured = [s for s in samples if s["label"] != "start"]
    if len(measured) < 2:
        return ["fewer than two samples: run the soak for at least 2 minutes"]
    first, last = measured[0], measured[-1]
    failures = []
    if last["rss_kib"] - first["rss_kib"] > RSS_GROWTH_ALLOWED_KIB:
        failures.append(f"resident memory grew from {first['rss_kib']} to {last['rss_kib']} KiB")
    if last["fds"] - first["fds"] > FDS_GROWTH_ALLOWED:
        failures.append(f"descriptors grew from {first['fds']} to {last['fds']}")
    if last["threads"] > first["threads"]:
        failures.append(f"threads grew from {first['threads']} to {last['threads']}")
    return failures


def report(minutes, stations, samples, collector, soak_wall, close_s, cpu_used):
    datagrams = collector.datagrams()
    decoded = collector.decoded()
    lines = [
        f"Soak: {minutes} min, {len(stations)} stations ({stations[0]}..{stations[-1]}), one every "
        f"{STATION_INTERVAL_S} s",
        f"CPU: {cpu_used:.2f} s over {soak_wall:.0f} s = "
        f"{process_usage.percent_of_core(cpu_used, soak_wall):.2f} % of one core",
        f"PSK Reporter: {len(datagrams)} datagrams, {sum(len(d) for d, _ in datagrams)} bytes "
        f"(sizes {[len(d) for d, _ in datagrams]}; reports per datagram "
        f"{[len(d['senders']) for d in decoded]})",
        f"Close: Spotwright ended {close_s:.1f} s after the SSTV stand-in closed",
        "",
        "| Sample | Minute | RSS KiB | Peak KiB | fds | Threads | CPU s | Working set KiB | Handles |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    for s in samples:
        lines.append(f"| {s['label']} | {s['minute']:.1f} | {s['rss_kib']} | {s['peak_rss_kib']} | "
                     f"{s['fds']} | {s['threads']} | {s['cpu_s']:.2f} | {s['working_set'] // 1024} | "
                     f"{s['handles']} |")
    measured = [s for s in samples if s["label"] != "start"]
    if len(measured) >= 2:
        first, last = measured[0], measured[-1]
        lines += ["", f"First vs last sample: RSS {first['rss_kib']} -> {last['rss_kib']} KiB "
                  f"({last['rss_kib'] - first['rss_kib']:+d}), fds {first['fds']} -> {last['fds']}, "
                  f"threads {first['threads']} -> {last['threads']} (handles: wintool reads "
                  f"{last['handles']} under Wine; descriptors stand in for them)"]
    text = "\n".join(lines) + "\n"
    print("\n" + text, flush=True)
    out = REPO / "build" / "bench" / "soak.md"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(text)
    say(f"written to {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, default=20.0, help="the length of the run")
    minutes = parser.parse_args().minutes
    require_display()
    prepare_prefix()
    wintool = WinTool()
    try:
        kill_images(DEFAULT_LEFTOVER_IMAGES, wintool)
        failures = run_soak(minutes, wintool)
    finally:
        wintool.shutdown()
    for failure in failures:
        print(f"FAILED: {failure}", flush=True)
    print("soak passed" if not failures else f"soak failed ({len(failures)} problems)", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
