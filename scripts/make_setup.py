#!/usr/bin/env python3
"""Builds Spotwright's setup programs from the release zips and lists every release file in
SHA256SUMS; scripts/package.sh runs it after make_package.py.

    make_setup.py --out DIR [--version V] ZIP...

From Spotwright-V-win64.zip it makes Spotwright-V-setup.exe, a 64-bit setup of the 64-bit
program; from Spotwright-V-win32.zip Spotwright-V-win32-setup.exe, a 32-bit setup of the 32-bit
program. Each installs exactly the files of its zip (packaging/spotwright-setup.nsi, built by
Debian's makensis). --version makes the setups claim another version than the zips (the tests
build an upgrade that way). SHA256SUMS in DIR then lists the setups and the zips that are in DIR.
A setup depends on nothing but its inputs: the script stores no file dates and makensis no
build time, so a second build gives the same bytes.

The file names go into the NSIS script as they are, inside quotes, where NSIS would expand `$`
and end the text at a quote: a file whose name holds anything but letters, digits, `.`, `_`
and `-` (or that is only dots) fails the build, before makensis runs.
"""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_package import write_sums  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
SCRIPT = REPO / "packaging" / "spotwright-setup.nsi"
ICON = REPO / "src" / "windows" / "spotwright.ico"
ZIP_NAME = re.compile(r"^Spotwright-(\d+\.\d+\.\d+\.\d+)-(win64|win32)\.zip$")
VERSION = re.compile(r"^\d+\.\d+\.\d+\.\d+$")
FILE_NAME = re.compile(r"^[A-Za-z0-9._-]+$")


def setup_name(version, arch):
    return f"Spotwright-{version}-setup.exe" if arch == "win64" else \
        f"Spotwright-{version}-{arch}-setup.exe"


def payload_entries(zip_path):
    """(zip entry, file name) of each file of the release zip's one folder, checked: names the
    setup can take as they are, none of them the setup's own Uninstall.exe."""
    folder = zip_path.name[:-len(".zip")]
    entries = []
    with zipfile.ZipFile(zip_path) as archive:
        for info in archive.infolist():
            if info.is_dir():
                continue
            top, _, name = info.filename.partition("/")
            if top != folder or not name or "/" in name:
                raise ValueError(f"{zip_path.name}: unexpected entry {info.filename}")
            if not FILE_NAME.match(name) or not name.strip("."):
                raise ValueError(f"{zip_path.name}: [{info.filename}]: a setup takes only file "
                                 "names of letters, digits, '.', '_' and '-'")
            if name.lower() == "uninstall.exe":
                raise ValueError(f"{zip_path.name}: {info.filename}: the setup adds its own")
            entries.append((info, name))
    return entries


def unpack(zip_path, payload):
    """Writes the files of the zip's one folder into `payload`; returns their names, sorted."""
    entries = payload_entries(zip_path)
    with zipfile.ZipFile(zip_path) as archive:
        for info, name in entries:
            (payload / name).write_bytes(archive.read(info))
    return sorted(name for _info, name in entries)


def build_setup(zip_path, version, out, work):
    match = ZIP_NAME.match(zip_path.name)
    if not match:
        raise ValueError(f"{zip_path}: not a release zip name")
    zip_version, arch = match.groups()
    payload = work / arch / "payload"
    payload.mkdir(parents=True)
    names = unpack(zip_path, payload)
    files = work / arch / "files.nsh"
    files.write_text("!macro SPOTWRIGHT_FILES DO\n" +
                     "".join(f'  !insertmacro ${{DO}} "{name}"\n' for name in names) +
                     "!macroend\n", encoding="utf-8")
    target = out / setup_name(version or zip_version, arch)
    subprocess.run(["makensis", "-V2", "-WX", "-INPUTCHARSET", "UTF8",
                    f"-DVERSION={version or zip_version}", f"-DARCH={arch}",
                    f"-DPAYLOAD={payload}", f"-DFILES={files}", f"-DICON={ICON}",
                    f"-DOUTFILE={target.resolve()}", str(SCRIPT)], check=True)
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--version", help="the version the setups install (default: the zips')")
    parser.add_argument("zips", nargs="+", metavar="ZIP")
    options = parser.parse_args()
    if options.version and not VERSION.match(options.version):
        parser.error("--version wants four numbers, e.g. 1.2.3.4")
    zips = [Path(z) for z in options.zips]
    try:
        for zip_path in zips:  # every zip's names, before anything is built
            payload_entries(zip_path)
    except (OSError, ValueError, zipfile.BadZipFile) as error:
        print(f"make_setup.py: {error}", file=sys.stderr)
        return 2
    if not shutil.which("makensis"):
        print("makensis is missing (Debian package nsis; scripts/setup.sh installs it)",
              file=sys.stderr)
        return 2

    out = Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    setups = []
    with tempfile.TemporaryDirectory(prefix="spotwright-setup-") as work:
        for zip_path in zips:
            setups.append(build_setup(zip_path, options.version, out, Path(work)))
            print(f"{setups[-1]}: {setups[-1].stat().st_size} bytes")
    here = out.resolve()
    write_sums(out, setups + [z for z in zips if z.resolve().parent == here])
    return 0


if __name__ == "__main__":
    sys.exit(main())
