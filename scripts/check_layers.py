#!/usr/bin/env python3
"""Checks that the folders of src/ (and common/) include only folders below them.

    check_layers.py [REPO]

Each folder has a floor; a file may include its own folder and folders on lower floors, never a
folder on its own floor or above. A folder missing from FLOORS fails the check, so a new folder
has to be given its place. Inside a folder the includes go one way too: a file's header and its
source together are one unit, and no unit may reach, through the folder's own includes, a unit
that includes it back (a window that includes the parts that hold it). PSKReporter.dll's sources
may include their own files and common/, nothing of src/.
"""

import re
import sys
from pathlib import Path

FLOORS = {
    "common": 0,
    "core": 1,
    "desktop": 2,
    "journal": 3, "settings": 3, "sstv": 3, "logbook": 3, "cluster": 3,
    "spots": 4,
    "app": 5, "history": 5,
    "windows": 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)
FULL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ("*.h", "*.cpp")


def sources(folder):
    for pattern in SOURCES:
        yield from folder.rglob(pattern)


def unit_of(path):
    """A header and its source are one unit: the folder's file name without its extension."""
    return path.with_suffix("").name


def folder_cycles(name, folder, repo):
    """The includes inside `folder` that run back up: from a unit to one that reaches it again."""
    reaches = {}  # unit -> {included unit: the including file}
    for path in sources(folder):
        unit = unit_of(path)
        for included in FULL_INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = Path(included)
            if target.parts[0] != name or len(target.parts) != 2:
                continue
            other = unit_of(target)
            if other != unit:
                reaches.setdefault(unit, {}).setdefault(other, path)

    def reachable(start):
        seen, todo = set(), [start]
        while todo:
            for other in reaches.get(todo.pop(), {}):
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        return seen

    faults = []
    for unit, others in sorted(reaches.items()):
        for other, path in sorted(others.items()):
            if unit in reachable(other):
                faults.append(f"{path.relative_to(repo)}: includes {name}/{other}, "
                              f"which includes {name}/{unit} back: the include runs back up")
    return faults


def check(repo):
    faults = []
    folders = [("common", repo / "common")] + [(d.name, d) for d in sorted((repo / "src").iterdir())
                                                if d.is_dir()]
    for name, folder in folders:
        if name not in FLOORS:
            faults.append(f"{folder.relative_to(repo)}: a folder with no floor; give it one in {__file__}")
            continue
        for path in sources(folder):
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target == name:
                    continue
                if target not in FLOORS or FLOORS[target] >= FLOORS[name]:
                    faults.append(f"{path.relative_to(repo)}: includes {target}/, "
                                  f"which is not below {name}/")
        faults.extend(folder_cycles(name, folder, repo))
    library = repo / "pskreporter" / "src"
    for path in sources(repo / "pskreporter"):
        for included in FULL_INCLUDE.findall(path.read_text(encoding="utf-8")):
            if not ((library / included).exists() or (library.parent / "include" / included).exists()
                    or (repo / included).exists()
                    and included.startswith("common/") or (path.parent / included).exists()):
                faults.append(f"{path.relative_to(repo)}: includes {included}, "
                              "which is neither the library's own nor common/")
    return faults


def main():
    repo = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1])
    faults = check(repo)
    for fault in faults:
        print(fault)
    if not faults:
        print("layers: every include goes down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
