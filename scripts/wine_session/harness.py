"""A Wine session of Spotwright's programs, driven from Linux (Python 3 standard library only).

The end-to-end tests (tests/wine), the demo and scripts/run.sh drive Windows programs through
`wine`: Spotwright itself, the stand-ins MMSSTV.EXE and Logbook.exe, and wintool.exe, which
looks at and pokes windows from outside and answers in JSON. The caller provides the X display
(DISPLAY, e.g. an Xvfb) and the Wine prefix (WINEPREFIX), as Wine itself reads them.

Typical use (the tests' base class, tests/wine/support/wine_test_case.py, does the first and
the last two steps for each test):

    from wine_session import harness

    wintool = harness.WinTool()
    folder = harness.TempProgramDir("MMSSTV.EXE")
    harness.start_standin(folder.file("MMSSTV.EXE"), ["--call", "DL1ABC"])
    assert wintool.gettext("TMmsstv/TGroupBox:Log/TEdit#5") == "DL1ABC"
    harness.stop_all(); wintool.shutdown(); folder.cleanup()

Windows are named as wintool names them: a decimal handle (an int is fine) or a path such as
"TMmsstv/TGroupBox:Log/TComboBox#3" (class, optional ":exact title", optional "#n" for the n-th
match in the children's order, "*" for any class).

Leftover processes: `stop_all()` ends every program started with `start()` (SIGTERM to its
wine process, which ends the Windows process, then SIGKILL), and `kill_images()` ends programs
that were started some other way (e.g. MMSSTV.EXE launched by Spotwright) by their exe name
through wintool's TerminateProcess. Both act only inside the current WINEPREFIX, never on the
wine server as a whole (`wineserver -k` would end every program of the prefix, wintool's server
included).
"""

import ctypes
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from wine_session import spotwright_form

REPO_ROOT = Path(__file__).resolve().parents[2]

# The files a Spotwright run needs beside each other.
SPOTWRIGHT_FILES = ("Spotwright.exe", "PSKReporter.dll")
# How long a program may take to show its window after `wine` was started. Usually a second or
# two; on a busy two-core machine running several lanes of tests it has taken more than 15 s.
START_TIMEOUT_MS = 45000
# Programs a test may leave behind; the tests' base class ends them before and after each test.
DEFAULT_LEFTOVER_IMAGES = ("Spotwright.exe", "MMSSTV.EXE", "Logbook.exe")


# --- Locations and environment -----------------------------------------------------------

def bin_dir():
    """The folder with the Windows programs: $SPOTWRIGHT_BIN, else build/win64/bin."""
    configured = os.environ.get("SPOTWRIGHT_BIN")
    return Path(configured) if configured else REPO_ROOT / "build" / "win64" / "bin"


def bin_file(name):
    """A file of bin_dir(); FileNotFoundError naming the folder when it is not built."""
    path = bin_dir() / name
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


def require_display():
    """Fails clearly when there is no X display: Wine's windows need one (an Xvfb will do)."""
    if not os.environ.get("DISPLAY"):
        raise RuntimeError("DISPLAY is not set: run the Wine tests under an X server such as Xvfb")


