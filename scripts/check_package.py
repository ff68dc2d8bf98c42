#!/usr/bin/env python3
"""Checks the release packages that scripts/package.sh wrote.

    check_package.py RELEASE_DIR [SECOND_RELEASE_DIR]

For each of the two zips: one folder, named like the zip, holding exactly the operator's files;
the exe and the DLL built for the zip's processor, without a link time, and carrying the
version of the file name in their version resources; text files with Windows line ends and
the version filled in, the user guide as docs/user-guide.md has it. For each of the two setup programs: built for its processor (the 64-bit
one cannot start on 32-bit Windows, the 32-bit one starts on both), the zips' version in its
version resource, and a manifest that asks for no administrator rights (without one, Windows
elevates a 32-bit program named "setup" by itself). SHA256SUMS lists exactly these four files.
With a second folder (the packages of a second, independent build of the same commit), every
file must be byte-identical to the first. Exits 1 with a list of what is wrong.
"""

import hashlib
import re
import struct
import sys
import zipfile
from pathlib import Path

EXPECTED_FILES = {"LICENSE", "PSKReporter.dll", "Spotwright.exe", "Spotwright.example.ini",
                  "user-guide.md"}
# The operator's guide, shipped as it is in the repository (with Windows line ends).
GUIDE = Path(__file__).resolve().parents[1] / "docs" / "user-guide.md"
MACHINE = {"win64": 0x8664, "win32": 0x14C}
ZIP_NAME = re.compile(r"^Spotwright-(\d+\.\d+\.\d+\.\d+)-(win64|win32)\.zip$")
SETUP_NAME = re.compile(r"^Spotwright-(\d+\.\d+\.\d+\.\d+)-(win32-)?setup\.exe$")
AS_INVOKER = re.compile(rb"<requestedExecutionLevel\s+level=\"asInvoker\"")


def pe_header(data):
    """(machine, time stamp) of a PE file's COFF header."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    machine, _sections, stamp = struct.unpack_from("<HHI", data, offset + 4)
    return machine, stamp


def version_value(data, key):
    """The text of `key` in a version resource (StringFileInfo), or None."""
    marker = key.encode("utf-16-le") + b"\0\0"
    at = data.find(marker)
    if at < 0:
        return None
    at += len(marker)
    at += (-at) % 4  # the value starts on a 32-bit boundary
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def check_zip(path, problems):
    match = ZIP_NAME.match(path.name)
    if not match:
        problems.append(f"{path.name}: not a package name")
        return
    version, arch = match.groups()
    folder = path.name[:-len(".zip")]
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        if names != sorted(names):
            problems.append(f"{path.name}: entries not in sorted order")
        files = {n[len(folder) + 1:] for n in names if not n.endswith("/")}
        if any(not n.startswith(folder + "/") for n in names):
            problems.append(f"{path.name}: entries outside the folder {folder}/")
            return
        if files != EXPECTED_FILES:
            problems.append(f"{path.name}: holds {sorted(files)}, wants {sorted(EXPECTED_FILES)}")
            return
        for name in sorted(files):
            data = archive.read(f"{folder}/{name}")
            where = f"{path.name}: {name}"
            if name.endswith((".exe", ".dll")):
                machine, stamp = pe_header(data)
                if machine != MACHINE[arch]:
                    problems.append(f"{where}: machine 0x{machine:x}, wants 0x{MACHINE[arch]:x}")
                if stamp != 0:
                    problems.append(f"{where}: carries a link time ({stamp})")
                for key in ("FileVersion", "ProductVersion"):
                    if version_value(data, key) != version:
                        problems.append(f"{where}: {key} {version_value(data, key)!r}, "
                                        f"wants {version!r}")
            else:
                if b"\n" in data.replace(b"\r\n", b""):
                    problems.append(f"{where}: a line end without CR")
                if b"@VERSION@" in data:
                    problems.append(f"{where}: the version was not filled in")
        guide = archive.read(f"{folder}/user-guide.md").replace(b"\r\n", b"\n")
        if guide != GUIDE.read_bytes().replace(b"\r\n", b"\n"):
            problems.append(f"{path.name}: user-guide.md is not docs/user-guide.md")


def check_setup(path, version, problems):
    match = SETUP_NAME.match(path.name)
    arch = "win32" if match.group(2) else "win64"
    if match.group(1) != version:
        problems.append(f"{path.name}: version {match.group(1)}, the zips have {version}")
    data = path.read_bytes()
    machine, _stamp = pe_header(data)  # the stamp is NSIS's stub's own, the same every build
    if machine != MACHINE[arch]:
        problems.append(f"{path.name}: machine 0x{machine:x}, wants 0x{MACHINE[arch]:x}")
    for key in ("FileVersion", "ProductVersion"):
        if version_value(data, key) != match.group(1):
            problems.append(f"{path.name}: {key} {version_value(data, key)!r}, "
                            f"wants {match.group(1)!r}")
    if not AS_INVOKER.search(data):
        problems.append(f"{path.name}: its manifest does not ask to run as the invoking user")


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    release = Path(argv[1])
    problems = []
    zips = sorted(release.glob("*.zip"))
    if sorted(ZIP_NAME.match(z.name).group(2) for z in zips if ZIP_NAME.match(z.name)) != \
            ["win32", "win64"]:
        problems.append(f"{release}: wants one win64 and one win32 package, has "
                        f"{[z.name for z in zips]}")
    for path in zips:
        check_zip(path, problems)
    setups = sorted(p for p in release.glob("*.exe") if SETUP_NAME.match(p.name))
    if sorted(bool(SETUP_NAME.match(p.name).group(2)) for p in setups) != [False, True]:
        problems.append(f"{release}: wants one 64-bit and one win32 setup program, has "
                        f"{[p.name for p in setups]}")
    versions = {ZIP_NAME.match(z.name).group(1) for z in zips if ZIP_NAME.match(z.name)}
    if len(versions) != 1:
        problems.append(f"{release}: the zips have the versions {sorted(versions)}, want one")
    for path in setups:
        check_setup(path, min(versions, default=""), problems)
    release_files = sorted([*zips, *setups], key=lambda p: p.name)
    sums = (release / "SHA256SUMS").read_text(encoding="ascii").splitlines()
    wanted = [f"{hashlib.sha256(p.read_bytes()).hexdigest()}  {p.name}" for p in release_files]
    if sums != wanted:
        problems.append(f"{release}/SHA256SUMS does not list the zips and setups as they are")
    if len(argv) == 3:
        again = Path(argv[2])
        for path in [*release_files, release / "SHA256SUMS"]:
            other = again / path.name
            if not other.exists() or other.read_bytes() != path.read_bytes():
                problems.append(f"{path.name}: a second build of the same commit differs "
                                f"({other})")
    for problem in problems:
        print(f"package check: {problem}", file=sys.stderr)
    if not problems:
        for path in zips:
            with zipfile.ZipFile(path) as archive:
                print(f"{path.name}: {path.stat().st_size} bytes")
                for info in archive.infolist():
                    print(f"  {info.file_size:9d}  {info.filename}")
        for path in setups:
            print(f"{path.name}: {path.stat().st_size} bytes")
        print("package check: both packages and both setups complete" +
              (" and reproducible" if len(argv) == 3 else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
