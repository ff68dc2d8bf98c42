#!/usr/bin/env python3
"""Checks the release packages that scripts/package.sh wrote.

    check_package.py RELEASE_DIR [SECOND_RELEASE_DIR]

For each of the two zips: one folder, named like the zip, holding exactly the operator's files;
the exe and the DLL built for the zip's processor, without a link time, and carrying the
version of the file name in their version resources; text files with Windows line ends and
the version filled in; SHA256SUMS matching. With a second folder (the packages of a second,
independent build of the same commit), every file must be byte-identical to the first.
Exits 1 with a list of what is wrong.
"""

import hashlib
import re
import struct
import sys
import zipfile
from pathlib import Path

EXPECTED_FILES = {"LICENSE", "PSKReporter.dll", "README.txt", "Spotwright.exe",
                  "Spotwright.example.ini"}
MACHINE = {"win64": 0x8664, "win32": 0x14C}
ZIP_NAME = re.compile(r"^Spotwright-(\d+\.\d+\.\d+\.\d+)-(win64|win32)\.zip$")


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
        guide = archive.read(f"{folder}/README.txt").decode("ascii")
        if version not in guide:
            problems.append(f"{path.name}: README.txt does not name version {version}")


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
    sums = (release / "SHA256SUMS").read_text(encoding="ascii").splitlines()
    wanted = [f"{hashlib.sha256(z.read_bytes()).hexdigest()}  {z.name}" for z in zips]
    if sums != wanted:
        problems.append(f"{release}/SHA256SUMS does not match the zips")
    if len(argv) == 3:
        again = Path(argv[2])
        for path in [*zips, release / "SHA256SUMS"]:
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
        print("package check: both packages complete" +
              (" and reproducible" if len(argv) == 3 else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
