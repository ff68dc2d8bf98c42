"""The DX cluster node as a destination, end to end: Spotwright beside the SSTV stand-in, spotting
to a local node (scripts/wine_session/local_node.py) in both dialects.

DX Spider-like: one login as DL1ABC-7 (telnet option bytes and a flood of other spots around it);
the command line "DX 14230.0 F4XYZ/P SSTV" and the row "sent: confirmed by the node"; a
duplicate refused with the node's words and not sent again; a silent node gives "may have
arrived" with no second command; a drop after the login is followed by a reconnect; the close
sends "bye".

AR-Cluster-like, with a password typed into the spotting settings: the settings file holds it
only protected; the node is down when the spot falls due, Spotwright is killed while the spot
waits, and the next start logs in with the password and sends the spot once; the node down
again when the next spot falls due and back 40 s later gets it once. The password appears in the
clear nowhere: not in the settings file, not in the journal.
"""

import time
import unittest

from support.wine_test_case import WineTestCase
from test_spot_outcomes import CB_DX_SUMMIT, JOURNAL, LABEL_SPOTS, SPOT_DUE_S, read_journal
from wine_session import ipfix
from wine_session.local_node import LocalNode
from wine_session.local_servers import unused_port
from wine_session.program_folders import SPOTWRIGHT_FILES
from wine_session.spotwright_form import LOG_CALL
from wine_session.wintool import walk

MY_CALL = "DL1ABC"
HEARD_CALL = "F4XYZ/P"
MEGAHERTZ = "14.230"
COMMAND = "DX 14230.0 F4XYZ/P SSTV"
PASSWORD = "s3cret-Pw"
SETTINGS = "SpotwrightSpottingSettings"
PASSWORD_EDIT = 239  # the settings dialog's password field
ECHO_WAIT_S = 20 + 10
# A drop's reconnect comes after 30 s; the node down twice more costs 30 + 60 s.
RECONNECT_S = 30 + 15
CLOSE_BUDGET_S = 5.0


def settings_text(node_port, report_port):
    return "\r\n".join([
        "[TfrmMain]", f"edMyCall_Text={MY_CALL}", "edMyGrid_Text=JO31",
        "cbPSKReporter_Checked=False", "cbDXSummit_Checked=False",
        "[Servers]", f"ReportHost=127.0.0.1:{report_port}",
        f"DXSummitHost=127.0.0.1:{unused_port()}", f"WebHost=127.0.0.1:{unused_port()}",
        "[Cluster]", f"Node=127.0.0.1:{node_port}", ""])


class DxClusterCase(WineTestCase):

    def setUp(self):
        super().setUp()
        self.udp = ipfix.listen_udp()
        self.addCleanup(self.udp.close)
        self.folder = self.program_dir(*SPOTWRIGHT_FILES, "MMSSTV.EXE")

    def start_spotwright(self):
        process = self.start(self.folder.file("Spotwright.exe"))
        self.window = self.wintool.wait_spotwright()
        self.assertTrue(self.window, "Spotwright has no window")
        return process

    def spots_tip(self):
        return self.wintool.tooltip(self.control(LABEL_SPOTS))

    def dx_tip(self):
        return self.wintool.tooltip(self.control(CB_DX_SUMMIT))

    def cluster_rows(self):
        """The DX cluster rows of the journal, but skips (a station shown again at a restart is
        a repeat)."""
        path = self.folder.file(JOURNAL)
        if not path.exists():
            return []
        return [row for row in read_journal(path)[1:]
                if row[3] == "DX cluster" and not row[4].startswith("skipped")]

    def spot(self, call):
        self.wintool.settext_path("TMmsstv", LOG_CALL, call)

    def close_in_budget(self, process):
        started = time.monotonic()
        self.wintool.close_window(self.window)
        self.assertEqual(process.wait(timeout=20), 0)
        return time.monotonic() - started


