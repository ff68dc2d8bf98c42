#!/usr/bin/env python3
"""Checks that nothing hides a function's calling convention from the 32-bit compiler.

In 32-bit Windows every function the system calls back (window, dialog and enumeration
procedures, WinHTTP's status callback, thread starts, hooks) is called with the stdcall
convention, and a function looked up with GetProcAddress has the convention its DLL gave it.
The 32-bit compiler refuses a function of the wrong convention where such a pointer is wanted,
unless a cast silences it; then the program compiles and corrupts its stack at the first call,
and a 64-bit build, which has one convention only, shows nothing. So, in the Windows sources
(*_win.cpp, *_win.h and the DLL's public header):

- no cast names a callback type of the system's (WNDPROC, WNDENUMPROC, ...) or of the
  PSK Reporter library (PskOutcomeNotify): pass the function itself, declared CALLBACK;
- every function pointer type written out names its convention (WINAPI, CALLBACK, APIENTRY,
  PSKREPORTER_CALL, __stdcall or __cdecl), except `void (*)()`, the neutral type a
  GetProcAddress result passes through on its way to a typed one.

    scripts/check_callbacks.py [ROOT]
"""

import re
import sys
from pathlib import Path

FOLDERS = ("src", "common", "pskreporter", "standins", "tools", "tests/winunit")
CALLBACK_TYPES = (
    "WNDPROC", "WNDENUMPROC", "DLGPROC", "TIMERPROC", "HOOKPROC", "SUBCLASSPROC",
    "MONITORENUMPROC", "WINHTTP_STATUS_CALLBACK", "LPTHREAD_START_ROUTINE",
    "PTHREAD_START_ROUTINE", "WINEVENTPROC", "PFNLVCOMPARE", "PFNTVCOMPARE", "PROPENUMPROCW",
    "FONTENUMPROCW", "LPOFNHOOKPROC", "PskOutcomeNotify")
CALLBACK_NAMES = "|".join(CALLBACK_TYPES)
CAST_TO_CALLBACK = re.compile(
    rf"(?:reinterpret_cast|static_cast|const_cast)\s*<\s*(?:{CALLBACK_NAMES})\s*>"
    rf"|\(\s*(?:{CALLBACK_NAMES})\s*\)\s*[&A-Za-z_(]")
# "R (CONVENTION* name)(arguments" or "R (* name)(arguments": the part in the first brackets.
POINTER_TYPE = re.compile(r"\(([\w ]*)\*\s*\w*\s*\)\s*\(([^()]*)")
CONVENTIONS = {"WINAPI", "CALLBACK", "APIENTRY", "PSKREPORTER_CALL", "__stdcall", "__cdecl"}


def windows_sources(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and (path.stem.endswith("_win") or
                                                  path.name == "pskreporter.h"):
                yield path


def problems_of(path, root):
    problems = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        code = line.split("//", 1)[0]
        where = f"{path.relative_to(root)}:{number}"
        if CAST_TO_CALLBACK.search(code):
            problems.append(f"{where}: a cast to a callback type hides the function's calling "
                            f"convention: {line.strip()}")
        for match in POINTER_TYPE.finditer(code):
            words, arguments = set(match.group(1).split()), match.group(2).strip()
            if not words & CONVENTIONS and arguments not in ("", ")"):
                problems.append(f"{where}: a function pointer type without its calling "
                                f"convention: {line.strip()}")
    return problems


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1])
    problems = [problem for path in windows_sources(root) for problem in problems_of(path, root)]
    for problem in problems:
        print(problem)
    count = len(list(windows_sources(root)))
    print(f"callbacks: {count} Windows sources, "
          f"{'every calling convention in sight' if not problems else 'FAILED'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
