#!/usr/bin/env python3
"""Writes Spotwright's release zips and their SHA256SUMS; scripts/package.sh runs it.

    make_package.py --version V --epoch SECONDS --out DIR win64=BIN_DIR win32=BIN_DIR

Each zip, Spotwright-V-<arch>.zip, holds one folder of the same name with exactly the files an
operator needs. The zips depend on nothing but their inputs: entries in sorted order, every
date the given time (the commit's), fixed permissions, fixed compression, no extra fields.
Text files get Windows line ends, so that Notepad of every Windows shows them right.
"""

import argparse
import hashlib
import sys
import time
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
PROGRAM_FILES = ("Spotwright.exe", "PSKReporter.dll")
# Text files: name in the zip, source in the repository.
TEXT_FILES = {
    "LICENSE": REPO / "LICENSE",
    "user-guide.md": REPO / "docs" / "user-guide.md",
    "Spotwright.example.ini": REPO / "packaging" / "Spotwright.example.ini",
}
# The earliest time a zip entry can carry.
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)


def windows_text(path, version):
    text = path.read_text(encoding="utf-8").replace("@VERSION@", version)
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def package_name(version, arch):
    return f"Spotwright-{version}-{arch}"


def package_files(version, bin_dir):
    """{name in the folder: bytes}"""
    files = {name: (bin_dir / name).read_bytes() for name in PROGRAM_FILES}
    files.update({name: windows_text(path, version) for name, path in TEXT_FILES.items()})
    return files


def entry(name, date_time, is_folder=False):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix, so that the permissions below are the ones unpacked
    if is_folder:
        info.external_attr = (0o40755 << 16) | 0x10
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write_zip(path, folder, files, date_time):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(entry(folder + "/", date_time, is_folder=True), b"")
        for name in sorted(files):
            archive.writestr(entry(f"{folder}/{name}", date_time), files[name], compresslevel=9)


def write_sums(out, paths):
    """Writes out/SHA256SUMS: one "<sha256>  <name>" line per file, sorted by name."""
    lines = [f"{hashlib.sha256(path.read_bytes()).hexdigest()}  {path.name}\n"
             for path in sorted(map(Path, paths), key=lambda path: path.name)]
    (Path(out) / "SHA256SUMS").write_text("".join(lines), encoding="ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True, help="entry time, seconds since 1970")
    parser.add_argument("--out", required=True)
    parser.add_argument("builds", nargs="+", metavar="ARCH=BIN_DIR")
    options = parser.parse_args()

    date_time = max(ZIP_EPOCH, time.gmtime(options.epoch)[:6])
    out = Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    zips = []
    for build in options.builds:
        arch, _, bin_dir = build.partition("=")
        folder = package_name(options.version, arch)
        zip_path = out / f"{folder}.zip"
        write_zip(zip_path, folder, package_files(options.version, Path(bin_dir)), date_time)
        zips.append(zip_path)
        print(f"{zip_path}: {zip_path.stat().st_size} bytes")
    write_sums(out, zips)
    return 0


if __name__ == "__main__":
    sys.exit(main())