class DxSpiderNodeTest(DxClusterCase):

    def test_confirmed_refused_silent_a_drop_and_bye(self):
        node = LocalNode("spider", answers=["echo", "duplicate", "silent"], flood_lines=300)
        self.addCleanup(node.close)
        self.folder.file("Spotwright.ini").write_text(settings_text(node.port, self.udp.port),
                                                      encoding="utf-8")
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", HEARD_CALL, "--freq", MEGAHERTZ])
        process = self.start_spotwright()

        self.assertTrue(node.wait_for(lambda n: n.commands, SPOT_DUE_S),
                        f"no command reached the node: {node.connections} connections, "
                        f"lines {node.lines[:6]}, tip {self.spots_tip()!r}")
        self.assertEqual(node.logins, ["DL1ABC-7"])
        self.assertEqual(node.commands, [COMMAND])
        self.assertEventually(lambda: [r[4] for r in self.cluster_rows()] == ["sent: confirmed by the node"],
                              10, f"no confirmed row: {self.cluster_rows()}")
        self.assertEqual(self.cluster_rows()[0][1:3], [HEARD_CALL, "14230"])
        self.assertIn("DX cluster node", self.dx_tip())
        self.assertIn("Outcome: sent: confirmed by the node", self.dx_tip())

        # A duplicate: refused with the node's words, never sent again.
        self.spot("G0ABC")
        self.assertTrue(node.wait_for(lambda n: len(n.commands) == 2, 30), "the second spot never went")
        self.assertEventually(lambda: len(self.cluster_rows()) == 2, 10)
        self.assertEqual(self.cluster_rows()[1][4], "refused: the node said: Sorry, this is a duplicate")

        # Silence: "may have arrived" after 20 s, and no second command.
        self.spot("M0XYZ")
        self.assertTrue(node.wait_for(lambda n: len(n.commands) == 3, 30), "the third spot never went")
        self.assertEventually(lambda: len(self.cluster_rows()) == 3, ECHO_WAIT_S)
        self.assertTrue(self.cluster_rows()[2][4].startswith("failed: may have arrived: no echo"),
                        self.cluster_rows()[2])
        self.assertIn("set/dx", self.cluster_rows()[2][4])

        # A drop after the login: the session logs in again after 30 s.
        node.drop_all()
        self.assertTrue(node.wait_for(lambda n: len(n.logins) == 2, RECONNECT_S),
                        "no reconnect after the drop")
        self.assertEqual(node.commands, [COMMAND, "DX 14230.0 G0ABC SSTV", "DX 14230.0 M0XYZ SSTV"])

        seconds = self.close_in_budget(process)
        self.assertTrue(node.wait_for(lambda n: n.received("bye"), 5), "no bye at the close")
        self.assertLess(seconds, CLOSE_BUDGET_S)
        self.assertEqual(len(node.commands), 3)


class ArClusterNodeTest(DxClusterCase):

    def set_password(self):
        self.wintool.keys(self.window, "ctrl+comma")
        self.assertTrue(self.wintool.wait_window(SETTINGS, 10000), "no settings dialog")
        field = None
        for item, _depth in walk(self.wintool.tree(SETTINGS)):
            if item["id"] == PASSWORD_EDIT and item["class"].lower() == "edit":
                field = item["hwnd"]
        self.assertTrue(field, "no password field")
        self.assertEqual(self.wintool.gettext(field), "")
        self.assertTrue(self.wintool.settext(field, PASSWORD))
        self.wintool.click(SETTINGS + "/Button:OK")
        self.assertTrue(self.wintool.wait_gone(SETTINGS, 10000), "the settings dialog stayed open")

    def ini_text(self):
        data = self.folder.file("Spotwright.ini").read_bytes()
        return data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("cp1252")

    def test_a_password_kept_protected_a_kill_while_waiting_and_a_node_back_after_40_s(self):
        port = unused_port()
        self.folder.file("Spotwright.ini").write_text(settings_text(port, self.udp.port),
                                                      encoding="utf-8")
        self.start_standin(self.folder.file("MMSSTV.EXE"), ["--call", HEARD_CALL, "--freq", MEGAHERTZ])
        process = self.start_spotwright()
        self.set_password()
        self.assertIn("Password=dpapi:", self.ini_text())
        self.assertNotIn(PASSWORD, self.ini_text())

        # The node is down when the spot falls due: it waits, and Spotwright is killed.
        self.assertEventually(lambda: "retrying in" in self.spots_tip(), SPOT_DUE_S,
                              "the spot is not waiting for the node")
        process.kill()
        process.wait(timeout=20)
        self.assertEqual(self.cluster_rows(), [])

        node = LocalNode("ar", port=port, password=PASSWORD, answer="echo", idle_seconds=5)
        self.addCleanup(node.close)
        process = self.start_spotwright()
        self.assertTrue(node.wait_for(lambda n: n.commands, 30), "the waiting spot never went")
        self.assertEqual(node.logins, ["DL1ABC-7"])
        self.assertIn((1, PASSWORD), node.lines)
        self.assertEqual(node.commands, [COMMAND])
        self.assertEventually(lambda: self.cluster_rows() and self.cluster_rows()[-1][4].startswith(
            "sent: confirmed by the node"), 10, f"no confirmed row: {self.cluster_rows()}")

        # Down again when the next spot falls due, back 40 s later: the spot goes once.
        node.stop()
        self.spot("G0ABC")
        self.assertEventually(
            lambda: "Last spot: G0ABC" in self.spots_tip() and "retrying in" in self.spots_tip(),
            40, "the next spot is not waiting for the node")
        due = time.monotonic()
        time.sleep(max(0.0, 40 - (time.monotonic() - due)))
        node.start()
        self.assertTrue(node.wait_for(lambda n: len(n.commands) == 2, 60 + 20),
                        "the node back after 40 s never got the spot")
        self.assertEventually(lambda: len(self.cluster_rows()) == 2, 10)
        self.assertEqual(self.cluster_rows()[1][4], "sent: confirmed by the node")
        self.close_in_budget(process)
        self.assertEqual(node.commands, [COMMAND, "DX 14230.0 G0ABC SSTV"])
        journal = self.folder.file(JOURNAL).read_bytes()
        self.assertNotIn(PASSWORD.encode(), journal)
        self.assertNotIn(PASSWORD, self.ini_text())


if __name__ == "__main__":
    unittest.main()
