"""scripts/run.sh's settings for an interactive run: where spots go for each choice of --live
(through --print-settings, the same code that writes the file), and the rewrite of
Spotwright.ini, which replaces [Servers] only and keeps what Spotwright saved."""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
import run_session  # noqa: E402

LOCAL = r"127\.0\.0\.1:\d+"


def printed_servers(*options):
    run = subprocess.run([str(REPO / "scripts" / "run.sh"), "--print-settings", *options],
                         capture_output=True, text=True, timeout=60, check=True)
    lines = run.stdout.splitlines()
    assert lines[0] == "[Servers]", run.stdout
    return dict(line.split("=", 1) for line in lines[1:])


class RunSettingsTest(unittest.TestCase):
    def test_hosts_for_each_choice(self):
        cases = [
            ((), LOCAL, LOCAL, LOCAL),
            (("--live",), r"report\.pskreporter\.info:14739", r"pskreporter\.info", LOCAL),
            (("--live", "--live"), r"report\.pskreporter\.info", r"pskreporter\.info",
             r"www\.dxsummit\.fi"),
        ]
        for options, report, web, dx_summit in cases:
            with self.subTest(options=options):
                servers = printed_servers(*options)
                self.assertEqual(sorted(servers), ["DXSummitHost", "ReportHost", "WebHost"])
                self.assertRegex(servers["ReportHost"], f"^{report}$")
                self.assertRegex(servers["WebHost"], f"^{web}$")
                self.assertRegex(servers["DXSummitHost"], f"^{dx_summit}$")

    def test_rewrite_keeps_the_saved_choices(self):
        saved = ("[TfrmMain]\r\nedMyCall_Text=DL0SWT\r\ncbDXSummit_Checked=True\r\n"
                 "[servers]\r\nReportHost=report.pskreporter.info\r\n"
                 "DXSummitHost=www.dxsummit.fi\r\n[Journal]\r\nEnabled=False\r\n")
        servers = run_session.servers_settings(0, 4739, 8080)
        for encoding, prefix in (("utf-16-le", b"\xff\xfe"), ("cp1252", b"")):
            with self.subTest(encoding=encoding), tempfile.TemporaryDirectory() as folder:
                path = Path(folder) / "Spotwright.ini"
                path.write_bytes(prefix + saved.encode(encoding))
                run_session.write_servers(Path(folder), servers)
                data = path.read_bytes()
                self.assertTrue(data.startswith(prefix))
                text = data[len(prefix):].decode(encoding)
                self.assertEqual(re.findall(r"(?im)^\[servers\]", text), ["[Servers]"])
                self.assertNotIn("dxsummit.fi", text)
                for line in ("edMyCall_Text=DL0SWT", "cbDXSummit_Checked=True", "[Journal]",
                             "Enabled=False", "ReportHost=127.0.0.1:4739",
                             "DXSummitHost=127.0.0.1:8080"):
                    self.assertIn(line + "\r\n", text)


if __name__ == "__main__":
    unittest.main()
