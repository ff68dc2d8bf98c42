"""wintool.exe, which looks at and pokes windows of the prefix from outside and answers in JSON,
kept running as a server (see tools/README.md).

Windows are named as wintool names them: a decimal handle (an int is fine) or a path such as
"TMmsstv/TGroupBox:Log/TComboBox#3" (class, optional ":exact title", optional "#n" for the n-th
match in the children's order, "*" for any class).
"""

import json
import os
import select
import subprocess
import time
from pathlib import Path

from wine_session import spotwright_form
from wine_session.prefix import bin_file, wine_env
from wine_session.programs import START_TIMEOUT_MS


def point(x, y):
    """lParam of a mouse message: x in the low 16 bits, y in the high 16 bits."""
    return ((y & 0xFFFF) << 16) | (x & 0xFFFF)


def walk(node, depth=0):
    """Yields (node, depth) for a wintool tree node and all its descendants, in child order."""
    yield node, depth
    for child in node.get("children", []):
        yield from walk(child, depth + 1)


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

    def listview(self, list_view):
        """A list view's {"columns", "rows" (each a list of cells), "selected" (row indices)},
        read through a block in its process."""
        return self.run("listview", str(list_view))

    def listview_select(self, list_view, index):
        """Makes row `index` the list view's only selected (and focused) row; -1: none."""
        return self.run("listview-select", str(list_view), index)

    def keys(self, window, combination):
        """Types a key combination such as "ctrl+h" into the window through SendInput: its
        top-level window is made the foreground window first, and a child window is given the
        focus (a top-level one keeps it where it is, so the keys go to the control that has
        it)."""
        return self.run("keys", str(window), combination)

    def ideal_size(self, button):
        """A button's or check box's BCM_GETIDEALSIZE, the size its caption needs in its own
        font: {"cx", "cy"}, or None when it cannot tell."""
        return self.run("ideal-size", str(button))

    def dpi_changed(self, window, dpi):
        """Sends the window WM_DPICHANGED for `dpi`, its present rectangle as the suggested one,
        as Windows does when it is moved to a monitor of that DPI."""
        return self.run("dpi-changed", str(window), dpi)

    def clipboard(self):
        """The clipboard's Unicode text, or None."""
        return self.run("clipboard")

    def focus(self, window):
        """The window with the keyboard focus in `window`'s thread, as info() describes it
        ({"hwnd": 0} when none has it)."""
        return self.run("focus", str(window))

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

    def trust_certificate(self, der_path):
        """Adds the certificate (a DER file, by its Windows path) to the trusted roots of this
        Wine prefix's local machine; the prefix only, never the machine's own store."""
        return self.run("trust-certificate", der_path)

    def distrust_certificate(self, der_path):
        """Takes a certificate added with trust_certificate() out again."""
        return self.run("distrust-certificate", der_path)

    def dismiss(self, title_part="", button=None):
        """Presses the dialog's default button (or the one with that text):
        {"hwnd","id"}; hwnd 0 when there was no such dialog or button."""
        return self.run("dismiss", title_part, *([button] if button is not None else []))
