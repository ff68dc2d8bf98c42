#!/usr/bin/env python3
"""Checks that Windows programs import only what Windows 7 SP1 exports.

Reads each file's import tables with the MinGW objdump of its machine and compares every
imported function with the reviewed list scripts/windows7_imports.txt. Fails on an import that
is not on the list, and names the API sets, shcore.dll and the universal C runtime outright,
since none of them exists on Windows 7 SP1 as shipped.

    scripts/check_imports.py [--print] FILE...

--print lists each file's imports as checked. A new import is added to the list by hand, after
checking that Windows 7 SP1 exports it (32- and 64-bit alike).

The delayed imports (PSKReporter.dll, and the system DLLs of cmake/delayed/*.def) do not show
in the import tables objdump prints: MinGW's linker does not fill in the header's entry for
them. Their descriptors are found in the image instead, and each function's import slot is
read: before the first call it must hold the address of the function's stub in the code. A
slot that holds 0 (the stub left out at the link) would make the first call jump to address 0,
and fails the check. The system DLLs' functions are checked against the list too, and so are
the .def files.
"""

import argparse
import re
import struct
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


class PeImage:
    """The sections of a PE file, enough to read what its RVAs and addresses point at."""

    def __init__(self, path):
        self.data = path.read_bytes()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            sys.exit(f"{path}: not a Windows program or DLL")
        count, optional_size = struct.unpack_from("<H", self.data, pe + 6)[0], \
            struct.unpack_from("<H", self.data, pe + 20)[0]
        optional = pe + 24
        self.wide = struct.unpack_from("<H", self.data, optional)[0] == 0x20B
        self.pointer_size = 8 if self.wide else 4
        self.base = struct.unpack_from("<Q", self.data, optional + 24)[0] if self.wide \
            else struct.unpack_from("<I", self.data, optional + 28)[0]
        self.sections = []  # (rva, size, file offset, file size, executable)
        for index in range(count):
            header = optional + optional_size + 40 * index
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", self.data,
                                                                         header + 8)
            flags = struct.unpack_from("<I", self.data, header + 36)[0]
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset, raw_size,
                                  bool(flags & 0x20000000)))

    def offset(self, rva):
        """The file offset of an RVA, or None when no section's data holds it."""
        for start, size, raw_offset, raw_size, _ in self.sections:
            if start <= rva < start + size:
                return raw_offset + rva - start if rva - start < raw_size else None
        return None

    def in_code(self, rva):
        return any(start <= rva < start + size and executable
                   for start, size, _, _, executable in self.sections)

    def pointer(self, rva):
        at = self.offset(rva)
        if at is None:
            return None
        return struct.unpack_from("<Q" if self.wide else "<I", self.data, at)[0]

    def text(self, rva, limit=256):
        at = self.offset(rva)
        if at is None:
            return None
        end = self.data.find(b"\0", at, at + limit)
        return self.data[at:end].decode("ascii", errors="replace") if end > at else None


DLL_NAME = re.compile(r"^[A-Za-z0-9_.-]+\.dll$", re.IGNORECASE)


def read_delayed_imports(path):
    """The delayed imports of a PE file: {dll: [(function or "#ordinal", slot holds a stub in
    the code)]}. The descriptors (attributes 1: every field an RVA) are looked for in every
    section, since the header may not point at them."""
    image = PeImage(path)
    delayed = {}
    for start, _size, raw_offset, raw_size, _ in image.sections:
        for at in range(raw_offset, raw_offset + raw_size - 31, 4):
            attributes, name, module, iat, names, _bound, _unload, stamp = struct.unpack_from(
                "<8I", image.data, at)
            if attributes != 1 or stamp != 0 or 0 in (name, module, iat, names):
                continue
            dll = image.text(name)
            if not dll or not DLL_NAME.match(dll) or image.offset(iat) is None:
                continue
            functions = []
            for index in range(4096):
                entry = image.pointer(names + index * image.pointer_size)
                if not entry:
                    break
                if entry >> (63 if image.wide else 31):
                    function = f"#{entry & 0xFFFF}"
                else:
                    function = image.text(entry + 2) or f"?{entry:x}"
                slot = image.pointer(iat + index * image.pointer_size) or 0
                functions.append((function, slot != 0 and image.in_code(slot - image.base)))
            if functions:
                delayed.setdefault(dll, []).extend(functions)
    return delayed


def check(path, show):
    problems = []
    allowed = read_allowed(ALLOWED_LIST, bitness(path))
    imports = read_imports(path)
    if not imports:
        problems.append("NO IMPORTS: no import table found")
    for dll, functions in sorted(imports.items(), key=lambda item: item[0].lower()):
        if show:
            print(f"  {dll}: {' '.join(sorted(functions))}")
        if NEVER_ON_WINDOWS7.match(dll):
            problems.append(f"NOT ON WINDOWS 7: {dll}: not part of Windows 7 SP1")
            continue
        known = allowed.get(dll.lower())
        if known is None:
            problems.append(f"NOT ON WINDOWS 7: {dll}: not on the reviewed list")
            continue
        if dll.lower() in delayed_system_dlls():
            problems.append(f"NOT DELAYED: {dll} is an ordinary import, which the loader looks "
                            "for beside the exe first")
        for function in functions:
            if function not in known:
                problems.append(f"NOT ON WINDOWS 7: {dll}!{function}: not on the reviewed list")
    delayed = read_delayed_imports(path)
    if path.name.lower() == "spotwright.exe":
        found = {dll.lower() for dll in delayed}
        problems += [f"NOT DELAYED: no delayed import of {dll} found"
                     for dll in sorted(delayed_system_dlls() | {"pskreporter.dll"}) if dll not in found]
    for dll, functions in sorted(delayed.items(), key=lambda i: i[0].lower()):
        if show:
            print(f"  {dll} (delayed): {' '.join(sorted(name for name, _ in functions))}")
        known = allowed.get(dll.lower())
        for function, stub in functions:
            if not stub:
                problems.append(f"EMPTY IMPORT SLOT: {dll}!{function}: its delayed import slot "
                                "does not hold its stub (the first call would jump to address 0)")
            elif known is not None and function not in known:
                problems.append(f"NOT ON WINDOWS 7: {dll}!{function} (delayed): not on the "
                                "reviewed list")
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


def delayed_system_dlls():
    """The system DLLs that cmake/delayed/*.def delay, in lower case."""
    return {(read_def(path)[0] or "").lower() for path in DELAYED_IMPORTS.glob("*.def")}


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
                problems.append(f"NOT ON WINDOWS 7: {path.name}: {dll} is not on the reviewed list")
                break
            problems += [f"NOT ON WINDOWS 7: {dll}!{function} ({bits}-bit): not on the reviewed list"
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
            print(f"  {problem}")
        failed = failed or bool(problems)
        if not problems:
            print("  imports only what Windows 7 SP1 exports; every delayed import slot holds its stub")
    print(f"{DELAYED_IMPORTS.relative_to(DELAYED_IMPORTS.parents[1])}/*.def:")
    problems = check_delayed(arguments.print)
    for problem in problems:
        print(f"  {problem}")
    failed = failed or bool(problems)
    if not problems:
        print("  delays only what Windows 7 SP1 exports")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
