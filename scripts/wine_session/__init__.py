"""Spotwright's programs under Wine, driven from Linux: what the demo, scripts/run.sh, the
benchmarks and the end-to-end tests share (Python 3 standard library only).

    prefix           the Wine prefix: where the programs are, wine's environment, Windows paths,
                     the X display, wait_until
    programs         starting and ending programs (Spotwright, the stand-ins), leftovers
    wintool          wintool.exe as a server that looks at and pokes windows, and its errors
    program_folders  fresh folders with copies of the programs, one per test or run
    records          the stand-ins' records, read and waited for
    spotwright_form  where Spotwright's controls and the stand-in's Log group are, and a
                     settings file that ticks both spot destinations
    local_servers    local web hosts on 127.0.0.1 standing in for DX Summit and PSK Reporter's site
    ipfix            a strict decoder of PSK Reporter datagrams and a UDP collector for them

Typical use (the tests' base class, tests/wine/support/wine_test_case.py, does the first and
the last two steps for each test):

    from wine_session.program_folders import TempProgramDir
    from wine_session.programs import start_standin, stop_all
    from wine_session.wintool import WinTool

    wintool = WinTool()
    folder = TempProgramDir("MMSSTV.EXE")
    start_standin(folder.file("MMSSTV.EXE"), ["--call", "DL1ABC"])
    assert wintool.gettext("TMmsstv/TGroupBox:Log/TEdit#5") == "DL1ABC"
    stop_all(); wintool.shutdown(); folder.cleanup()

Scripts in scripts/ import it as it lies beside them; the tests find it through
tests/wine/support, the benchmarks through bench/spotwright_run.py.
"""
