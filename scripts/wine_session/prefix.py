"""The Wine prefix and what is around it: where the Windows programs are, the environment `wine`
runs with, paths as Windows sees them, the X display, and wait_until, the wait the other
modules and the tests poll with.

The caller provides the X display (DISPLAY, e.g. an Xvfb) and the Wine prefix (WINEPREFIX), as
Wine itself reads them.
"""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]


# --- Locations and environment -----------------------------------------------------------

def bin_dir():
    """The folder with the Windows programs: $SPOTWRIGHT_BIN, else build/win64/bin."""
    configured = os.environ.get("SPOTWRIGHT_BIN")
    return Path(configured) if configured else REPO_ROOT / "build" / "win64" / "bin"


# The stand-ins of MMSSTV and the logbook, which $SPOTWRIGHT_STANDIN_BIN may take from a build
# of the other bitness: operators run a 64-bit Spotwright beside those 32-bit programs.
STANDIN_NAMES = ("MMSSTV.EXE", "Logbook.exe")


def bin_file(name):
    """A file of bin_dir() (a stand-in: of $SPOTWRIGHT_STANDIN_BIN when set); FileNotFoundError
    naming the folder when it is not built."""
    standins = os.environ.get("SPOTWRIGHT_STANDIN_BIN")
    folder = Path(standins) if standins and name in STANDIN_NAMES else bin_dir()
    path = folder / name
    if not path.is_file():
        raise FileNotFoundError(f"{path} is missing: build the win64 preset, or set SPOTWRIGHT_BIN")
    return path


def wine_env(**extra):
    """os.environ plus Wine's quiet settings (and any extra variables given)."""
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.update({key: str(value) for key, value in extra.items()})
    return env


def to_windows_path(path):
    """The Windows path of a Linux path: Wine's drive Z: is the Linux root."""
    return "Z:" + str(Path(path).absolute()).replace("/", "\\")


def to_linux_path(path):
    """A Linux path for a Windows path on drive Z: (or a Linux path unchanged)."""
    text = str(path)
    if re.match(r"^[Zz]:\\", text):
        return Path(text[2:].replace("\\", "/"))
    return Path(text)


def require_display():
    """Fails clearly when there is no X display: Wine's windows need one (an Xvfb will do)."""
    if not os.environ.get("DISPLAY"):
        raise RuntimeError("DISPLAY is not set: run the Wine tests under an X server such as Xvfb")


def prepare_prefix():
    """Initialises $WINEPREFIX once (wineboot, and no window-manager delay on close).

    Does nothing when the prefix already exists. Run it before tests start programs, so
    parallel first starts do not initialise the prefix at the same time."""
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        return
    if (Path(prefix) / "system.reg").exists():
        add_wine_fonts(Path(prefix))
        return
    env = wine_env()
    subprocess.run(["wineboot", "-i"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                    "/d", "N", "/f"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    add_wine_fonts(Path(prefix))


# Where fonts-wine puts Wine's own fonts (Marlett, Tahoma, ...).
WINE_FONTS = Path("/usr/share/wine/fonts")


def add_wine_fonts(prefix):
    """Copies Wine's own fonts into the prefix's C:\\windows\\Fonts, keeping files already there.

    Debian's Wine 8 looks for them in /usr/share/fonts rather than where fonts-wine puts them,
    so without the copy Wine has no Marlett (its title-bar buttons show as "0 1 r") and no
    Tahoma of its own; Wine reads the Windows folder's fonts first (as scripts/wine_env.sh)."""
    fonts = prefix / "drive_c" / "windows" / "Fonts"
    if not WINE_FONTS.is_dir() or not fonts.is_dir():
        return
    for font in WINE_FONTS.iterdir():
        target = fonts / font.name
        if font.is_file() and not target.exists():
            shutil.copyfile(font, target)


# --- Waiting and looking ------------------------------------------------------------------

def wait_until(predicate, timeout=10.0, interval=0.1, sleep=None):
    """Calls predicate() until it returns something true or `timeout` seconds passed.

    Between calls it waits `interval` seconds, or as long as sleep(seconds left) waits when
    given (e.g. until an event). Returns that true value, or the last (false) value on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        left = deadline - time.monotonic()
        if value or left <= 0:
            return value
        if sleep:
            sleep(left)
        else:
            time.sleep(min(interval, left))


def screenshot(png_path):
    """Saves the whole X display as PNG (needs xwd and ImageMagick's convert)."""
    require_display()
    with open(png_path, "wb") as out:
        xwd = subprocess.Popen(["xwd", "-root", "-silent", "-display", os.environ["DISPLAY"]],
                               stdout=subprocess.PIPE)
        subprocess.run(["convert", "xwd:-", "png:-"], stdin=xwd.stdout, stdout=out, check=True,
                       timeout=60)
        xwd.stdout.close()
        xwd.wait(timeout=60)
