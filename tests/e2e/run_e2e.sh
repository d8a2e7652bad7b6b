#!/usr/bin/env bash
# Runs the end-to-end test on its own session bus (the test starts its own X server).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")"
export PYTHONPATH="$here"
exec dbus-run-session -- /usr/bin/python3 "$here/e2e_test.py" "$program"
