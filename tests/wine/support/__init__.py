"""Support code for Spotwright's end-to-end tests under Wine: the tests' base class
(wine_test_case.py). The Wine session they drive is the package scripts/wine_session, shared with
the demo and scripts/run.sh; importing this package puts scripts/ on the import path for it."""

import sys
from pathlib import Path

_SCRIPTS = str(Path(__file__).resolve().parents[3] / "scripts")
if _SCRIPTS not in sys.path:
    sys.path.insert(0, _SCRIPTS)
