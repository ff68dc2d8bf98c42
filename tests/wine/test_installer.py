"""The 64-bit setup program (or the 32-bit one, when $SPOTWRIGHT_PACKAGE_ARCH is win32) as an
operator or a script uses it, in a fresh Wine prefix (a copy
of the prepared one, in which nothing was ever installed): a silent install puts the program,
the uninstall entry and the Start-menu shortcut where Windows looks for them; Spotwright runs
from the shortcut's target and saves its settings beside itself; a newer version (the same
files, the version raised by building the setup again) replaces the program files and keeps
the operator's settings and journal, while the same or an older version changes nothing; a
silent uninstall removes program, shortcut and entry and keeps settings and journal. Also: the
uninstaller of a damaged install with the operator's "also remove" ticked; install folders
that cannot be used, and folders of the operator's own, which the setup refuses and leaves byte
for byte as they were; folders given in a roundabout way (".", "..", a trailing dot, doubled
backslashes), which are stored and compared in their canonical form; a Spotwright found by its
one-instance lock alone; and a swap that fails and cannot put everything back, which keeps what
it could not put back in ~setup-old.

Permissions: Wine 8 accepts SetNamedSecurityInfoW on a folder but keeps nothing of it (reading
them back gives the Unix mode bits' view), and takes any owner. The folder's permissions and
owner, and those of what was in it before, are therefore checked as the setup asks for them, in
Wine's trace of those calls (WINEDEBUG channels advapi and security).

On 64-bit Windows (a Wine prefix is such a Windows) the 32-bit setup asks before it installs the
32-bit program, and a No installs nothing.

The setup and the zip it was made from come from $SPOTWRIGHT_RELEASE (set by
scripts/test.sh, which must find them) or build/release; without them (scripts/package.sh makes
them) the test is skipped. Building the raised version needs makensis (scripts/setup.sh)."""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from support.wine_test_case import WineTestCase
from wine_session.prefix import REPO_ROOT, prepare_prefix, wine_env
from wine_session.programs import DEFAULT_LEFTOVER_IMAGES
from wine_session.wintool import walk

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Spotwright"
NOTHING_CHANGED = 2  # the setup's exit code when it left everything as it was
NOT_ALL_PUT_BACK = 3  # ... when a swap failed and not every installed file could be put back
ONE_INSTANCE_MUTEX = r"Local\Spotwright.OnePerSession"  # Spotwright's lock while it runs
# The folder of the operator's own that the tests offer the setup, and what is in it.
HAM_WIN = r"C:\Ham"
HAM_FILES = {
    "README.txt": b"My station: IC-7300, 20 m dipole.\r\n",
    "LICENSE": b"Logbook data (c) DL1ABC, not for redistribution.\r\n",
    "notes.txt": b"14.230 SSTV net Sundays 15 UTC\r\n",
}
# What the setup asks of a folder outside the user's profile, as Wine's trace shows the calls:
# the user its owner, permissions of its own (P: not inherited), full control for the user,
# SYSTEM and Administrators, inherited by what is inside (OICI); set on the owner and the DACL,
# protected (0x80000005). What was in it already: the user its owner, and only what it inherits
# from the folder (an empty DACL, not protected: 0x20000005).
PROTECTING_SDDL = re.compile(r'ConvertStringSecurityDescriptorToSecurityDescriptorW '
                             r'L"O:(S-1-5-21-[0-9-]+)D:PAI\(A;OICI;FA;;;\1\)\(A;OICI;FA;;;SY\)'
                             r'\(A;OICI;FA;;;BA\)"')
SET_PERMISSIONS = re.compile(r'SetNamedSecurityInfoW L"(.*?)" 1 -2147483643 ')
RESET_ITEM = re.compile(r'SetNamedSecurityInfoW L"(.*?)" 1 536870917 ')
ED_MY_CALL = 201     # the "My Call" edit of Spotwright's window
# Files of the operator's that the setup and a plain uninstall must leave alone.
OPERATOR_FILES = {
    "Spotwright-spots.csv":
        b"utc,callsign,frequency_khz,destination,outcome\r\n"
        b"2026-12-15T16:15:08Z,DL1ABC,14230.000,DX Summit,sent: HTTP 200\r\n",
    "Spotwright-spots-unwritten-1.csv": b"2026-12-15T16:16:00Z,F4XYZ,14230.000,PSK Reporter,\r\n",
    # What a close with nothing left to send leaves of the outbox.
    "Spotwright-outbox.csv":
        b"id,destination,state,heard_utc,first_due_utc,callsign,frequency_hz,frequency_khz,"
        b"my_call,my_grid,note\r\n",
}
# The uninstaller goes on from a copy of itself under this name in %TEMP% (so that it can
# delete itself); the Uninstall.exe that Windows starts ends at once.
UNINSTALLER_COPY = "Un.exe"


