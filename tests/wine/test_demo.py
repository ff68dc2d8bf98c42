"""The headless demo (scripts/demo.py, what scripts/run.sh plays without a display): it ends by
itself, successfully, after its spot reached both local receivers, and saves a screenshot."""

import subprocess
import sys
import tempfile
from pathlib import Path

from support.wine_test_case import WineTestCase
from wine_session.prefix import REPO_ROOT, bin_dir, wine_env

DEMO = REPO_ROOT / "scripts" / "demo.py"


class DemoTest(WineTestCase):
    def test_demo_spots_reach_the_local_receivers(self):
        with tempfile.TemporaryDirectory(prefix="spotwright-demo-test-") as folder:
            screenshot = Path(folder) / "demo.png"
            run = subprocess.run([sys.executable, str(DEMO), "--bin", str(bin_dir()),
                                  "--callsign", "OH2DEMO", "--screenshot", str(screenshot)],
                                 env=wine_env(), capture_output=True, text=True,
                                 timeout=180)
            output = run.stdout + run.stderr
            self.assertEqual(run.returncode, 0, output)
            self.assertRegex(output, r"\[DX Summit host\] GET /SendSpot\.aspx\?\S*OH2DEMO")
            self.assertRegex(output, r"\[PSK Reporter collector\] .*\"senderCallsign\": "
                                     r"\"OH2DEMO\"")
            self.assertRegex(output, r"\[DX cluster node\] \{'commands': 'DX 14230\.0 OH2DEMO SSTV'\}")
            self.assertRegex(output, r"\[journal\] \S+,OH2DEMO,14230,DX cluster,sent: confirmed by the node")
            self.assertEqual(screenshot.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    import unittest
    unittest.main()
