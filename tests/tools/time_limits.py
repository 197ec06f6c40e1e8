#!/usr/bin/env python3
"""Every test ctest knows has a time limit of its own, so that a test that
hangs fails in minutes rather than holding the whole run for ctest's
default of 1500 seconds. Run from the build directory; prints each test
without one."""
import json
import subprocess
import sys

listing = subprocess.run(["ctest", "--show-only=json-v1"], capture_output=True, text=True,
                         check=True)
missing = []
for test in json.loads(listing.stdout)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if "TIMEOUT" not in props or float(props["TIMEOUT"]) <= 0:
        missing.append(test["name"])
for name in missing:
    print(f"no time limit: {name}", file=sys.stderr)
sys.exit(1 if missing else 0)