def prepare_prefix():
    """Initialises $WINEPREFIX once (wineboot, and no window-manager delay on close).

    Does nothing when the prefix already exists. Run it before tests start programs, so
    parallel first starts do not initialise the prefix at the same time."""
    prefix = os.environ.get("WINEPREFIX")
    if not prefix or (Path(prefix) / "system.reg").exists():
        return
    env = wine_env()
    subprocess.run(["wineboot", "-i"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                    "/d", "N", "/f"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


# --- Small helpers --------------------------------------------------------------------------

def point(x, y):
    """lParam of a mouse message: x in the low 16 bits, y in the high 16 bits."""
    return ((y & 0xFFFF) << 16) | (x & 0xFFFF)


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


def walk(node, depth=0):
    """Yields (node, depth) for a wintool tree node and all its descendants, in child order."""
    yield node, depth
    for child in node.get("children", []):
        yield from walk(child, depth + 1)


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


def linux_usage(process):
    """CPU seconds and memory of a started program as Linux sees its wine process.

    {"cpu_seconds", "rss_kib", "peak_rss_kib"}; complements wintool's `cpu`."""
    ticks = os.sysconf("SC_CLK_TCK")
    stat = Path(f"/proc/{process.pid}/stat").read_text().rsplit(")", 1)[1].split()
    user, system = int(stat[11]), int(stat[12])
    status = {}
    for line in Path(f"/proc/{process.pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        status[key] = value.strip()
    return {
        "cpu_seconds": (user + system) / ticks,
        "rss_kib": int(status.get("VmRSS", "0 kB").split()[0]),
        "peak_rss_kib": int(status.get("VmHWM", "0 kB").split()[0]),
    }


# --- wintool ----------------------------------------------------------------------------------

class WinToolError(RuntimeError):
    """wintool refused a command or did not answer."""

    def __init__(self, message, exit_code=None):
        super().__init__(message)
        self.exit_code = exit_code


class WindowNotFound(WinToolError):
    """The window argument named no window (wintool's exit code 3)."""


class WinTool:
    """wintool.exe kept running in "serve" mode: one wine start, then a command per line.

    Each method sends one command and returns its parsed JSON answer; see
    tools/wintool/commands_win.cpp for what each command prints."""

    DEFAULT_TIMEOUT = 20.0

    def __init__(self, exe=None, timeout=DEFAULT_TIMEOUT):
        self.exe = Path(exe) if exe else bin_file("wintool.exe")
        self.timeout = timeout
        self._process = None
        self._pending = b""

    # Running commands.

    def run(self, *arguments, timeout=None):
        """Runs one command (name and arguments) and returns its JSON answer.

        Raises WindowNotFound when the window argument names no window, WinToolError for
        anything else that failed (bad arguments, no answer from the target, no answer from
        wintool within `timeout` seconds)."""
        request = json.dumps([str(argument) for argument in arguments]) + "\n"
        process = self._server()
        try:
            process.stdin.write(request.encode("ascii"))
            process.stdin.flush()
        except (BrokenPipeError, OSError) as error:
            self.shutdown()
            raise WinToolError(f"wintool ended: {error}") from error
        line = self._read_line(timeout if timeout is not None else self.timeout)
        answer = json.loads(line)
        code, out = answer["exit"], answer["out"]
        if code == 0:
            return out
        message = out.get("error", str(out)) if isinstance(out, dict) else str(out)
        if code == 3:
            raise WindowNotFound(message, code)
        raise WinToolError(f"wintool {' '.join(map(str, arguments))}: {message}", code)

    def run_once(self, *arguments, timeout=None):
        """Runs one command in a wintool process of its own (no server); returns the answer."""
        completed = subprocess.run(["wine", str(self.exe), *map(str, arguments)], env=wine_env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   timeout=timeout or self.timeout)
        out = json.loads(completed.stdout.decode("ascii").strip())
        if completed.returncode == 3:
            raise WindowNotFound(out.get("error"), 3)
        if completed.returncode != 0:
            raise WinToolError(str(out), completed.returncode)
        return out

    def shutdown(self):
        """Ends the wintool server (it is started again by the next command)."""
        process, self._process, self._pending = self._process, None, b""
        if process is None:
            return
        try:
            process.stdin.close()
            process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            process.kill()
            process.wait()
        finally:
            process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.shutdown()

    def _server(self):
        if self._process is None or self._process.poll() is not None:
            self._pending = b""
            self._process = subprocess.Popen(["wine", str(self.exe), "serve"], env=wine_env(),
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL)
        return self._process

    def _read_line(self, timeout):
        deadline = time.monotonic() + timeout
        stdout = self._process.stdout
        while b"\n" not in self._pending:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                self.shutdown()
                raise WinToolError(f"wintool did not answer within {timeout} s")
            ready, _, _ = select.select([stdout], [], [], remaining)
            if ready:
                chunk = os.read(stdout.fileno(), 65536)
                if not chunk:
                    self.shutdown()
                    raise WinToolError("wintool ended unexpectedly")
                self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line.decode("ascii").strip()

    # The commands.

    def find(self, window_class, title=None):
        """FindWindowW(class, title): the top-level window's handle, or 0."""
        return self.run("find", window_class, *([title] if title is not None else []))

    def exists(self, window):
        return self.run("wait-window", window, 0) != 0

    def windows(self, window_class=None):
        """Top-level windows: [{"hwnd","class","text","visible","pid"}]."""
        return self.run("windows", *([window_class] if window_class else []))

    def tree(self, window):
        """The window and all its descendants in child order (see window_report_win.h)."""
        return self.run("tree", window)

    def info(self, window):
        return self.run("info", window)

    def gettext(self, window):
        """The window's full text (WM_GETTEXT with a large buffer)."""
        return self.run("gettext", window)

    def settext(self, window, text):
        """WM_SETTEXT; returns the window's answer as a bool."""
        return self.run("settext", window, text)

    def gettext_path(self, top_class, child_path):
        return self.run("gettext-path", top_class, child_path)

    def settext_path(self, top_class, child_path, text):
        return self.run("settext-path", top_class, child_path, text)

    def close_window(self, window):
        """Posts WM_CLOSE."""
        return self.run("close", window)

    def post(self, window, message, wparam=0, lparam=0):
        """PostMessageW; `message` is a number or a name such as "WM_COMMAND"."""
        return self.run("post", window, message, wparam, lparam)

    def send(self, window, message, wparam=0, lparam=0, timeout_ms=None):
        """SendMessageTimeoutW; returns the result. WinToolError when it timed out."""
        extra = [timeout_ms] if timeout_ms is not None else []
        timeout = self.timeout + (timeout_ms or 0) / 1000
        return self.run("send", window, message, wparam, lparam, *extra, timeout=timeout)

    def click(self, window):
        """Posts BM_CLICK (a button or check box of another process); returns at once."""
        return self.run("click", window)

    def check_state(self, window):
        """BM_GETCHECK: 0 unchecked, 1 checked, 2 indeterminate."""
        return self.run("check-state", window)

    def visible(self, window):
        return self.run("visible", window)

    def item_rect(self, tool_bar, index):
        """TB_GETITEMRECT through a block in the tool bar's process: {"result","rect"}."""
        return self.run("item-rect", tool_bar, index)

    def tooltip(self, window):
        """The tip Spotwright's (or any program's) tooltips show for the window, or None."""
        return self.run("tooltip", str(window))

    def hover(self, window):
        """Puts the mouse pointer on the middle of the window (SetCursorPos)."""
        return self.run("hover", str(window))

    def wait_window(self, window, timeout_ms=5000):
        """The window's handle once it exists, or 0 after timeout_ms."""
        return self.run("wait-window", window, timeout_ms, timeout=self.timeout + timeout_ms / 1000)

    def wait_spotwright(self, timeout_ms=START_TIMEOUT_MS):
        """Spotwright's window handle once the window and all its controls exist, or 0.

        The top-level window can be found while it is still creating its controls, so the
        wait goes on until the last control of the form is there too."""
        deadline = time.monotonic() + timeout_ms / 1000
        window = self.wait_window(spotwright_form.MAIN, timeout_ms)
        if not window:
            return 0
        left_ms = max(0, int((deadline - time.monotonic()) * 1000))
        return window if self.wait_window(spotwright_form.LAST_CONTROL, left_ms) else 0

    def wait_gone(self, window, timeout_ms=5000):
        """True once no such window exists, False after timeout_ms."""
        return self.run("wait-gone", window, timeout_ms, timeout=self.timeout + timeout_ms / 1000)

    def pid(self, exe_name):
        """The first process with that exe file name (case ignored), or 0."""
        return self.run("pid", exe_name)

    def pids(self, exe_name):
        return self.run("pids", exe_name)

    def processes(self):
        """[{"pid","ppid","exe"}] of the prefix's processes, exe names as the system gives them."""
        return self.run("processes")

    def cpu(self, pid):
        """{"pid","kernel_100ns","user_100ns","cpu_100ns","working_set","peak_working_set",
        "private_bytes","gdi_objects","user_objects","handles"}; Wine leaves some at 0."""
        return self.run("cpu", pid)

    def kill(self, pid):
        return self.run("kill", pid)

    def kill_image(self, exe_name):
        """Ends every process with that exe name; returns their ids."""
        return self.run("kill-image", exe_name)

    def messagebox(self, title_part=""):
        """The first visible dialog ("#32770") whose title contains title_part:
        {"hwnd","title","text","buttons":[{"hwnd","id","text"}]}, or {"hwnd": 0}."""
        return self.run("messagebox", title_part)

    def wait_messagebox(self, title_part="", timeout_ms=5000):
        return self.run("wait-messagebox", title_part, timeout_ms,
                        timeout=self.timeout + timeout_ms / 1000)

    def hold(self, path):
        """Keeps the file (a Windows path) open, as an editor or a virus scanner may: others
        can read it, but neither write, rename nor delete it. True when it is held."""
        return self.run("hold", path)

    def release(self, path):
        """Closes a file held with hold(); True when it was held."""
        return self.run("release", path)

    def dismiss(self, title_part="", button=None):
        """Presses the dialog's default button (or the one with that text):
        {"hwnd","id"}; hwnd 0 when there was no such dialog or button."""
        return self.run("dismiss", title_part, *([button] if button is not None else []))


# --- Programs ---------------------------------------------------------------------------------

_started = []


def start(exe_path, args=(), cwd=None, output=None):
    """Starts a Windows program under wine and returns its Popen.

    `cwd` defaults to the program's folder. Wine's own output goes to the file `output` when
    given, else nowhere. stop_all() ends it if the test does not."""
    exe_path = Path(exe_path)
    sink = open(output, "ab") if output else subprocess.DEVNULL
    try:
        process = subprocess.Popen(["wine", str(exe_path), *map(str, args)],
                                   cwd=str(cwd or exe_path.parent), env=wine_env(),
                                   stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
    finally:
        if output:
            sink.close()
    _started.append(process)
    return process


def start_standin(exe_path, args=(), cwd=None, timeout=START_TIMEOUT_MS / 1000, output=None):
    """Starts MMSSTV.EXE or Logbook.exe and waits until its window is complete.

    A stand-in's main window exists a moment before its children, so waiting for the window
    alone races with their creation; the stand-in's record line "ready main=<hwnd>" follows
    both. The record is the file given with "--log" in `args`, else <exe name>.log beside the
    exe. Wine's output goes to `output`, else to <exe name>.wine.txt beside the exe, and is
    quoted when the stand-in does not get ready. Returns (process, LineLog of the record);
    RuntimeError when "ready" did not come."""
    exe_path = Path(exe_path)
    args = [str(arg) for arg in args]
    if "--log" in args:
        record_path = _linux_path(args[args.index("--log") + 1])
    else:
        record_path = exe_path.with_suffix(".log")
    output = Path(output) if output else exe_path.with_suffix(".wine.txt")
    record = LineLog(record_path)
    mark = record.mark()
    process = start(exe_path, args, cwd, output)
    if record.wait_for("ready main=", timeout, start=mark) is None:
        state = "still running" if process.poll() is None else f"ended with {process.returncode}"
        wine_said = output.read_text(errors="replace")[-2000:] if output.exists() else ""
        raise RuntimeError(f"{exe_path.name} did not get ready within {timeout} s ({state}); "
                           f"its record: {record.lines()!r}; Wine's output: {wine_said!r}")
    return process, record


def _linux_path(path):
    """A Linux path for a Windows path on drive Z: (or a Linux path unchanged)."""
    text = str(path)
    if re.match(r"^[Zz]:\\", text):
        return Path(text[2:].replace("\\", "/"))
    return Path(text)


def stop(process, timeout=5.0):
    """Ends a started program (SIGTERM, then SIGKILL) and returns its exit code."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=timeout)
    if process in _started:
        _started.remove(process)
    return process.returncode


def stop_all(timeout=5.0):
    """Ends every program started with start() that is still running."""
    for process in list(_started):
        stop(process, timeout)


def kill_images(names, wintool, timeout=5.0):
    """Ends every process with one of these exe names (case ignored) and waits until they are
    gone; for programs that start() did not start."""
    for name in names:
        wintool.kill_image(name)
    return wait_until(lambda: not any(wintool.pids(name) for name in names), timeout)


class TempProgramDir:
    """A fresh folder with copies of programs, so each test has its own INI file and log
    files beside the exe. Removed by cleanup() unless $SPOTWRIGHT_KEEP_TEMP is set."""

    def __init__(self, *names, source=None, prefix="spotwright-test-"):
        self.path = Path(tempfile.mkdtemp(prefix=prefix))
        for name in names:
            self.add(name, source)

    def add(self, name, source=None):
        """Copies `name` from `source` (default bin_dir()); returns the copy's path."""
        origin = Path(source) / name if source else bin_file(name)
        return Path(shutil.copy2(origin, self.path / name))

    def file(self, name):
        return self.path / name

    def win(self, name=None):
        """The Windows path of the folder, or of a file in it."""
        return to_windows_path(self.file(name) if name else self.path)

    def cleanup(self):
        if not os.environ.get("SPOTWRIGHT_KEEP_TEMP"):
            shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


class LineLog:
    """A record file the stand-ins append to, one event per line (see standins/)."""

    def __init__(self, path):
        self.path = Path(path)

    def lines(self):
        try:
            text = self.path.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return []
        return [line.rstrip("\r") for line in text.split("\n") if line.strip()]

    def mark(self):
        """The number of lines so far, for since()."""
        return len(self.lines())

    def since(self, mark):
        return self.lines()[mark:]

    def matching(self, pattern, start=0):
        """Lines from `start` on that match: a substring, a compiled regex or a predicate."""
        return [line for line in self.lines()[start:] if _matches(pattern, line)]

    def wait_for(self, pattern, timeout=10.0, start=0):
        """The first matching line from `start` on, waiting up to `timeout`; None if none.

        Reads the file again each time something in its folder is written (inotify), and at
        least every half second."""
        with FolderWatch(self.path.parent) as watch:
            found = wait_until(lambda: self.matching(pattern, start), timeout,
                               sleep=watch.wait)
        return found[0] if found else None


class FolderWatch:
    """Wakes a waiter when a file in `folder` is created, written or moved there (Linux inotify
    through the C library); where inotify is not to be had, the waits simply sleep."""

    _EVENTS = 0x2 | 0x8 | 0x80 | 0x100  # IN_MODIFY, IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE
    RECHECK_S = 0.5

    def __init__(self, folder):
        self._fd = -1
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
            if fd >= 0 and libc.inotify_add_watch(fd, os.fsencode(folder), self._EVENTS) >= 0:
                self._fd = fd
            elif fd >= 0:
                os.close(fd)
        except (OSError, AttributeError):
            pass

    def wait(self, seconds):
        """Returns when something was written in the folder, or after `seconds` (at most
        RECHECK_S)."""
        seconds = min(seconds, self.RECHECK_S)
        if self._fd < 0:
            time.sleep(seconds)
            return
        ready, _, _ = select.select([self._fd], [], [], seconds)
        if ready:
            try:
                while os.read(self._fd, 4096):
                    pass
            except BlockingIOError:
                pass

    def close(self):
        if self._fd >= 0:
            os.close(self._fd)
            self._fd = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _matches(pattern, line):
    if callable(pattern):
        return pattern(line)
    if isinstance(pattern, re.Pattern):
        return pattern.search(line) is not None
    return pattern in line
