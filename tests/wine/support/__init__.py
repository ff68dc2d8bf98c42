"""Support code for Spotwright's end-to-end tests under Wine (see harness.py)."""