ARCH = os.environ.get("SPOTWRIGHT_PACKAGE_ARCH", "win64")
SETUP_SUFFIX = "-setup.exe" if ARCH == "win64" else f"-{ARCH}-setup.exe"


def installer_env():
    """Wine's environment for this test's prefix. Wine turns every new shortcut into a Linux
    desktop entry in the real home (and its first program of a prefix makes menu folders
    there): not from tests."""
    return wine_env(WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")


def release_folder():
    configured = os.environ.get("SPOTWRIGHT_RELEASE")
    return Path(configured) if configured else REPO_ROOT / "build" / "release"


def digest(data):
    return hashlib.sha256(data).hexdigest()


def raised(version):
    parts = version.split(".")
    return ".".join(parts[:-1] + [str(int(parts[-1]) + 1)])


def shell_link(data):
    """(target path, {"name", "relative", "workdir", "args", "icon": text}) of a shell link
    file, read as MS-SHLLINK lays it out: header, optional ID list, optional link info (with
    the local base path), then the counted strings the flags announce."""
    header_size, flags = struct.unpack_from("<I16xI", data, 0)
    if header_size != 0x4C or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        raise ValueError("not a shell link")
    at = header_size
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo
        info_size, _, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath: two ANSI texts
            target = "".join(data[at + offset:data.index(b"\0", at + offset)].decode("cp1252")
                             for offset in (base, suffix))
        at += info_size
    strings = {}
    unicode_text = flags & 0x80
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "args"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * 2 if unicode_text else count
            raw = data[at + 2:at + 2 + size]
            strings[name] = raw.decode("utf-16-le" if unicode_text else "cp1252").rstrip("\0")
            at += 2 + size
    return target, strings


class InstallerTest(WineTestCase):

    @classmethod
    def setUpClass(cls):
        release = release_folder()
        setups = sorted(release.glob(f"Spotwright-*{SETUP_SUFFIX}"))
        setups = [s for s in setups if ARCH != "win64" or not s.name.endswith("-win32-setup.exe")]
        if not setups:
            if os.environ.get("SPOTWRIGHT_RELEASE"):
                raise AssertionError(f"no {ARCH} setup in {release}")
            raise unittest.SkipTest("no setup program (scripts/package.sh makes it)")
        cls.setup = setups[-1]
        cls.version = cls.setup.name[len("Spotwright-"):-len(SETUP_SUFFIX)]
        cls.package = release / f"Spotwright-{cls.version}-{ARCH}.zip"
        with zipfile.ZipFile(cls.package) as archive:
            folder = cls.package.stem + "/"
            cls.program_files = {info.filename[len(folder):]: archive.read(info)
                                 for info in archive.infolist() if not info.is_dir()}

        source = os.environ.get("WINEPREFIX")
        if not source:
            raise AssertionError("WINEPREFIX is not set (scripts/test.sh sets it)")
        prepare_prefix()
        cls.work = Path(tempfile.mkdtemp(prefix="spotwright-installer-"))
        cls.prefix = cls.work / "wine"
        cls.addClassCleanup(cls.remove_work, source)

        # The upgrade: the same files in a setup of a higher version, made the way
        # scripts/package.sh makes the release's (while the new prefix starts).
        cls.newer_version = raised(cls.version)
        cls.newer_setup = cls.work / f"Spotwright-{cls.newer_version}{SETUP_SUFFIX}"
        making = subprocess.Popen([sys.executable,
                                   str(REPO_ROOT / "scripts" / "make_setup.py"),
                                   "--out", str(cls.work), "--version", cls.newer_version,
                                   str(cls.package)], stdout=subprocess.DEVNULL)
        try:
            subprocess.run(["cp", "-a", source, str(cls.prefix)], check=True)
            os.environ["WINEPREFIX"] = str(cls.prefix)
            cls.leftover_images = DEFAULT_LEFTOVER_IMAGES + (
                cls.setup.name, cls.newer_setup.name, UNINSTALLER_COPY)
            super().setUpClass()
            folders = cls.wine_output("cmd", "/c", "echo", "%LOCALAPPDATA%;%APPDATA%").split(";")
        finally:
            if making.wait(timeout=300) != 0:
                raise AssertionError("make_setup.py could not build the newer setup")
        cls.install_win = folders[0] + r"\Programs\Spotwright"
        cls.install = cls.linux_path(cls.install_win)
        cls.shortcut = cls.linux_path(folders[1] +
                                      r"\Microsoft\Windows\Start Menu\Programs\Spotwright.lnk")

    @classmethod
    def remove_work(cls, saved_prefix):
        # Ends the test's own prefix's programs and server, never those of the prefix copied.
        if (cls.prefix / "system.reg").exists():
            own = wine_env(WINEPREFIX=cls.prefix)
            subprocess.run(["wineserver", "-k"], env=own, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            subprocess.run(["wineserver", "-w"], env=own, check=False, timeout=60)
        os.environ["WINEPREFIX"] = saved_prefix
        if not os.environ.get("SPOTWRIGHT_KEEP_TEMP"):
            shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        super().setUp()
        # Each test begins with nothing installed.
        shutil.rmtree(self.install, ignore_errors=True)
        self.shortcut.unlink(missing_ok=True)
        self.wine("reg", "delete", UNINSTALL_KEY, "/f")

    # -- Wine ---------------------------------------------------------------------------------

    @staticmethod
    def wine(*arguments, timeout=120):
        """Runs a Windows program to its end; its exit code."""
        return subprocess.run(["wine", *map(str, arguments)],
                              env=installer_env(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode

    @staticmethod
    def wine_traced(*arguments, timeout=120):
        """Runs a Windows program to its end with Wine's trace of the security calls; its exit
        code, the folders whose permissions it set, the protecting permissions it built (the
        owner's SID in each), and the items made the user's with the folder's permissions.
        (The trace goes to a file: a Wine service the program starts keeps a pipe open.)"""
        with tempfile.TemporaryFile() as trace:
            completed = subprocess.run(["wine", *map(str, arguments)],
                                       env={**wine_env(),
                                            "WINEDEBUG": "-all,trace+advapi,trace+security"},
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=trace, timeout=timeout)
            trace.seek(0)
            text = trace.read().decode("utf-8", errors="replace")
        def names(pattern):
            return [name.replace("\\\\", "\\") for name in pattern.findall(text)]
        return (completed.returncode, names(SET_PERMISSIONS), PROTECTING_SDDL.findall(text),
                names(RESET_ITEM))

    @staticmethod
    def wine_output(*arguments):
        completed = subprocess.run(["wine", *arguments], env=installer_env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, timeout=120, check=True)
        return completed.stdout.decode("utf-8", errors="replace").strip()

    @classmethod
    def linux_path(cls, windows_path):
        drive, _, rest = windows_path.partition(":")
        return cls.prefix / "dosdevices" / f"{drive.lower()}:" / rest.strip("\\").replace("\\", "/")

    def entry(self):
        """The uninstall entry's values ({name: text or int}), or None when there is none."""
        completed = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=installer_env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, timeout=120)
        if completed.returncode != 0:
            return None
        values = {}
        for line in completed.stdout.decode("utf-8", errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                text = parts[2] if len(parts) == 3 else ""
                values[parts[0]] = int(text, 16) if parts[1] == "REG_DWORD" else text
        return values

    def folder(self, folder=None):
        """{name: (SHA-256 of the content, modification time)} of the install folder (or
        another), with what is in its folders."""
        folder = folder or self.install
        if not folder.is_dir():
            return {}
        return {str(path.relative_to(folder)): (digest(path.read_bytes()) if path.is_file()
                                                else "folder", path.stat().st_mtime_ns)
                for path in folder.rglob("*")}

    def run_uninstaller(self):
        """Runs the entry's QuietUninstallString as Windows would, and waits until the
        uninstaller has ended (it goes on from a copy of itself in %TEMP%)."""
        command = self.entry()["QuietUninstallString"]
        program, _, arguments = command[1:].partition('" ')
        self.assertEqual(self.wine(program, *arguments.split()), 0)
        self.assertEventually(lambda: not self.wintool.pids(UNINSTALLER_COPY), 30,
                              "the uninstaller did not end")

    def uninstall_silently(self):
        """Runs the entry's QuietUninstallString and waits until the entry is gone."""
        self.run_uninstaller()
        self.assertEventually(lambda: self.entry() is None, 10, "the entry stayed")

    def hold_lock(self):
        """Holds Spotwright's one-instance lock, as a Spotwright does that has no window yet
        (or no longer); released at the latest when the test ends."""
        self.assertTrue(self.wintool.run("hold-mutex", ONE_INSTANCE_MUTEX))
        self.addCleanup(self.release_lock)

    def release_lock(self):
        self.wintool.run("release-mutex", ONE_INSTANCE_MUTEX)

    def make_ham(self):
        """C:\\Ham with the operator's own files; its Linux path."""
        ham = self.linux_path(HAM_WIN)
        shutil.rmtree(ham, ignore_errors=True)
        ham.mkdir(parents=True)
        for name, data in HAM_FILES.items():
            (ham / name).write_bytes(data)
        self.addCleanup(shutil.rmtree, ham, True)
        return ham

    # -- Checks -------------------------------------------------------------------------------

    def assertInstalled(self, version):
        files = self.folder()
        operators = {*OPERATOR_FILES, "Spotwright.ini"}
        self.assertFalse({"~setup-new", "~setup-old"} & set(files), "a working folder was left")
        self.assertEqual(sorted(set(files) - operators), sorted([*self.program_files,
                                                                 "Uninstall.exe"]))
        for name, data in self.program_files.items():
            self.assertEqual(files[name][0], digest(data), f"{name} is not the package's")
        entry = self.entry()
        self.assertIsNotNone(entry, "no uninstall entry")
        exe = self.install_win + r"\Spotwright.exe"
        self.assertEqual(entry["DisplayName"], "Spotwright")
        self.assertEqual(entry["DisplayVersion"], version)
        self.assertEqual(entry["Publisher"], "The Spotwright developers")
        self.assertEqual(entry["DisplayIcon"], exe + ",0")
        self.assertEqual(entry["InstallLocation"], self.install_win)
        self.assertEqual(entry["UninstallString"], f'"{self.install_win}\\Uninstall.exe"')
        self.assertEqual(entry["QuietUninstallString"], f'"{self.install_win}\\Uninstall.exe" /S')
        self.assertEqual((entry["NoModify"], entry["NoRepair"]), (1, 1))
        program_kib = sum(map(len, self.program_files.values())) / 1024
        self.assertAlmostEqual(entry["EstimatedSize"], program_kib, delta=len(self.program_files))
        target, strings = shell_link(self.shortcut.read_bytes())
        self.assertEqual(target, exe)
        self.assertEqual(strings.get("workdir"), self.install_win)
        return target, strings

    def assertNothingInstalled(self):
        self.assertFalse(self.install.exists(), f"{self.install} was made")
        self.assertFalse(self.shortcut.exists(), "a shortcut was made")
        self.assertIsNone(self.entry(), "an uninstall entry was made")

    # -- Tests --------------------------------------------------------------------------------

    def test_install_run_upgrade_and_uninstall_silently(self):
        code, protected, _sddl, reset = self.wine_traced(self.setup, "/S")
        self.assertEqual(code, 0)
        target, strings = self.assertInstalled(self.version)
        self.assertEqual(protected + reset, [], "permissions set on a folder inside the profile")

        # Spotwright from the shortcut; the operator types a call, closes it, it saves.
        spotwright = self.start(self.linux_path(target), cwd=self.linux_path(strings["workdir"]))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "no Spotwright window")
        self.assertTrue(self.wintool.visible(self.window))
        self.assertTrue(self.wintool.settext(self.control(ED_MY_CALL), "DL1ABC"))
        # While it runs, a newer setup changes nothing (it never ends Spotwright).
        before = self.folder()
        self.assertEqual(self.wine(self.newer_setup, "/S"), NOTHING_CHANGED)
        self.assertEqual(self.folder(), before)
        self.assertEqual(self.entry()["DisplayVersion"], self.version)
        self.assertIsNone(spotwright.poll(), "the setup ended Spotwright")
        self.wintool.close_window(self.window)
        spotwright.wait(timeout=20)
        self.assertEqual(spotwright.returncode, 0)
        settings = (self.install / "Spotwright.ini").read_bytes().decode("utf-16")
        self.assertIn("edMyCall_Text=DL1ABC", settings.splitlines())

        # A Spotwright that is starting or closing has no window, only its lock: neither the
        # setup nor the uninstaller goes on while it is held.
        before = self.folder()
        self.hold_lock()
        self.assertEqual(self.wine(self.newer_setup, "/S"), NOTHING_CHANGED)
        self.run_uninstaller()
        self.release_lock()
        self.assertEqual(self.folder(), before)
        self.assertEqual(self.entry()["DisplayVersion"], self.version)
        self.assertTrue(self.shortcut.exists(), "the shortcut went")

        for name, data in OPERATOR_FILES.items():
            (self.install / name).write_bytes(data)

        # A program file held by another program (a virus scanner, say) cannot be replaced:
        # the setup puts back what it had moved and leaves the installed version as it was.
        before = self.folder()
        held = self.install_win + r"\Spotwright.exe"
        self.assertTrue(self.wintool.hold(held))
        try:
            self.assertEqual(self.wine(self.newer_setup, "/S"), NOTHING_CHANGED)
        finally:
            self.wintool.release(held)
        self.assertEqual(self.folder(), before)
        self.assertEqual(self.entry()["DisplayVersion"], self.version)

        # The newer version over it: program files replaced (one spoiled file comes back
        # right), the operator's files kept byte for byte, no working folders left over.
        (self.install / "Spotwright.example.ini").write_bytes(b"spoiled")
        kept = {name: self.folder()[name] for name in [*OPERATOR_FILES, "Spotwright.ini"]}
        self.assertEqual(self.wine(self.newer_setup, "/S"), 0)
        self.assertInstalled(self.newer_version)
        self.assertEqual({name: self.folder().get(name) for name in kept}, kept)

        # The same version again, or the older one, changes nothing unless asked.
        for case, setup in (("same", self.newer_setup), ("older", self.setup)):
            with self.subTest(case):
                before = self.folder()
                self.assertEqual(self.wine(setup, "/S"), NOTHING_CHANGED)
                self.assertEqual(self.folder(), before)
                self.assertEqual(self.entry()["DisplayVersion"], self.newer_version)

        # Uninstall: program, shortcut and entry go; settings and journal stay.
        self.uninstall_silently()
        self.assertFalse(self.shortcut.exists(), "the shortcut stayed")
        self.assertEqual({name: self.folder().get(name) for name in kept}, kept)
        self.assertEqual(sorted(self.folder()), sorted(kept))

        # ... for a later install into that folder, which holds nothing but Spotwright's own.
        self.assertEqual(self.wine(self.setup, "/S"), 0)
        self.assertInstalled(self.version)
        self.assertEqual({name: self.folder().get(name) for name in kept}, kept)

    @unittest.skipUnless(ARCH == "win32", "only the 32-bit setup asks on 64-bit Windows")
    def test_the_32_bit_setup_asks_first_on_64_bit_windows_and_no_installs_nothing(self):
        setup = subprocess.Popen(["wine", str(self.setup)], env=installer_env(),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            box = self.wintool.wait_messagebox("Spotwright", 30000)
            self.assertNotEqual(box["hwnd"], 0, "the 32-bit setup did not ask first")
            self.assertIn("This Windows is 64-bit", box["text"].replace("\r\n", " "))
            self.assertNotEqual(self.wintool.dismiss(box["title"], "No")["hwnd"], 0)
            self.assertEqual(setup.wait(timeout=60), 1)
        finally:
            if setup.poll() is None:
                setup.kill()
                setup.wait(timeout=30)
        self.assertNothingInstalled()

    def test_damaged_install_uninstalls_and_removes_the_settings_when_ticked(self):
        self.assertEqual(self.wine(self.setup, "/S"), 0)
        for name, data in OPERATOR_FILES.items():
            (self.install / name).write_bytes(data)
        (self.install / "Spotwright.ini").write_bytes(b"[TfrmMain]\r\nedMyCall_Text=DL1ABC\r\n")
        def damage():  # by hand: the program goes, the uninstaller stays
            (self.install / "Spotwright.exe").unlink()
            (self.install / "PSKReporter.dll").unlink()

        # The same version repairs a damaged install without being asked to.
        damage()
        self.assertEqual(self.wine(self.setup, "/S"), 0)
        self.assertInstalled(self.version)
        damage()
        # The copies saves write first, named with the saving process's id, left by a
        # Spotwright that ended while it saved (and an older Spotwright's).
        for name in ("Spotwright.ini.4242.saving", "Spotwright.ini.17.saving",
                     "Spotwright.ini.saving"):
            (self.install / name).write_bytes(b"[TfrmMain]\r\nedMyCall_Text=DL1AB")

        self.start(self.install / "Uninstall.exe")
        box = "Button:Also remove my settings and spot journal"
        page = self.assertEventually(lambda: self.uninstall_window(f"#32770/{box}"), 30,
                                     "no uninstall page with the settings box")
        self.assertEqual(self.wintool.check_state(page), 0, "ticked before the operator did")
        self.wintool.click(page)
        self.assertEventually(lambda: self.wintool.check_state(page) == 1, 5)
        self.wintool.click(self.uninstall_window("Button:&Uninstall"))

        def closed():
            # "Close" appears as the last step ends, and takes a click once it is enabled.
            close = self.enabled(self.uninstall_window("Button:&Close"))
            if close:
                self.wintool.click(close)
            return not self.wintool.pids(UNINSTALLER_COPY)
        self.assertEventually(closed, 30, "the uninstaller did not finish")

        self.assertNothingInstalled()

    def test_folder_of_the_operators_own_is_refused_and_left_as_it_was(self):
        # C:\Ham holds files of the operator's, two of them with names of the setup's files: a
        # folder that holds anything but Spotwright's own is refused (a folder beside it is
        # not), and nothing in it is moved, replaced or deleted.
        ham = self.make_ham()
        for case, extra in (("the operator's files", None),
                            ("and an empty folder of theirs", "Logs"),
                            ("and Spotwright's settings", "Spotwright.ini")):
            with self.subTest(case):
                if extra == "Logs":
                    (ham / extra).mkdir()
                elif extra:
                    (ham / extra).write_bytes(b"[TfrmMain]\r\n")
                before = self.folder(ham)
                self.assertEqual(self.wine(self.setup, "/S", f"/D={HAM_WIN}"), NOTHING_CHANGED)
                self.assertEqual(self.folder(ham), before)
                self.assertNothingInstalled()
        (ham / "Logs").rmdir()
        (ham / "Spotwright.ini").unlink()
        before = self.folder(ham)

        # Into a folder of its own inside C:\Ham: installed, the folder given permissions of
        # its own (it lies outside the profile); the uninstall removes it and nothing else.
        code, protected, sddl, reset = self.wine_traced(self.setup, "/S",
                                                        f"/D={HAM_WIN}\\Spotwright")
        self.assertEqual(code, 0)
        self.assertEqual(self.entry()["InstallLocation"], HAM_WIN + "\\Spotwright")
        self.assertEqual(protected, [HAM_WIN + "\\Spotwright"])
        self.assertTrue(sddl, "the permissions asked for are not the user's, SYSTEM's and "
                              "Administrators' alone, or the owner is not the user")
        self.assertEqual(reset, [], "a new folder holds nothing to take over")
        self.uninstall_silently()
        self.assertFalse(self.shortcut.exists(), "the shortcut stayed")
        self.assertEqual(self.folder(ham), before)

        # The folder made beforehand, with settings in it (by another account, on Windows): the
        # folder and each of its items become the user's, the items with the folder's
        # permissions only; then the install goes on.
        kept = ham / "Spotwright"
        kept.mkdir()
        for name, data in {**OPERATOR_FILES, "Spotwright.ini": b"[TfrmMain]\r\n"}.items():
            (kept / name).write_bytes(data)
        code, protected, sddl, reset = self.wine_traced(self.setup, "/S",
                                                        f"/D={HAM_WIN}\\Spotwright")
        self.assertEqual(code, 0)
        self.assertEqual(protected, [HAM_WIN + "\\Spotwright"])
        self.assertTrue(sddl)
        self.assertEqual(sorted(reset), sorted(f"{HAM_WIN}\\Spotwright\\{name}" for name in
                                               [*OPERATOR_FILES, "Spotwright.ini"]))
        self.uninstall_silently()
        shutil.rmtree(kept)
        self.assertEqual({name: (ham / name).read_bytes() for name in HAM_FILES}, HAM_FILES)

    def test_folder_given_in_a_roundabout_way_is_stored_canonical(self):
        # Each form names C:\Ham\Spotwright: the entry and the shortcut name it so, and go with
        # the uninstall, as does the folder.
        self.make_ham()
        canonical = HAM_WIN + "\\Spotwright"
        folder = self.linux_path(canonical)
        for case, given in (("a . step, a trailing dot", HAM_WIN + r"\.\Spotwright."),
                            ("a .. step, a doubled backslash", HAM_WIN + r"\Logs\..\\Spotwright")):
            with self.subTest(case):
                self.assertEqual(self.wine(self.setup, "/S", f"/D={given}"), 0)
                entry = self.entry()
                self.assertEqual(entry["InstallLocation"], canonical)
                self.assertEqual(entry["UninstallString"], f'"{canonical}\\Uninstall.exe"')
                target, strings = shell_link(self.shortcut.read_bytes())
                self.assertEqual((target, strings.get("workdir")),
                                 (canonical + "\\Spotwright.exe", canonical))
                # An upgrade given the folder in another form is the same folder.
                self.assertEqual(self.wine(self.newer_setup, "/S", f"/D={canonical}."), 0)
                self.assertEqual(self.entry()["DisplayVersion"], self.newer_version)
                self.uninstall_silently()
                self.assertFalse(self.shortcut.exists(), "the shortcut stayed")
                self.assertFalse(folder.exists(), "the folder stayed")

        # An entry an older setup wrote with the folder as it was typed still belongs to it.
        self.assertEqual(self.wine(self.setup, "/S", f"/D={canonical}"), 0)
        self.assertEqual(self.wine("reg", "add", UNINSTALL_KEY, "/v", "InstallLocation",
                                   "/d", HAM_WIN + "\\.\\Spotwright.", "/f"), 0)
        self.uninstall_silently()
        self.assertFalse(self.shortcut.exists(), "the shortcut stayed")

    def test_failed_swap_keeps_what_it_could_not_put_back(self):
        self.assertEqual(self.wine(self.setup, "/S"), 0)
        old_program = b"the installed Spotwright.exe"  # marked, to tell it from the new one
        (self.install / "Spotwright.exe").write_bytes(old_program)
        installed = self.folder()

        # The operator runs the newer setup while a Spotwright starts: it holds its lock but
        # has no window yet. The setup finds it once the files are unpacked, and asks.
        setup = self.start(self.newer_setup)
        install = self.assertEventually(lambda: self.setup_window("Button:&Install",
                                                                  self.newer_version), 30,
                                        "no folder page")
        self.hold_lock()
        self.wintool.click(install)
        text, buttons = self.assertEventually(self.message_box, 30, "Spotwright not found")
        self.assertIn("Spotwright is running", text)

        # Meanwhile something goes wrong with two of the new files: Uninstall.exe is held,
        # so that it cannot be moved in, and where Spotwright.exe would go back a folder stands
        # (the new "Spotwright.exe", moved in before the swap stopped).
        staging = self.install / "~setup-new"
        (staging / "Spotwright.exe").unlink()
        (staging / "Spotwright.exe").mkdir()
        held = self.install_win + r"\~setup-new\Uninstall.exe"
        self.assertTrue(self.wintool.hold(held))
        self.addCleanup(self.wintool.release, held)
        self.release_lock()
        self.wintool.click(buttons["&Retry"])

        def next_box():
            box = self.message_box()
            return box if box and "Spotwright is running" not in box[0] else None
        text, buttons = self.assertEventually(next_box, 30, "no message")
        self.assertIn("could not put all of the installed Spotwright's files back", text)
        self.assertIn(f"\n{self.install_win}\\~setup-old\n", text)
        self.wintool.click(buttons["OK"])
        # The wizard says "Installation Aborted"; Cancel ends it.
        self.assertEventually(lambda: self.enabled(self.setup_window("Button:Cancel",
                                                                     self.newer_version)),
                              10, "no Cancel")
        self.wintool.click(self.setup_window("Button:Cancel", self.newer_version))
        def ended():
            box = self.message_box()  # "are you sure?", when asked
            if box and "&Yes" in box[1]:
                self.wintool.click(box[1]["&Yes"])
            return not self.wintool.pids(self.newer_setup.name)
        self.assertEventually(ended, 10, "the setup did not end")
        self.assertEqual(setup.wait(timeout=10), NOT_ALL_PUT_BACK)
        self.wintool.release(held)

        # The installed program that could not be put back is kept, the rest is back.
        backup = self.install / "~setup-old"
        self.assertEqual([p.name for p in backup.iterdir()], ["Spotwright.exe"])
        self.assertEqual((backup / "Spotwright.exe").read_bytes(), old_program)
        now = self.folder()
        self.assertEqual({name: now.get(name) for name in installed if name != "Spotwright.exe"},
                         {name: installed[name] for name in installed if name != "Spotwright.exe"})
        self.assertEqual(self.entry()["DisplayVersion"], self.version)

        # A later setup leaves it alone until the operator has put it back.
        before = self.folder()
        self.assertEqual(self.wine(self.newer_setup, "/S"), NOTHING_CHANGED)
        self.assertEqual(self.folder(), before)
        (self.install / "Spotwright.exe").rmdir()
        (backup / "Spotwright.exe").rename(self.install / "Spotwright.exe")
        self.assertEqual(self.wine(self.newer_setup, "/S"), 0)
        self.assertInstalled(self.newer_version)

    def test_unusable_folder_installs_nothing(self):
        for case, folder in (("below a file", r"C:\windows\win.ini\Spotwright"),
                             ("cannot be created", r"Z:\proc\Spotwright"),
                             ("cannot be written", r"Z:\proc")):
            with self.subTest(case):
                self.assertEqual(self.wine(self.setup, "/S", f"/D={folder}"), NOTHING_CHANGED)
                self.assertNothingInstalled()

        # The operator who picks such a folder is told so and stays on the folder page. (The
        # page itself greys "Install" for a folder below a file or on a full disk, as /proc is;
        # no file system takes a name this long, on Windows or here.)
        too_long = "C:\\users\\Public\\" + "Spotwright" * 26
        # So is one who picks a folder that holds files of their own.
        ham = self.make_ham()
        before = self.folder(ham)
        self.start(self.setup)
        edit = self.assertEventually(lambda: self.setup_window("#32770/Edit"), 30, "no folder page")
        for folder, why in ((too_long, "cannot be created or written to"),
                            (HAM_WIN, "already holds files that are not Spotwright's")):
            self.assertTrue(self.wintool.settext(edit, folder))
            self.wintool.click(self.setup_window("Button:&Install"))
            text, buttons = self.assertEventually(self.message_box, 10, "no message")
            self.assertIn(f"Spotwright cannot be installed in\n{folder}\nbecause that folder {why}",
                          text)
            self.wintool.click(buttons["OK"])
            self.assertEventually(lambda: not self.message_box(), 5, "the message stayed")
            self.assertTrue(self.setup_window("#32770/Edit"), "the folder page went away")
        self.assertEqual(self.folder(ham), before)
        self.wintool.click(self.setup_window("Button:Cancel"))
        _text, buttons = self.assertEventually(self.message_box, 10, "no question on cancel")
        self.wintool.click(buttons["&Yes"])
        self.assertEventually(lambda: not self.wintool.pids(self.setup.name), 10, "still running")
        self.assertNothingInstalled()

    def test_a_folder_chosen_on_the_page_is_created_once_and_kept(self):
        # Made as the page is left and kept for the install: removed and made again, another
        # account could make it in between (and own it). Wine's trace of the file calls tells.
        self.make_ham()
        folder = HAM_WIN + "\\Spotwright"
        trace = self.work / "setup-file-trace.txt"
        trace.unlink(missing_ok=True)
        setup = self.start(self.setup, output=trace,
                           env={"WINEDEBUG": "-all,trace+file",
                                "WINEDLLOVERRIDES": installer_env()["WINEDLLOVERRIDES"]})
        edit = self.assertEventually(lambda: self.setup_window("#32770/Edit"), 30, "no folder page")
        self.assertTrue(self.wintool.settext(edit, folder))
        self.wintool.click(self.setup_window("Button:&Install"))
        run = self.assertEventually(lambda: self.setup_window("#32770/Button:Start Spotwright"), 60,
                                    "no finish page")
        if self.wintool.check_state(run):
            self.wintool.click(run)
        self.assertEventually(lambda: self.wintool.check_state(run) == 0, 5)
        self.wintool.click(self.setup_window("Button:&Finish"))
        self.assertEqual(setup.wait(timeout=30), 0)
        self.assertEqual(self.entry()["InstallLocation"], folder)
        text = trace.read_bytes().decode("utf-8", errors="replace")
        def calls(name):
            return [path.replace("\\\\", "\\").rstrip("\\")
                    for path in re.findall(name + r' L"(.*?)"', text)]
        self.assertIn(folder, calls("CreateDirectoryW"))
        self.assertNotIn(folder, calls("RemoveDirectoryW"))
        self.uninstall_silently()

    # -- The setup's and the uninstaller's windows -----------------------------------------------

    def enabled(self, window):
        """The window when it exists and is enabled, else 0."""
        return window if window and self.wintool.info(window)["enabled"] else 0

    def uninstall_window(self, path=""):
        return self.wizard_window("Uninstall", path)

    def setup_window(self, path="", version=None):
        return self.wizard_window("Setup", path, version)

    def message_box(self):
        """(text, {button text: handle}) of a message box over the setup's or uninstaller's
        window (a dialog that holds no inner page), or None."""
        for window in self.wintool.windows("#32770"):
            if not window["visible"] or not window["text"].startswith("Spotwright"):
                continue
            nodes = [node for node, _depth in walk(self.wintool.tree(window["hwnd"]))][1:]
            if any(node["class"] == "#32770" for node in nodes):
                continue  # the wizard itself
            text = "\n".join(node["text"].replace("\r\n", "\n") for node in nodes
                             if node["class"] == "Static" and node["text"].strip())
            buttons = {node["text"]: node["hwnd"] for node in nodes if node["class"] == "Button"}
            if not text or not buttons:
                continue  # a box still being built, or already going
            return text, buttons
        return None

    def wizard_window(self, kind, path, version=None):
        """The wizard's window (or the child at `path` below it), or 0 when not there."""
        title = f"Spotwright {version or self.version} {kind}"
        for window in self.wintool.windows("#32770"):
            if window["visible"] and window["text"].strip() == title:
                return self.wintool.wait_window(f"{window['hwnd']}/{path}", 0) if path \
                    else window["hwnd"]
        return 0


if __name__ == "__main__":
    unittest.main()
