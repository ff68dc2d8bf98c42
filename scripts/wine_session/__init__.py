"""Spotwright's programs under Wine, driven from Linux: what the demo, scripts/run.sh, the
benchmarks and the end-to-end tests share (Python 3 standard library only).

    harness          the Wine prefix, starting and ending programs, wintool, program folders,
                     the stand-ins' records
    spotwright_form  where Spotwright's controls and the stand-in's Log group are, and a
                     settings file that ticks both spot destinations
    local_servers    local web hosts on 127.0.0.1 standing in for DX Summit and PSK Reporter's site
    ipfix            a strict decoder of PSK Reporter datagrams and a UDP collector for them

Scripts in scripts/ import it as it lies beside them; the tests find it through
tests/wine/support, the benchmarks through bench/spotwright_run.py.
"""
