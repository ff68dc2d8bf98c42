#!/usr/bin/env python3
"""Checks that Windows programs import only what Windows 7 SP1 exports.

Reads each file's import tables with the MinGW objdump of its machine and compares every
imported function with the reviewed list scripts/windows7_imports.txt. Fails on an import that
is not on the list, and names the API sets, shcore.dll and the universal C runtime outright,
since none of them exists on Windows 7 SP1 as shipped.

    scripts/check_imports.py [--print] FILE...

--print lists each file's imports as checked. A new import is added to the list by hand, after
checking that Windows 7 SP1 exports it (32- and 64-bit alike).

The system DLLs Spotwright imports with delayed imports (cmake/delayed/*.def) do not show in
the import tables MinGW writes, so their .def files are checked against the list as well.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

ALLOWED_LIST = Path(__file__).resolve().parent / "windows7_imports.txt"
DELAYED_IMPORTS = Path(__file__).resolve().parents[1] / "cmake" / "delayed"
NEVER_ON_WINDOWS7 = re.compile(r"^(api-ms-win-|ext-ms-win-|shcore\.dll$|ucrtbase|vcruntime)",
                               re.IGNORECASE)
IMPORT_LINE = re.compile(r"^\s*[0-9a-fA-F]+\s+(\d+)\s+(\S+)\s*$")
ORDINAL_LINE = re.compile(r"^\s*[0-9a-fA-F]+\s+(\d+)\s*$")


def read_allowed(path, bits):
    """The list for one bitness ("32" or "64") as {dll (lower case): set of function names}."""
    allowed = {}
    dll = None
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line:
            continue
        if not line[0].isspace():
            dll = line.strip().lower()
            allowed.setdefault(dll, set())
        elif dll is None:
            sys.exit(f"{path}:{number}: a function before any DLL name")
        else:
            function, _, tag = line.strip().partition(" ")
            tag = tag.strip()
            if tag and tag not in ("[32]", "[64]"):
                sys.exit(f"{path}:{number}: unknown mark {tag}")
            if not tag or tag == f"[{bits}]":
                allowed[dll].add(function)
    return allowed


def bitness(path):
    """ "64" for a PE32+ file, "32" for a PE32 one."""
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: not a Windows program or DLL")
    magic = int.from_bytes(data[pe + 24:pe + 26], "little")
    return "64" if magic == 0x20B else "32"


def objdump_for(path):
    """The objdump of the file's machine."""
    return "x86_64-w64-mingw32-objdump" if bitness(path) == "64" else "i686-w64-mingw32-objdump"


def read_imports(path):
    """The file's imports as {dll name as written: [function names or "#ordinal"]}."""
    out = subprocess.run([objdump_for(path), "-p", str(path)], check=True, capture_output=True,
                         text=True).stdout
    imports = {}
    dll = None
    for line in out.splitlines():
        if "DLL Name:" in line:
            dll = line.split("DLL Name:", 1)[1].strip()
            imports.setdefault(dll, [])
            continue
        if dll is None:
            continue
        if not line.strip():
            continue
        if "Hint/Ord" in line:
            continue
        match = IMPORT_LINE.match(line)
        if match:
            imports[dll].append(match.group(2))
            continue
        match = ORDINAL_LINE.match(line)
        if match:
            imports[dll].append("#" + match.group(1))
            continue
        dll = None  # the end of the import tables
    return imports


def check(path, show):
    problems = []
    allowed = read_allowed(ALLOWED_LIST, bitness(path))
    imports = read_imports(path)
    if not imports:
        problems.append("no import table found")
    for dll, functions in sorted(imports.items(), key=lambda item: item[0].lower()):
        if show:
            print(f"  {dll}: {' '.join(sorted(functions))}")
        if NEVER_ON_WINDOWS7.match(dll):
            problems.append(f"{dll}: not part of Windows 7 SP1")
            continue
        known = allowed.get(dll.lower())
        if known is None:
            problems.append(f"{dll}: not on the reviewed list")
            continue
        for function in functions:
            if function not in known:
                problems.append(f"{dll}!{function}: not on the reviewed list")
    return problems


def read_def(path):
    """(dll, [function names without their @N]) of a .def file."""
    dll, functions, exports = None, [], False
    for raw in path.read_text().splitlines():
        line = raw.split(";", 1)[0].strip()
        if line.startswith("LIBRARY"):
            dll = line.split()[1]
        elif line == "EXPORTS":
            exports = True
        elif exports and line:
            functions.append(line.split()[0].split("@", 1)[0])
    return dll, functions


def check_delayed(show):
    """Problems of the delayed imports, for both bitnesses."""
    problems = []
    for path in sorted(DELAYED_IMPORTS.glob("*.def")):
        dll, functions = read_def(path)
        if show:
            print(f"  {dll} (delayed): {' '.join(sorted(functions))}")
        for bits in ("32", "64"):
            known = read_allowed(ALLOWED_LIST, bits).get((dll or "").lower())
            if known is None:
                problems.append(f"{path.name}: {dll} is not on the reviewed list")
                break
            problems += [f"{dll}!{function} ({bits}-bit): not on the reviewed list"
                         for function in functions if function not in known]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--print", action="store_true", help="list the imports as checked")
    parser.add_argument("files", nargs="+", type=Path)
    arguments = parser.parse_args()
    failed = False
    for path in arguments.files:
        print(f"{path}:")
        problems = check(path, arguments.print)
        for problem in problems:
            print(f"  NOT ON WINDOWS 7: {problem}")
        failed = failed or bool(problems)
        if not problems:
            print("  imports only what Windows 7 SP1 exports")
    print(f"{DELAYED_IMPORTS.relative_to(DELAYED_IMPORTS.parents[1])}/*.def:")
    problems = check_delayed(arguments.print)
    for problem in problems:
        print(f"  NOT ON WINDOWS 7: {problem}")
    failed = failed or bool(problems)
    if not problems:
        print("  delays only what Windows 7 SP1 exports")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
